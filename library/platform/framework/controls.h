// Framework wrappers of the built-in controls: push button, scroll bar (the
// size grip is one) and the tooltip control.
#pragma once

#include "platform/framework/cwnd.h"

namespace framework {

class CButton : public CWnd {
 public:
  // A child button of `parent` with the given caption and styles.
  virtual bool Create(const char* caption, unsigned long style, const platform::RECT& rect,
                      CWnd* parent, unsigned id);
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCButton;

 private:
  using CWnd::Create;
};

class CScrollBar : public CWnd {
 public:
  virtual bool Create(unsigned long style, const platform::RECT& rect, CWnd* parent, unsigned id);
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCScrollBar;

 private:
  using CWnd::Create;
};

class CToolTipCtrl : public CWnd {
 public:
  // A tooltip popup owned by `parent`.
  virtual bool Create(CWnd* parent, unsigned long style = 0);
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCToolTipCtrl;

 private:
  using CWnd::Create;
};

}  // namespace framework
