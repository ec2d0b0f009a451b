// The framework's dialog: a window made from an in-memory template, with
// the dialog manager in its pre-translation and IDOK / IDCANCEL routed to
// OnOK / OnCancel.
#pragma once

#include "platform/dialog.h"
#include "platform/framework/cwnd.h"

namespace framework {

class CDialog : public CWnd {
 public:
  CDialog() = default;

  // Creates the dialog as a modeless window owned by `parent` (or nobody).
  virtual bool CreateIndirect(const platform::DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr,
                              void* instance = nullptr);
  virtual bool OnInitDialog();
  // Enter and the OK button; ends the dialog with IDOK.
  virtual void OnOK();
  // Escape, the close request and the Cancel button; ends it with IDCANCEL.
  virtual void OnCancel();
  // Records the result and hides the dialog (and ends a modal loop running
  // for it); the window itself stays until destroyed.
  void EndDialog(int result);
  int GetResult() const { return result_; }

  bool PreTranslateMessage(platform::MSG* msg) override;
  bool OnCmdMsg(unsigned id, int code) override;

  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCDialog;

 private:
  static platform::LPARAM DialogProcedure(platform::WindowHandle dialog, unsigned message,
                                          platform::WPARAM wParam, platform::LPARAM lParam);
  int result_ = 0;
};

}  // namespace framework
