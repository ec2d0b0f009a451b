/*
 * Builds modeless dialogs from in-memory templates, using the creation hook to bind the CDialog
 * object before the window gets messages, so the dialog procedure can find it at WM_INITDIALOG.
 * Button clicks reach OnCmdMsg, which routes IDOK and IDCANCEL to OnOK and OnCancel. Both end in
 * EndDialog, which records the result, ends a running modal loop and hides the window.
 * PreTranslateMessage passes keyboard messages for the dialog or its children to the dialog
 * manager.
 */
#include "platform/framework/cdialog.h"

#include "platform/message_box.h"

namespace framework {

const CRuntimeClass CDialog::classCDialog = {"CDialog", &CWnd::classCWnd};
const CRuntimeClass* CDialog::GetRuntimeClass() const { return &classCDialog; }

platform::LPARAM CDialog::DialogProcedure(platform::WindowHandle dialog, unsigned message,
                                          platform::WPARAM, platform::LPARAM) {
  if (message != platform::WM_INITDIALOG) return 0;
  auto* wnd = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dialog));
  // Without a bound object the procedure returns 1, the same value as the default OnInitDialog.
  return wnd ? wnd->OnInitDialog() : 1;
}

bool CDialog::CreateIndirect(const platform::DLGTEMPLATE* dialogTemplate, CWnd* parent, void*) {
  if (m_hWnd || !dialogTemplate) return false;
  HookCreation(this);
  platform::WindowHandle dialog = platform::CreateDialogIndirectParamA(
      nullptr, dialogTemplate, parent ? parent->m_hWnd : nullptr, DialogProcedure, 0);
  UnhookCreation();
  if (!dialog) {
    // If the hook bound a window before creation failed and it is still mapped, dropping it lets
    // the object be created again.
    if (m_hWnd) Detach();
    return false;
  }
  return true;
}

bool CDialog::OnInitDialog() { return true; }

void CDialog::OnOK() { EndDialog(platform::IDOK); }

void CDialog::OnCancel() { EndDialog(platform::IDCANCEL); }

void CDialog::EndDialog(int result) {
  result_ = result;
  if (m_nFlags & WF_CONTINUEMODAL) EndModalLoop(result);
  if (m_hWnd) ShowWindow(platform::SW_HIDE);
}

bool CDialog::PreTranslateMessage(platform::MSG* msg) {
  if (!m_hWnd || msg->message < platform::WM_KEYFIRST || msg->message > platform::WM_KEYLAST)
    return false;
  // Keys for unrelated windows are left alone, so one dialog does not swallow another window's
  // navigation keys.
  if (msg->hwnd != m_hWnd && !platform::IsChild(m_hWnd, msg->hwnd)) return false;
  return platform::IsDialogMessageA(m_hWnd, msg);
}

bool CDialog::OnCmdMsg(unsigned id, int code) {
  if (code != int(platform::BN_CLICKED)) return false;
  if (id == unsigned(platform::IDOK)) {
    OnOK();
    return true;
  }
  if (id == unsigned(platform::IDCANCEL)) {
    OnCancel();
    return true;
  }
  return false;
}

}  // namespace framework
