/*
 * Creates the built-in controls through CWnd's creation path. Each wrapper gets a runtime class
 * record whose base is CWnd's.
 */
#include "platform/framework/controls.h"

namespace framework {

const CRuntimeClass CButton::classCButton = {"CButton", &CWnd::classCWnd};
const CRuntimeClass* CButton::GetRuntimeClass() const { return &classCButton; }
const CRuntimeClass CScrollBar::classCScrollBar = {"CScrollBar", &CWnd::classCWnd};
const CRuntimeClass* CScrollBar::GetRuntimeClass() const { return &classCScrollBar; }
const CRuntimeClass CToolTipCtrl::classCToolTipCtrl = {"CToolTipCtrl", &CWnd::classCWnd};
const CRuntimeClass* CToolTipCtrl::GetRuntimeClass() const { return &classCToolTipCtrl; }

bool CButton::Create(const char* caption, unsigned long style, const platform::RECT& rect,
                     CWnd* parent, unsigned id) {
  // CWnd::Create adds WS_CHILD, so the button is always a child of `parent`.
  return CWnd::Create(platform::kButtonClass, caption, style, rect, parent, id);
}

bool CScrollBar::Create(unsigned long style, const platform::RECT& rect, CWnd* parent,
                        unsigned id) {
  // The scroll bar is created with an empty caption and the same forced WS_CHILD.
  return CWnd::Create(platform::kScrollBarClass, "", style, rect, parent, id);
}

bool CToolTipCtrl::Create(CWnd* parent, unsigned long style) {
  // CreateEx is called directly because Create would add WS_CHILD; the tooltip is a WS_POPUP owned
  // by `parent`, created with an empty rectangle.
  return CreateEx(0, platform::kToolTipClass, "", platform::WS_POPUP | style, platform::RECT{},
                  parent, 0);
}

}  // namespace framework
