// PopDialog input: commands, keys, the cancel operation and the close
// request, the window messages it handles itself and the hover timer.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dialog/pop_dialog.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"

using platform::LPARAM;
using platform::LRESULT;
using platform::WindowHandle;
using platform::WPARAM;

namespace {

// Private message number sent, with wParam 23 and lParam 0, to the control of the item that
// follows a button named keyboard_button.
constexpr unsigned kKeyboardButtonMessage = 902;

}  // namespace

// Linear search of items_ for the item whose control window is the given handle, so the colour
// messages below recolour only the dialog's own item controls.
bool PopDialog::IsItemControl(WindowHandle window) const {
  if (!window) return false;
  for (const auto& item : items_)
    if (item->ControlWindow() == window) return true;
  return false;
}

// The callback is HoverTimerProcedure rather than a WM_TIMER message; SetTimer with an id already
// in use restarts that timer, so each call begins a fresh 500 ms countdown.
void PopDialog::StartHoverTimer() {
  if (!m_hWnd) return;
  hoverTimer_ = platform::SetTimer(m_hWnd, kHoverTimerId, kHoverDelayMs, HoverTimerProcedure);
}

// hoverTimer_ is cleared even when there is no window or no timer, so a later start always begins
// from a known state.
void PopDialog::StopHoverTimer() {
  if (hoverTimer_ && m_hWnd) platform::KillTimer(m_hWnd, kHoverTimerId);
  hoverTimer_ = 0;
}

// Turns the tick into a WM_NOTIFY with code kHoverNotification sent to the dialog's own window, so
// WindowProc handles it in OnHoverNotification, where the object's state is at hand. While the
// dialog is disabled it returns without stopping the timer, which fires again after the next
// interval.
void PopDialog::HoverTimerProcedure(WindowHandle window, unsigned, std::uintptr_t, unsigned long) {
  if (!platform::IsWindowEnabled(window)) return;
  platform::NMHDR header;
  header.hwndFrom = window;
  header.idFrom = std::uintptr_t(platform::GetDlgCtrlID(window));
  header.code = kHoverNotification;
  platform::SendMessageA(window, platform::WM_NOTIFY, WPARAM(header.idFrom),
                         reinterpret_cast<LPARAM>(&header));
}

// Stops the timer so the tip appears once per pause, then looks for the item whose control's
// screen rectangle holds the position of the last message. The bounds are inclusive, and when
// rectangles overlap the last matching item in items_ wins. With no match the text stays empty and
// ShowAt draws nothing.
void PopDialog::OnHoverNotification() {
  StopHoverTimer();
  if (!m_hWnd || !platform::IsWindowEnabled(m_hWnd)) return;
  unsigned long position = platform::GetMessagePos();
  platform::POINT screen{platform::GET_X_LPARAM(LPARAM(position)),
                         platform::GET_Y_LPARAM(LPARAM(position))};
  platform::POINT client = screen;
  ScreenToClient(&client);
  // snprintf cuts a longer description to kMaxDescription characters.
  char description[kMaxDescription + 1];
  description[0] = '\0';
  for (const auto& item : items_) {
    WindowHandle control = item->ControlWindow();
    if (!item->description || !control) continue;
    platform::RECT r;
    platform::GetWindowRect(control, &r);
    if (screen.x >= r.left && screen.x <= r.right && screen.y >= r.top && screen.y <= r.bottom)
      std::snprintf(description, sizeof description, "%s", item->description);
  }
  toolTip_->SetText(description);
  toolTip_->ShowAt(client);
}

// Any command first hides the tip and stops the hover timer, and the base class gets the first
// chance to handle it. Otherwise the low word of wParam is the control id that is mapped to an
// item.
bool PopDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (toolTip_) toolTip_->Hide();
  StopHoverTimer();
  if (CDialog::OnCommand(wParam, lParam)) return true;
  int index = FindItemByControl(int(platform::LOWORD(wParam)));
  if (index < 0) return false;
  const DialogItem& item = *items_[std::size_t(index)];
  if (item.type == DialogItemType::Button &&
      std::strcmp(item.name.GetText(), "keyboard_button") == 0) {
    if (std::size_t(index) + 1 < items_.size())
      if (WindowHandle next = items_[std::size_t(index) + 1]->ControlWindow())
        platform::SendMessageA(next, kKeyboardButtonMessage, 23, 0);
    return true;
  }
  // Only notification code 0 (BN_CLICKED for a button) presses an item. An item that does not
  // handle kPressClicked still reports the command as handled.
  if (platform::HIWORD(wParam) != 0) return false;
  if (item.HandlesReason(kPressClicked)) PressItem(index, kPressClicked);
  return true;
}

bool PopDialog::HandleKey(WindowHandle window, unsigned message, unsigned key) {
  using namespace platform;
  // Every key goes on unhandled while the dialog has no window or is disabled.
  if (!m_hWnd || !platform::IsWindowEnabled(m_hWnd)) return false;
  // Enter goes first to the item whose control is exactly the target window. If that item does not
  // take Enter, the key goes on and no other item is tried. Otherwise the first item whose control
  // contains the target as a child, such as an edit inside a combo box, gets the key.
  if (message == WM_KEYDOWN && key == VK_RETURN) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!window || items_[i]->ControlWindow() != window) continue;
      if (!items_[i]->HandlesReason(kPressEnter)) return false;
      PressItem(int(i), kPressEnter);
      return true;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
      WindowHandle control = items_[i]->ControlWindow();
      if (window && control && platform::IsChild(control, window) &&
          items_[i]->HandlesReason(kPressEnter)) {
        PressItem(int(i), kPressEnter);
        return true;
      }
    }
    return false;
  }
  // Tab always counts as consumed, even with the focus outside the items, so the default dialog
  // navigation never runs. The walk is cyclic: forwards from item 2 of 4 it tries 3, 0, 1, 2;
  // backwards it adds count-1, so it tries 1, 0, 3, 2. It stops once the focus really lands on the
  // candidate, and a refused SetFocus moves on to the next item.
  if (message == WM_KEYDOWN && key == VK_TAB) {
    int current = ItemOfWindow(platform::GetFocus());
    if (current < 0) return true;
    int count = int(items_.size());
    bool backwards = platform::GetKeyState(int(VK_SHIFT)) < 0;
    int candidate = current;
    for (int step = 0; step < count; ++step) {
      candidate = (candidate + (backwards ? count - 1 : 1)) % count;
      WindowHandle control = items_[std::size_t(candidate)]->ControlWindow();
      if (!control || !CanTakeFocus(control)) continue;
      platform::SetFocus(control);
      if (ItemOfWindow(platform::GetFocus()) == candidate) break;
    }
    return true;
  }
  // For Alt+letter the accelerator search starts just after the focused item's last table entry,
  // so pressing the same letter again cycles through buttons that share it. With four entries and
  // the focused entry at 1, the order is 2, 3, 0, 1.
  if (message == WM_SYSKEYDOWN) {
    int count = int(accelerators_.size());
    if (count == 0) return false;
    int focused = ItemOfWindow(platform::GetFocus());
    int start = 0;
    if (focused >= 0)
      for (int e = count - 1; e >= 0; --e)
        if (accelerators_[std::size_t(e)].command == items_[std::size_t(focused)]->controlId) {
          start = e + 1;
          break;
        }
    unsigned wanted = unsigned(std::toupper(int(key & 0xFF)));
    for (int step = 0; step < count; ++step) {
      const AcceleratorEntry& entry = accelerators_[std::size_t((start + step) % count)];
      // Only entries with FALT whose key equals the upper-cased key code match. The first match
      // owned by a Button with a window decides. The first focusable control from that button
      // onward is focused and pressed if it takes clicks; if no control is focusable, the key goes
      // on.
      if (!(entry.flags & FALT) || entry.key != wanted) continue;
      int owner = -1;
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->controlId == entry.command && items_[i]->type == DialogItemType::Button) {
          owner = int(i);
          break;
        }
      if (owner < 0 || !items_[std::size_t(owner)]->ControlWindow()) continue;
      for (std::size_t i = std::size_t(owner); i < items_.size(); ++i) {
        WindowHandle control = items_[i]->ControlWindow();
        if (!control || !CanTakeFocus(control)) continue;
        platform::SetFocus(control);
        if (!items_[i]->HandlesReason(kPressClicked)) return false;
        PressItem(int(i), kPressClicked);
        return true;
      }
      return false;
    }
    return false;
  }
  return false;
}

// Every keyboard message passes through HandleKey before the base class's dialog translation, so a
// consumed Enter, Tab or Alt+letter never reaches the default processing.
bool PopDialog::PreTranslateMessage(platform::MSG* msg) {
  if (msg->message >= platform::WM_KEYFIRST && msg->message <= platform::WM_KEYLAST &&
      HandleKey(msg->hwnd, msg->message, unsigned(msg->wParam)))
    return true;
  return CDialog::PreTranslateMessage(msg);
}

void PopDialog::OnOK() {}

// The button to press is an item named cancel, else one named exit, each only if it handles
// clicks. cancelPressed_ tells OnCloseRequest whether any press happened.
void PopDialog::OnCancel() {
  cancelPressed_ = false;
  int index = FindItem("cancel", true);
  if (index >= 0 && !items_[std::size_t(index)]->HandlesReason(kPressClicked)) index = -1;
  if (index < 0) {
    index = FindItem("exit", true);
    if (index >= 0 && !items_[std::size_t(index)]->HandlesReason(kPressClicked)) index = -1;
  }
  if (index >= 0) {
    cancelPressed_ = true;
    PressItem(index, kPressClicked);
    return;
  }
  // Failing those, only the first accelerator bound to Escape with no modifier flags is examined.
  // Its first item with that command is pressed if it is enabled and handles clicks.
  for (const AcceleratorEntry& entry : accelerators_) {
    if (entry.key != platform::VK_ESCAPE || entry.flags != 0) continue;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i]->controlId != entry.command) continue;
      WindowHandle control = items_[i]->ControlWindow();
      if (control && platform::IsWindowEnabled(control) &&
          items_[i]->HandlesReason(kPressClicked)) {
        cancelPressed_ = true;
        PressItem(int(i), kPressClicked);
        return;
      }
      break;
    }
    return;
  }
}

void PopDialog::OnClose() { OnCloseRequest(); }

// While Run's loop is active and a cancel button was pressed, the close request becomes that
// press. This dialog is made current again, the focus is restored, and messages are pumped with
// inPump_ set, which makes the keyboard hook leave keys to the focused control. Any press left
// pending is then dispatched.
void PopDialog::OnCloseRequest() {
  if (running_) {
    OnCancel();
    if (cancelPressed_) {
      CurrentDialog = this;
      ApplyFocusTarget();
      bool wasInPump = inPump_;
      inPump_ = true;
      PumpMessages();
      inPump_ = wasInPump;
      if (running_ && pendingIndex_ != -1) {
        ChooseFocusTarget(true);
        DispatchPending();
      }
      return;
    }
  }
  // When no button took the cancel, or the loop is not running, the owner is enabled again before
  // the window is destroyed and running_ is cleared. Detach covers a handle that is still attached
  // after DestroyWindow.
  if (owner_ && platform::IsWindow(owner_)) platform::EnableWindow(owner_, true);
  running_ = false;
  if (m_hWnd) DestroyWindow();
  if (m_hWnd) Detach();
}

LRESULT PopDialog::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  using namespace platform;
  switch (message) {
    // A move of the mouse hides a tip once the cursor leaves the point the tip was shown for, and
    // it restarts the countdown. A tip therefore appears only after 500 ms without movement.
    case WM_MOUSEMOVE: {
      unsigned long position = GetMessagePos();
      POINT point{GET_X_LPARAM(LPARAM(position)), GET_Y_LPARAM(LPARAM(position))};
      ScreenToClient(&point);
      if (toolTip_) toolTip_->HideIfMoved(point);
      StopHoverTimer();
      StartHoverTimer();
      break;
    }
    case WM_NCHITTEST:
      StartHoverTimer();
      break;
    // Only the notification that HoverTimerProcedure addresses to this window is taken here; any
    // other WM_NOTIFY goes to the base class.
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
      if (header && header->hwndFrom == m_hWnd && header->code == kHoverNotification) {
        OnHoverNotification();
        return 0;
      }
      break;
    }
    case WM_ACTIVATE:
      // On losing activation the tip is hidden and the pending hover is cancelled, so no tip
      // appears while another window is active.
      if (LOWORD(wParam) == unsigned(WA_INACTIVE)) {
        if (toolTip_) toolTip_->Hide();
        StopHoverTimer();
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // Only the text background of item controls is set to the button-face colour; the brush
      // still comes from the base class.
      if (IsItemControl(reinterpret_cast<WindowHandle>(lParam)))
        platform::SetBkColor(reinterpret_cast<HDC>(wParam), platform::GetSysColor(COLOR_BTNFACE));
      break;
    case WM_SIZE:
      // Minimising or restoring the dialog does the same to its owner. Every size change moves the
      // grip and repaints.
      if (wParam == SIZE_MINIMIZED && owner_ && platform::IsWindow(owner_))
        platform::ShowWindow(owner_, SW_MINIMIZE);
      else if (wParam == SIZE_RESTORED && owner_ && platform::IsWindow(owner_))
        platform::ShowWindow(owner_, SW_SHOW);
      if (grippie_) grippie_->FollowOwner();
      Invalidate();
      break;
    case WM_SHOWWINDOW:
      // Only show-window calls (lParam 0) move the owner's enabled state.
      if (lParam == 0 && owner_ && platform::IsWindow(owner_)) {
        // Hiding the dialog while its owner is disabled enables the owner and remembers that it
        // did. Showing the dialog again disables the owner once more and enables the dialog, so
        // the owner is usable only while the dialog is hidden.
        if (!wParam && !platform::IsWindowEnabled(owner_)) {
          platform::EnableWindow(owner_, true);
          ownerEnabledOnHide_ = true;
        } else if (wParam && ownerEnabledOnHide_) {
          if (platform::IsWindowEnabled(owner_)) platform::EnableWindow(owner_, false);
          platform::EnableWindow(m_hWnd, true);
          ownerEnabledOnHide_ = false;
        }
      }
      break;
    case WM_GETMINMAXINFO: {
      // The base result comes first, so the fixed minimum overrides whatever it set, and the
      // window cannot be shrunk below createdWidth_ by createdHeight_.
      LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      if (fixedMinimum_ && lParam) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{createdWidth_, createdHeight_};
      }
      return result;
    }
    case WM_MOVE:
      // The client origin is read as signed values, so negative screen positions survive. The
      // message stops here and does not reach the base class.
      OnWindowMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
