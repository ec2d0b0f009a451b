// Input injection for the backends: the windows waiting for a person, pointer, wheel and key input.
#include "platform/window_internal.h"

namespace platform {
using namespace internal;

// Returns the calling thread's top-level windows that are visible, enabled, captioned and not
// being destroyed, in the registry's top-level order.
std::vector<WindowHandle> WindowsAwaitingAPerson() {
  std::vector<WindowHandle> out;
  ThreadState& thread = CurrentThread();
  for (Window* w : Reg().topLevels)
    if (w->thread == &thread && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
        !w->destroying && (w->style & WS_CAPTION))
      out.push_back(w->handle);
  return out;
}

void InjectMouse(unsigned message, POINT point) {
  ThreadState& thread = CurrentThread();
  // The cursor moves before the early returns, so even a dropped event updates the pointer
  // position.
  Reg().cursor = point;
  Window* target = Alive(thread.capture) ? thread.capture : Find(WindowFromPoint(point));
  if (!target) return;
  // A captured window gets the event even when its root is disabled; without capture, a disabled
  // root drops it.
  if (!Alive(thread.capture) && (RootOf(target)->style & WS_DISABLED)) return;
  POINT client = point;
  ScreenToClient(target->handle, &client);
  MSG m;
  m.hwnd = target->handle;
  m.message = message;
  // Only a left-button press carries MK_LBUTTON; every other message has no button flags.
  m.wParam = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
  m.lParam = MAKELPARAM(client.x, client.y);
  m.pt = point;
  m.time = (unsigned long)(Backend().Now());
  std::lock_guard guard(Lock());
  // The true flag marks pointer input, so FetchMessage hit-tests it and sends WM_SETCURSOR.
  PostTo(target->thread, m, true);
}

void InjectWheel(POINT point, int delta) {
  ThreadState& thread = CurrentThread();
  Reg().cursor = point;
  // Wheel input goes to the focus window, else the active one, not to the window under the
  // pointer. lParam keeps screen coordinates.
  Window* target = Alive(thread.focus) ? thread.focus : thread.active;
  if (!Alive(target) || (RootOf(target)->style & WS_DISABLED)) return;
  MSG m;
  m.hwnd = target->handle;
  m.message = WM_MOUSEWHEEL;
  m.wParam = MAKEWPARAM(0, unsigned(delta));
  m.lParam = MAKELPARAM(point.x, point.y);
  m.pt = point;
  m.time = (unsigned long)(Backend().Now());
  std::lock_guard guard(Lock());
  PostTo(target->thread, m, false);
}

void InjectKey(unsigned message, unsigned virtualKey) {
  ThreadState& thread = CurrentThread();
  Window* target = Alive(thread.focus) ? thread.focus : thread.active;
  if (!Alive(target) || (RootOf(target)->style & WS_DISABLED)) return;
  MSG m;
  m.hwnd = target->handle;
  m.message = message;
  m.wParam = virtualKey;
  // Repeat count 1. Key-up messages add the previous-state and transition bits, and system keys
  // add the Alt bit.
  m.lParam = 1;
  bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
  if (up) m.lParam |= KF_REPEAT_BIT | KF_UP_BIT;
  if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) m.lParam |= KF_ALTDOWN_BIT;
  m.pt = Reg().cursor;
  m.time = (unsigned long)(Backend().Now());
  std::lock_guard guard(Lock());
  PostTo(target->thread, m, false);
}

}  // namespace platform
