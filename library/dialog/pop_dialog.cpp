// PopDialog: construction and destruction, the window without a template,
// buttons, showing, running and the message pump.
#include "dialog/pop_dialog.h"

#include <cstring>
#include <string>

#include "dialog/dialog_semaphores.h"
#include "mthread/lock_object.h"
#include "mthread/semaphore.h"
#include "platform/debug_output.h"
#include "platform/dialog.h"
#include "platform/framework/cwinapp.h"
#include "platform/framework/cwinthread.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"
#include "platform/process.h"
#include "shell/user_message.h"

using platform::WindowHandle;

// An event sink passed in stays the caller's; without one a default sink is made here and deleted
// by the destructor.
PopDialog::PopDialog(WindowHandle owner, PopDialogEvent* event) {
  layoutMode_ = 2;
  if (event) {
    event_ = event;
  } else {
    event_ = new PopDialogEvent;
    ownsEvent_ = true;
  }
  icon_ = platform::LoadIconA(framework::AfxGetResourceHandle(), kIconId);
  if (!icon_) {
    // The resource library beside the executable; it stays loaded for the
    // dialog's life. Its absence, and an icon missing from it, go unreported.
    char folder[1024];
    if (GetDirectoryPart(platform::GetModuleFileName().c_str(), folder, sizeof folder))
      resourceLibrary_ = platform::LoadLibraryA((std::string(folder) + "znres.dll").c_str());
    if (resourceLibrary_) {
      platform::LibraryHandle application = framework::AfxGetResourceHandle();
      // The resource handle points at the library only for this icon load and is then restored.
      framework::AfxSetResourceHandle(resourceLibrary_);
      icon_ = platform::LoadIconA(framework::AfxGetResourceHandle(), kIconId);
      framework::AfxSetResourceHandle(application);
    }
  }
  owner_ = owner ? owner : FindOwnerWindow();
  toolTip_ = new ZnToolTip;
  showWhenIdle_ = true;
  InstallHooks();
}

PopDialog::~PopDialog() {
  RemoveHooks();
  if (ownsEvent_) delete event_;
  event_ = nullptr;
  ownsEvent_ = false;

  running_ = false;
  StopHoverTimer();
  delete toolTip_;
  toolTip_ = nullptr;
  if (owner_ && platform::IsWindow(owner_)) platform::InvalidateRect(owner_, nullptr, true);

  delete grippie_;
  grippie_ = nullptr;
  if (resourceLibrary_) {
    platform::FreeLibrary(resourceLibrary_);
    framework::AfxSetResourceHandle(nullptr);  // the application's own again
  }
  resourceLibrary_ = nullptr;

  // A handle still attached after DestroyWindow is detached so the framework object does not keep
  // it.
  if (m_hWnd) DestroyWindow();
  if (m_hWnd) Detach();
}

int PopDialog::CreateDialogWindow(int width, int height, int fontHeight, bool bold, bool resizable,
                                  bool minimizeBox, bool systemMenu) {
  using namespace platform;
  // These notifications run and the fixed size is stored even when the window already exists; in
  // that case 0 is returned and nothing else happens.
  event_->BeforeCreate(this);
  BeforeCreateStep();
  SetFixedSize(width, height);
  if (m_hWnd) return 0;  // one window per dialog

  EmptyDialogTemplate form;
  unsigned long style =
      resizable ? WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | DS_3DLOOK
                : WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK;
  if (minimizeBox) style |= WS_MINIMIZEBOX;
  if (!systemMenu) style &= ~WS_SYSMENU;
  form.header.style = std::uint32_t(style);
  // An ownerless dialog gets a taskbar button through WS_EX_APPWINDOW; the 100 by 100 template
  // size is replaced once the units are measured.
  form.header.dwExtendedStyle = owner_ ? 0 : std::uint32_t(WS_EX_APPWINDOW);
  form.header.cx = 100;
  form.header.cy = 100;
  if (!CreateIndirect(&form.header, owner_ ? CWnd::FromHandle(owner_) : nullptr)) return 0;
  window_ = this;
  noIdleMessage_ = (style & DS_NOIDLEMSG) != 0;

  toolTip_->CreatePopup(this);

  LOGFONTA description;
  // Height 0 takes the system message font with the face MS Shell Dlg; any other height builds a
  // font in Lucida Console up to 10 and Arial above it, bold only above 10.
  if (fontHeight == 0) {
    NONCLIENTMETRICSA metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    description = metrics.lfMessageFont;
    std::snprintf(description.lfFaceName, LF_FACESIZE, "%s", "MS Shell Dlg");
  } else {
    description.lfHeight = fontHeight;
    description.lfWeight = (fontHeight > 10 && bold) ? 984 : FW_NORMAL;
    description.lfCharSet = GetAnsiCharSet();
    description.lfPitchAndFamily = FIXED_PITCH | FF_SWISS;
    std::snprintf(description.lfFaceName, LF_FACESIZE, "%s",
                  fontHeight <= 10 ? "Lucida Console" : "Arial");
  }
  dialogFont_ = std::make_unique<framework::CFont>();
  dialogFont_->CreateFontIndirect(&description);
  auto fontParameter = reinterpret_cast<WPARAM>(dialogFont_->m_hObject);
  // Set on the dialog and on each existing child before MeasureUnits, which measures with
  // dialogFont_ selected, so the units match the controls' text.
  SendMessage(WM_SETFONT, fontParameter, 0);
  EnumChildWindows(
      m_hWnd,
      [](WindowHandle child, LPARAM font) {
        SendMessageA(child, WM_SETFONT, WPARAM(font), 0);
        return true;
      },
      LPARAM(fontParameter));
  MeasureUnits();
  if (icon_) {
    SetIcon(icon_, true);
    SetIcon(icon_, false);
  }

  // Units times the measured unit plus the frames: 40 wide at a width unit of 8 with 4-pixel
  // frames is 320 plus 8, 328 pixels; the height, after subtracting 18, is clamped at 0.
  createdWidth_ = width * widthUnit_ + 2 * GetSystemMetrics(SM_CXFRAME);
  createdHeight_ =
      height * heightUnit_ + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) - 18;
  if (createdHeight_ < 0) createdHeight_ = 0;
  fixedMinimum_ = width != 0 && height != 0;
  SetWindowPos(nullptr, 0, 0, createdWidth_, createdHeight_,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
  UpdateWindow();

  // Only the grip object is made here; Show creates its window.
  if (resizable) grippie_ = new ZnGrippie(this);
  AfterCreateStep();
  return event_->AfterCreate(this);
}

void PopDialog::AfterCreateStep() {}
void PopDialog::SpareStep1() {}
void PopDialog::SpareStep2() {}
void PopDialog::OnWindowMoved(int, int) { Default(); }
void PopDialog::BeforeCreateStep() {}

int PopDialog::AddButton(const char* name, int width, const char* caption, ItemHandler handler) {
  event_->BeforeAddButton(this, name, width, caption, handler);
  AddButtonItem(name, width, caption, handler);
  // Returns the AfterAddButton result, not the new item's index.
  return event_->AfterAddButton(this, name, width, caption, handler);
}

int PopDialog::Show(int showCommand, bool) {
  event_->BeforeShow(this);
  // The centre argument is ignored; the base Show is always asked to centre.
  EZDialog::Show(showCommand, true);
  if (grippie_ && !grippie_->m_hWnd &&
      !grippie_->CreateGrip(unsigned(kFirstControlId + controlCounter_))) {
    delete grippie_;
    grippie_ = nullptr;
  }
  return event_->AfterShow(this);
}

int PopDialog::Run() {
  event_->BeforeRun(this);
  EZDialog::Run();
  event_->AfterRun(this);
  // result_ is read after AfterRun, so that notification can still change it.
  return EZDialog::result_;
}

bool PopDialog::IsFocusInside() {
  WindowHandle focus = platform::GetFocus();
  // No focus at all counts as inside.
  if (!focus) return true;
  return m_hWnd && (focus == m_hWnd || platform::IsChild(m_hWnd, focus));
}

// Returns to Run once the queue is empty or a press is pending, leaving Run's 10 ms sleep between
// batches.
void PopDialog::PumpMessages() {
  using namespace platform;
  framework::CWinThread* thread = framework::AfxGetThread();
  if (!thread) thread = framework::AfxGetApp();
  if (!thread) {
    OutputDebugStringA("Thread still null");
    return;
  }
  if (!m_hWnd) return;
  // A hidden dialog is shown at the first idle moment, or on the first system key or system timer
  // message.
  bool showPending = showWhenIdle_ && !IsWindowVisible();
  m_nFlags |= framework::WF_MODALLOOP | framework::WF_CONTINUEMODAL;

  MSG peeked;
  long idleCount = 0;
  bool firstIdle = true;
  // Idle phase while nothing is queued: the owner gets WM_ENTERIDLE once per call, and WM_KICKIDLE
  // goes out with a rising count until the dialog answers 0 or a message arrives.
  while (m_hWnd && !PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
    if (showPending) {
      ShowWindow(SW_SHOWNORMAL);
      UpdateWindow();
      showPending = false;
    }
    if (firstIdle && !noIdleMessage_ && owner_ && IsWindow(owner_))
      SendMessageA(owner_, WM_ENTERIDLE, WPARAM(MSGF_DIALOGBOX), reinterpret_cast<LPARAM>(m_hWnd));
    firstIdle = false;
    if (!m_hWnd || SendMessage(framework::WM_KICKIDLE, WPARAM(MSGF_DIALOGBOX), idleCount++) == 0)
      break;
  }
  // Message phase: stops once a handler records a press, so Run dispatches it before further
  // input, or when the run or the modal state ends.
  while (m_hWnd && pendingIndex_ == -1 && running_ &&
         PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE)) {
    // False means the quit message was taken; it is posted again so an outer loop still sees it.
    if (!thread->PumpMessage()) {
      PostQuitMessage(0);
      return;
    }
    unsigned fetched = thread->m_msgCur.message;
    if (showPending && m_hWnd && (fetched == WM_SYSKEYDOWN || fetched == WM_SYSTIMER)) {
      ShowWindow(SW_SHOWNORMAL);
      UpdateWindow();
      showPending = false;
    }
    if (!ContinueModal()) break;
  }
  m_nFlags &= ~framework::WF_MODALLOOP;
}

WindowHandle FindOwnerWindow() {
  using namespace platform;
  WindowHandle root = GetActiveWindow();
  if (!root) {
    struct Search {
      bool visibleOnly;
      WindowHandle candidate = nullptr;
    };
    // Each window of this process that passes the filter becomes the candidate, and the walk stops
    // at the first with a title, so an untitled result is the last one seen; visible windows are
    // searched first, then any.
    auto visit = [](WindowHandle window, LPARAM data) {
      auto* search = reinterpret_cast<Search*>(data);
      unsigned long process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process != GetCurrentProcessId()) return true;
      if (search->visibleOnly && !IsWindowVisible(window)) return true;
      search->candidate = window;
      char title[256] = "";
      LRESULT length = 0;
      // A hung window is given up on rather than waited for.
      if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title),
                               SMTO_ABORTIFHUNG, 200, &length))
        title[0] = '\0';
      title[sizeof title - 1] = '\0';
      return title[0] == '\0';  // stop at the first titled window
    };
    Search visible{true};
    EnumWindows(visit, reinterpret_cast<LPARAM>(&visible));
    WindowHandle found = visible.candidate;
    if (!found) {
      Search any{false};
      EnumWindows(visit, reinterpret_cast<LPARAM>(&any));
      found = any.candidate;
    }
    if (!found) return nullptr;
    // Climbs parents, then owners, to the top window.
    for (;;) {
      WindowHandle up = GetParent(found);
      if (!up) up = GetWindow(found, GW_OWNER);
      if (!up) break;
      found = up;
    }
    root = found;
  }
  // A visible last active popup wins; otherwise the nearest visible parent up its chain, or the
  // root.
  WindowHandle popup = GetLastActivePopup(root);
  if (!popup) return root;
  if (IsWindowVisible(popup)) return popup;
  for (WindowHandle w = GetParent(popup); w; w = GetParent(w)) {
    if (w == root || IsWindowVisible(w)) return w;
  }
  return root;
}
