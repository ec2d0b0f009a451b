// Focus, activation, capture, the pointer position and enumerating windows.
#include "platform/last_error.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

// True only if neither the window nor any of its ancestors has WS_DISABLED.
bool EnabledChain(const Window* w) {
  for (; w; w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

// Children are tried topmost first. The first visible, enabled child whose screen rect holds the
// point is searched recursively, and the deepest hit is returned, or w when no child matches.
Window* ChildFromPoint(Window* w, POINT screen) {
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (PtInRect(ScreenRect(*c), screen)) return ChildFromPoint(c, screen);
  }
  return w;
}

}  // namespace
}  // namespace internal

using namespace internal;

WindowHandle GetActiveWindow() {
  Window* w = CurrentThread().active;
  return Alive(w) ? w->handle : nullptr;
}

// Returns the given handle itself when no live popup is recorded.
WindowHandle GetLastActivePopup(WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  Window* popup = w->lastActivePopup;
  return Alive(popup) ? popup->handle : handle;
}

// The desktop pseudo-handle counts as a window even though it has no Window entry.
bool IsWindow(WindowHandle handle) { return handle == kDesktop || Find(handle) != nullptr; }

WindowHandle SetFocus(WindowHandle handle) {
  ThreadState& thread = CurrentThread();
  Window* old = Alive(thread.focus) ? thread.focus : nullptr;
  WindowHandle previous = old ? old->handle : nullptr;
  if (!handle) {
    if (old) {
      thread.focus = nullptr;
      SendSimple(old, WM_KILLFOCUS, 0, 0);
    }
    return previous;
  }
  Window* w = Find(handle);
  if (!w || w->thread != &thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Refuses focus inside a disabled chain or for a window being destroyed.
  if (!EnabledChain(w) || w->destroying) return nullptr;
  Window* root = RootOf(w);
  // Focusing a window first activates its top-level ancestor. Activation sends messages, so the
  // window and the current focus are looked up again afterwards.
  if (thread.active != root) {
    ActivateWindow(thread, root, WA_ACTIVE);
    w = Find(handle);
    if (!w || w->destroying) return nullptr;
    old = Alive(thread.focus) ? thread.focus : nullptr;
  }
  if (old == w) return previous;
  WindowHandle lost = old ? old->handle : nullptr;
  // WM_KILLFOCUS may destroy either window, so both are looked up by handle again. WM_SETFOCUS
  // receives null when the old window is gone.
  if (old) SendSimple(old, WM_KILLFOCUS, WPARAM(handle), 0);
  w = Find(handle);
  if (!w || w->destroying) return previous;
  old = lost ? Find(lost) : nullptr;
  thread.focus = w;
  SendSimple(w, WM_SETFOCUS, WPARAM(old ? old->handle : nullptr), 0);
  return previous;
}

WindowHandle GetFocus() {
  Window* w = CurrentThread().focus;
  return Alive(w) ? w->handle : nullptr;
}

WindowHandle SetActiveWindow(WindowHandle handle) {
  ThreadState& thread = CurrentThread();
  WindowHandle previous = GetActiveWindow();
  if (!handle) {
    ActivateWindow(thread, nullptr, WA_ACTIVE);
    return previous;
  }
  Window* w = Find(handle);
  if (!w || w->thread != &thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Activation always applies to the top-level ancestor; a disabled root refuses it.
  w = RootOf(w);
  if (w->style & WS_DISABLED) return nullptr;
  ActivateWindow(thread, w, WA_ACTIVE);
  return previous;
}

// Reports true for any existing window, even when nothing was active before.
bool SetForegroundWindow(WindowHandle handle) { return SetActiveWindow(handle) || Find(handle); }

WindowHandle GetForegroundWindow() { return GetActiveWindow(); }

WindowHandle SetCapture(WindowHandle handle) {
  ThreadState& thread = CurrentThread();
  Window* old = Alive(thread.capture) ? thread.capture : nullptr;
  Window* w = Find(handle);
  if (!w) return nullptr;
  // No thread check is made here. The previous holder hears WM_CAPTURECHANGED, carrying the new
  // handle, only when capture actually moves.
  thread.capture = w;
  if (old && old != w) SendSimple(old, WM_CAPTURECHANGED, 0, LPARAM(handle));
  return old ? old->handle : nullptr;
}

bool ReleaseCapture() {
  ThreadState& thread = CurrentThread();
  Window* old = thread.capture;
  // Cleared before the notification, so a handler that calls GetCapture sees null.
  thread.capture = nullptr;
  if (Alive(old)) SendSimple(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

WindowHandle GetCapture() {
  Window* w = CurrentThread().capture;
  return Alive(w) ? w->handle : nullptr;
}

WindowHandle WindowFromPoint(POINT point) {
  // topLevels is topmost first, so the frontmost visible window containing the point wins;
  // top-level rects are in screen coordinates.
  for (Window* w : Reg().topLevels) {
    if (!(w->style & WS_VISIBLE) || w->destroying) continue;
    if (PtInRect(w->rect, point)) return ChildFromPoint(w, point)->handle;
  }
  return nullptr;
}

bool GetCursorPos(POINT* point) {
  if (!point) return false;
  *point = Reg().cursor;
  return true;
}

bool EnumWindows(WNDENUMPROC callback, LPARAM data) {
  // Handles are copied first so the callback may create or destroy windows; destroyed ones are
  // skipped. A false return stops the walk and returns false.
  std::vector<WindowHandle> handles;
  for (Window* w : Reg().topLevels) handles.push_back(w->handle);
  for (WindowHandle h : handles)
    if (Find(h) && !callback(h, data)) return false;
  return true;
}

bool EnumChildWindows(WindowHandle parent, WNDENUMPROC callback, LPARAM data) {
  Window* p = Find(parent);
  if (!p) return false;
  std::vector<WindowHandle> handles;
  CollectDescendants(p, &handles);
  for (WindowHandle h : handles)
    if (Find(h) && !callback(h, data)) return false;
  return true;
}

bool EnumThreadWindows(unsigned long threadId, WNDENUMPROC callback, LPARAM data) {
  std::vector<WindowHandle> handles;
  for (Window* w : Reg().topLevels)
    if (w->threadId == threadId) handles.push_back(w->handle);
  for (WindowHandle h : handles)
    if (Find(h) && !callback(h, data)) return false;
  return true;
}

unsigned long GetCurrentThreadId() { return CurrentThread().id; }

}  // namespace platform
