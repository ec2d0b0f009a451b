/*
 * Binds platform windows to CWnd objects through per-thread maps. One map holds attached objects.
 * The other holds temporaries made on demand for unknown handles and emptied at idle time.
 * Creation installs a CBT hook that attaches the object and subclasses the window to AfxWndProc at
 * the first creation notice, so messages sent during creation already reach WindowProc. AfxWndProc
 * records the current message for Default. OnWndMsg sends a few messages to overridable handlers,
 * and everything else goes to the previous window procedure. Most remaining members forward to the
 * platform call on m_hWnd.
 */
#include "platform/framework/cwnd.h"

#include <map>
#include <memory>

#include "platform/dialog.h"
#include "platform/framework/cfont.h"
#include "platform/framework/cwinapp.h"
#include "platform/hooks_timers.h"

namespace framework {
namespace {

using platform::WindowHandle;

// Per-thread maps of handles to objects, as windows belong to threads.
thread_local std::map<WindowHandle, CWnd*> permanentMap;
// The temporary map owns its objects; permanent entries only point at objects owned elsewhere.
thread_local std::map<WindowHandle, std::unique_ptr<CWnd>> temporaryMap;
// The object the next creation notice on this thread binds to; it is cleared after one use.
thread_local CWnd* creatingWindow = nullptr;
thread_local platform::HHOOK creationHook = nullptr;
// The message AfxWndProc is handling, read by Default; it is saved and restored around each call,
// so a nested send gives the outer message back.
thread_local platform::MSG currentMessage;

}  // namespace

platform::LRESULT CWnd::CreationHook(int code, platform::WPARAM wParam, platform::LPARAM lParam) {
  // Only the first window created after HookCreation is taken. Clearing creatingWindow leaves
  // child windows made during its creation unbound.
  if (code == platform::HCBT_CREATEWND && creatingWindow) {
    CWnd* wnd = creatingWindow;
    creatingWindow = nullptr;
    auto window = reinterpret_cast<WindowHandle>(wParam);
    wnd->Attach(window);
    // The replaced procedure is kept in m_pfnSuper for DefWindowProc. HCBT_CREATEWND comes before
    // WM_NCCREATE, so the object sees the creation messages.
    wnd->m_pfnSuper = reinterpret_cast<platform::WNDPROC>(platform::SetWindowLongPtrA(
        window, platform::GWLP_WNDPROC, reinterpret_cast<platform::LPARAM>(&AfxWndProc)));
  }
  return platform::CallNextHookEx(creationHook, code, wParam, lParam);
}

const CRuntimeClass CWnd::classCWnd = {"CWnd", &CObject::classCObject};
const CRuntimeClass* CWnd::GetRuntimeClass() const { return &classCWnd; }

CWnd::CWnd() = default;

CWnd::~CWnd() {
  // Only an object that still holds the mapping destroys its window; the destruction normally
  // unbinds it through OnNcDestroy.
  if (m_hWnd && permanentMap.count(m_hWnd) && permanentMap[m_hWnd] == this) {
    WindowHandle window = m_hWnd;
    platform::DestroyWindow(window);
    // A window whose destruction did not reach us (another thread) is let go.
    if (m_hWnd) Detach();
  }
}

CWnd* CWnd::FromHandlePermanent(WindowHandle window) {
  auto it = permanentMap.find(window);
  return it == permanentMap.end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(WindowHandle window) {
  if (!window) return nullptr;
  if (CWnd* wnd = FromHandlePermanent(window)) return wnd;
  // The same handle returns the same temporary until DeleteTempMap runs.
  auto& slot = temporaryMap[window];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = window;
    slot->temporary_ = true;
  }
  return slot.get();
}

void CWnd::DeleteTempMap() {
  // Handles are cleared first, so the temporaries' destructors find no window to destroy and leave
  // the windows alone.
  for (auto& [window, wnd] : temporaryMap) wnd->m_hWnd = nullptr;
  temporaryMap.clear();
}

bool CWnd::WalkPreTranslateTree(WindowHandle stop, platform::MSG* msg) {
  // Walks parent links from the message's window and asks each bound object in turn. For a key in
  // an edit box of a dialog, the edit's object (if bound) is asked first, then the dialog's. The
  // walk ends after `stop` or at the top.
  for (WindowHandle window = msg->hwnd; window; window = platform::GetParent(window)) {
    if (CWnd* wnd = FromHandlePermanent(window); wnd && wnd->PreTranslateMessage(msg)) return true;
    if (window == stop) break;
  }
  return false;
}

bool CWnd::Attach(WindowHandle window) {
  // Refuses a null or dead handle and an object already bound; a handle bound to another object is
  // remapped to this one.
  if (!window || m_hWnd || !platform::IsWindow(window)) return false;
  m_hWnd = window;
  permanentMap[window] = this;
  return true;
}

WindowHandle CWnd::Detach() {
  WindowHandle window = m_hWnd;
  if (window) {
    auto it = permanentMap.find(window);
    // The entry is erased only if it points here, so detaching a stale object leaves a newer
    // binding intact.
    if (it != permanentMap.end() && it->second == this) permanentMap.erase(it);
  }
  m_hWnd = nullptr;
  return window;
}

void CWnd::HookCreation(CWnd* creating) {
  creatingWindow = creating;
  // One hook per thread: a second HookCreation before UnhookCreation only changes the target.
  if (!creationHook)
    creationHook = platform::SetWindowsHookExA(platform::WH_CBT, CreationHook, nullptr,
                                               platform::GetCurrentThreadId());
}

void CWnd::UnhookCreation() {
  creatingWindow = nullptr;
  if (creationHook) platform::UnhookWindowsHookEx(creationHook);
  creationHook = nullptr;
}

bool CWnd::CreateEx(unsigned long exStyle, const char* className, const char* windowName,
                    unsigned long style, const platform::RECT& rect, CWnd* parent, unsigned id,
                    void* param) {
  if (m_hWnd) return false;
  HookCreation(this);
  WindowHandle window = platform::CreateWindowExA(
      exStyle, className, windowName, style, int(rect.left), int(rect.top),
      int(rect.right - rect.left), int(rect.bottom - rect.top), parent ? parent->m_hWnd : nullptr,
      int(id), param);
  UnhookCreation();
  if (!window) {
    // If the hook bound a window before creation failed and it is still mapped, dropping it lets
    // the object be created again.
    if (m_hWnd) Detach();
    return false;
  }
  return true;
}

bool CWnd::Create(const char* className, const char* windowName, unsigned long style,
                  const platform::RECT& rect, CWnd* parent, unsigned id) {
  // Create always makes a child; a top-level window needs CreateEx.
  return CreateEx(0, className, windowName, style | platform::WS_CHILD, rect, parent, id);
}

bool CWnd::DestroyWindow() {
  if (!m_hWnd) return false;
  WindowHandle window = m_hWnd;
  // A subclassed window detaches itself in OnNcDestroy, and its
  // PostNcDestroy may delete this object: after the destruction only a
  // window that was merely attached may still be touched here.
  bool subclassed = platform::GetWindowLongPtrA(window, platform::GWLP_WNDPROC) ==
                    reinterpret_cast<platform::LPARAM>(&AfxWndProc);
  bool destroyed = platform::DestroyWindow(window);
  if (subclassed) return destroyed;
  // A merely attached window is detached only if it is really gone and still bound to this object.
  if (destroyed && m_hWnd == window && !platform::IsWindow(window)) Detach();
  return destroyed;
}

bool CWnd::PreTranslateMessage(platform::MSG*) { return false; }

platform::LRESULT AfxWndProc(WindowHandle window, unsigned message, platform::WPARAM wParam,
                             platform::LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  // Windows with no bound object, such as after OnNcDestroy detached it, get default processing.
  if (!wnd) return platform::DefWindowProcA(window, message, wParam, lParam);
  platform::MSG saved = currentMessage;
  currentMessage.hwnd = window;
  currentMessage.message = message;
  currentMessage.wParam = wParam;
  currentMessage.lParam = lParam;
  platform::LRESULT result = wnd->WindowProc(message, wParam, lParam);
  currentMessage = saved;
  return result;
}

platform::LRESULT CWnd::WindowProc(unsigned message, platform::WPARAM wParam,
                                   platform::LPARAM lParam) {
  platform::LRESULT result = 0;
  // Messages OnWndMsg does not claim go to the replaced procedure or the default one.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

bool CWnd::OnWndMsg(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam,
                    platform::LRESULT* result) {
  *result = 0;
  switch (message) {
    case platform::WM_COMMAND:
      // WM_COMMAND counts as handled only if OnCommand claims it; otherwise WindowProc passes it
      // on.
      return OnCommand(wParam, lParam);
    case platform::WM_CLOSE:
      OnClose();
      return true;
    case platform::WM_DESTROY:
      OnDestroy();
      return true;
    case platform::WM_NCDESTROY:
      OnNcDestroy();
      return true;
    case platform::WM_TIMER:
      OnTimer(wParam);
      return true;
    default:
      return false;
  }
}

platform::LRESULT CWnd::DefWindowProc(unsigned message, platform::WPARAM wParam,
                                      platform::LPARAM lParam) {
  // A subclassed window passes messages to its original procedure; an object that was only
  // attached uses the default procedure.
  if (m_pfnSuper) return platform::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return platform::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

bool CWnd::OnCommand(platform::WPARAM wParam, platform::LPARAM) {
  // LOWORD is the command id and HIWORD the notification code, such as BN_CLICKED from a button.
  return OnCmdMsg(platform::LOWORD(wParam), int(platform::HIWORD(wParam)));
}

bool CWnd::OnCmdMsg(unsigned, int) { return false; }

void CWnd::PostNcDestroy() {}

bool CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int result) {
  modalResult_ = result;
  // Clearing the flag makes ContinueModal return false.
  m_nFlags &= ~WF_CONTINUEMODAL;
}

void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnTimer(std::uintptr_t) { Default(); }

void CWnd::OnNcDestroy() {
  // Default runs first, while m_pfnSuper still names the original procedure.
  Default();
  CWinThread* thread = AfxGetThread();
  // Only the thread's main window posts the quit message, with exit code 0.
  if (thread && thread->m_pMainWnd == this) {
    // The main window's end is the application's end.
    thread->m_pMainWnd = nullptr;
    platform::PostQuitMessage(0);
  }
  // Detaching and clearing m_pfnSuper come before PostNcDestroy, which may delete this object; no
  // member is touched after it.
  Detach();
  m_pfnSuper = nullptr;
  PostNcDestroy();
}

platform::LRESULT CWnd::Default() {
  // Replays the message AfxWndProc recorded, so it is only meaningful inside a handler called from
  // there; it is sent to this object's window.
  return DefWindowProc(currentMessage.message, currentMessage.wParam, currentMessage.lParam);
}

const platform::MSG* CWnd::GetCurrentMessage() { return &currentMessage; }

bool CWnd::ShowWindow(int command) { return platform::ShowWindow(m_hWnd, command); }
bool CWnd::MoveWindow(int x, int y, int width, int height, bool repaint) {
  return platform::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
bool CWnd::MoveWindow(const platform::RECT& r, bool repaint) {
  return MoveWindow(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), repaint);
}
bool CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height,
                        unsigned flags) {
  return platform::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, width,
                                height, flags);
}
void CWnd::GetWindowRect(platform::RECT* rect) const { platform::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(platform::RECT* rect) const { platform::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(platform::POINT* point) const { platform::ClientToScreen(m_hWnd, point); }
void CWnd::ScreenToClient(platform::POINT* point) const { platform::ScreenToClient(m_hWnd, point); }
void CWnd::SetWindowText(const char* text) { platform::SetWindowTextA(m_hWnd, text); }
std::string CWnd::GetWindowText() const { return platform::GetWindowTextString(m_hWnd); }
int CWnd::GetWindowText(char* buffer, int size) const {
  return platform::GetWindowTextA(m_hWnd, buffer, size);
}
bool CWnd::EnableWindow(bool enable) { return platform::EnableWindow(m_hWnd, enable); }
bool CWnd::IsWindowEnabled() const { return platform::IsWindowEnabled(m_hWnd); }
bool CWnd::IsWindowVisible() const { return platform::IsWindowVisible(m_hWnd); }
// Returns the previous focus window, possibly a temporary object that lasts until the next idle
// pass.
CWnd* CWnd::SetFocus() { return FromHandle(platform::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(platform::GetFocus()); }
void CWnd::SetFont(CFont* font, bool redraw) {
  SendMessage(platform::WM_SETFONT,
              reinterpret_cast<platform::WPARAM>(font ? font->m_hObject : nullptr), redraw ? 1 : 0);
}
CFont* CWnd::GetFont() const {
  auto font =
      reinterpret_cast<platform::HFONT>(platform::SendMessageA(m_hWnd, platform::WM_GETFONT, 0, 0));
  // The reported font comes back as a temporary, unowned CFont; a window using the system font
  // reports a null handle, which gives null.
  return CFont::FromHandle(font);
}
platform::LRESULT CWnd::SendMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) {
  return platform::SendMessageA(m_hWnd, message, wParam, lParam);
}
bool CWnd::PostMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) {
  return platform::PostMessageA(m_hWnd, message, wParam, lParam);
}
void CWnd::Invalidate(bool erase) { platform::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::UpdateWindow() { platform::UpdateWindow(m_hWnd); }
std::uintptr_t CWnd::SetTimer(std::uintptr_t id, unsigned elapseMs, platform::TIMERPROC procedure) {
  return platform::SetTimer(m_hWnd, id, elapseMs, procedure);
}
bool CWnd::KillTimer(std::uintptr_t id) { return platform::KillTimer(m_hWnd, id); }
platform::HDC CWnd::GetDC() { return platform::GetDC(m_hWnd); }
int CWnd::ReleaseDC(platform::HDC dc) { return platform::ReleaseDC(m_hWnd, dc); }
CWnd* CWnd::GetParent() const { return FromHandle(platform::GetParent(m_hWnd)); }
CWnd* CWnd::GetOwner() const { return FromHandle(platform::GetWindow(m_hWnd, platform::GW_OWNER)); }
int CWnd::GetDlgCtrlID() const { return platform::GetDlgCtrlID(m_hWnd); }
unsigned long CWnd::GetStyle() const {
  return (unsigned long)(platform::GetWindowLongPtrA(m_hWnd, platform::GWL_STYLE));
}
unsigned long CWnd::GetExStyle() const {
  return (unsigned long)(platform::GetWindowLongPtrA(m_hWnd, platform::GWL_EXSTYLE));
}
bool CWnd::ModifyStyle(unsigned long remove, unsigned long add) {
  unsigned long style = GetStyle();
  unsigned long next = (style & ~remove) | add;
  // Returns false without writing when the style would not change, for example when removing a bit
  // that is not set.
  if (next == style) return false;
  platform::SetWindowLongPtrA(m_hWnd, platform::GWL_STYLE, platform::LPARAM(next));
  return true;
}
void CWnd::CenterWindow(CWnd* alternateOwner) {
  platform::CenterWindow(m_hWnd, alternateOwner ? alternateOwner->m_hWnd : nullptr);
}
platform::HICON CWnd::SetIcon(platform::HICON icon, bool big) {
  return reinterpret_cast<platform::HICON>(
      SendMessage(platform::WM_SETICON, big ? platform::ICON_BIG : platform::ICON_SMALL,
                  reinterpret_cast<platform::LPARAM>(icon)));
}
bool CWnd::IsChild(const CWnd* window) const {
  // A null window is never reported as a child.
  return window && platform::IsChild(m_hWnd, window->m_hWnd);
}

}  // namespace framework
