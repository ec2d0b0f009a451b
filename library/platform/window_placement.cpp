// Window rectangles and coordinates, moving and sizing, showing and enabling.
#include <algorithm>

#include "platform/last_error.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

void SendSizeAndMove(Window* w, bool moved, bool sized) {
  // WM_MOVE carries the client origin: a window at left 100 whose client area starts 8 pixels in
  // reports x 108.
  if (moved) {
    RECT r = w->rect;
    RECT c = ClientRectInWindow(*w);
    SendSimple(w, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
  }
  if (sized) {
    RECT c;
    GetClientRect(w->handle, &c);
    // Minimized takes precedence over maximized when both style bits are set.
    WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
    // WM_SIZE carries the client width and height, not the window size.
    SendSimple(w, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
  }
}

}  // namespace
}  // namespace internal

using namespace internal;

bool GetWindowRect(WindowHandle handle, RECT* rect) {
  if (!rect) return false;
  // The desktop spans the virtual screen as reported by the system metrics.
  if (handle == kDesktop) {
    rect->left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect->top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect->right = rect->left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect->bottom = rect->top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return true;
  }
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  *rect = ScreenRect(*w);
  return true;
}

bool GetClientRect(WindowHandle handle, RECT* rect) {
  if (!rect) return false;
  if (handle == kDesktop) {
    GetWindowRect(handle, rect);
    *rect = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
    return true;
  }
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  RECT c = ClientRectInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return true;
}

bool ClientToScreen(WindowHandle handle, POINT* point) {
  Window* w = Find(handle);
  if (!w || !point) return false;
  // An unknown handle or a null point returns false and leaves the point unchanged.
  POINT origin = ClientOriginOnScreen(*w);
  point->x += origin.x;
  point->y += origin.y;
  return true;
}

bool ScreenToClient(WindowHandle handle, POINT* point) {
  Window* w = Find(handle);
  if (!w || !point) return false;
  POINT origin = ClientOriginOnScreen(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return true;
}

// A null handle stands for screen coordinates. The offset is from's client origin minus to's:
// origins (110,60) and (100,50) add (10,10) to every point.
int MapWindowPoints(WindowHandle from, WindowHandle to, POINT* points, unsigned count) {
  POINT a{0, 0}, b{0, 0};
  if (from && !ClientToScreen(from, &a)) return 0;
  if (to && !ClientToScreen(to, &b)) return 0;
  long dx = a.x - b.x, dy = a.y - b.y;
  for (unsigned i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return int(MAKELPARAM(dx, dy));
}

bool MoveWindow(WindowHandle handle, int x, int y, int width, int height, bool repaint) {
  // MoveWindow never reorders or activates, and it skips invalidation when repaint is false.
  return SetWindowPos(handle, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool SetWindowPos(WindowHandle handle, WindowHandle insertAfter, int x, int y, int width,
                  int height, unsigned flags) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  RECT old = w->rect;
  RECT next = old;
  // Moving keeps the current size: a 100x50 window at 0,0 moved to 20,30 becomes {20,30,120,80}.
  if (!(flags & SWP_NOMOVE)) {
    next.right = x + (old.right - old.left);
    next.bottom = y + (old.bottom - old.top);
    next.left = x;
    next.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    long cx = std::max(0, width), cy = std::max(0, height);
    // Only top-level windows with WS_THICKFRAME consult WM_GETMINMAXINFO. The preset maximum is
    // the virtual screen plus 24 in each direction.
    if (!w->parent && (w->style & WS_THICKFRAME)) {
      // A resizable frame keeps the minimum tracking size its window asks for.
      MINMAXINFO info;
      info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 24,
                                  GetSystemMetrics(SM_CYVIRTUALSCREEN) + 24};
      SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      if (!Find(handle)) return false;
      // The upper bound is never below the minimum, which keeps std::clamp's range valid: with a
      // minimum of 200 and a maximum of 150, the width becomes exactly 200.
      cx = std::clamp<long>(cx, info.ptMinTrackSize.x,
                            std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
      cy = std::clamp<long>(cy, info.ptMinTrackSize.y,
                            std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    }
    next.right = next.left + cx;
    next.bottom = next.top + cy;
  }
  // Measured against the old rect, so only real changes send notifications.
  bool moved = next.left != old.left || next.top != old.top;
  bool sized = (next.right - next.left) != (old.right - old.left) ||
               (next.bottom - next.top) != (old.bottom - old.top);
  w->rect = next;
  if (!(flags & SWP_NOZORDER)) {
    std::lock_guard guard(Lock());
    if (insertAfter == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
      BringToTop(w);
    } else if (insertAfter == HWND_NOTOPMOST) {
      w->exStyle &= ~WS_EX_TOPMOST;
      BringToTop(w);
    } else if (insertAfter == HWND_TOP) {
      BringToTop(w);
    } else if (insertAfter == HWND_BOTTOM) {
      auto& list = SiblingsOf(w);
      Unlink(w);
      list.push_back(w);
    } else if (Window* above = Find(insertAfter);
               above && above != w && &SiblingsOf(above) == &SiblingsOf(w)) {
      auto& list = SiblingsOf(w);
      Unlink(w);
      list.insert(std::find(list.begin(), list.end(), above) + 1, w);
    }
  }
  // Size and move handlers may destroy the window, so it is looked up again before invalidating.
  if (moved || sized) {
    NotifyPlaced(w);
    SendSizeAndMove(w, moved, sized);
    if (!Find(handle)) return true;
    if (!(flags & SWP_NOREDRAW)) Invalidate(w);
  }
  if (flags & SWP_SHOWWINDOW)
    ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  else if (flags & SWP_HIDEWINDOW)
    ShowWindow(handle, SW_HIDE);
  else if (!(flags & SWP_NOACTIVATE) && !w->parent && Visible(w) && !(w->style & WS_DISABLED))
    ActivateWindow(CurrentThread(), w, WA_ACTIVE);
  return true;
}

// Returns whether the window was visible before the call.
bool ShowWindow(WindowHandle handle, int command) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  ThreadState& thread = CurrentThread();
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE) {
    if (!wasVisible) return false;
    // WM_SHOWWINDOW is sent before the style changes. The parent is invalidated to repaint the
    // uncovered area, and activation or focus leaves the hidden window.
    SendMessageA(handle, WM_SHOWWINDOW, 0, 0);
    if (!Find(handle)) return true;
    w->style &= ~WS_VISIBLE;
    if (w->createdNative) Backend().ShowNativeWindow(handle, false);
    if (w->parent) Invalidate(w->parent);
    if (thread.active == w)
      ActivateWindow(thread, NextToActivate(thread, w), WA_ACTIVE);
    else if (thread.focus && IsDescendant(w, thread.focus) && w->parent)
      KillFocusIfInside(thread, w);
    return true;
  }
  bool minimize =
      command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
  bool maximize = command == SW_SHOWMAXIMIZED;
  bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
  if (!wasVisible) {
    // Showing sends WM_SHOWWINDOW first, then sets WS_VISIBLE and invalidates the window and its
    // visible children.
    SendMessageA(handle, WM_SHOWWINDOW, 1, 0);
    if (!Find(handle)) return false;
    w->style |= WS_VISIBLE;
    Invalidate(w);
    for (Window* c : w->children)
      if (c->style & WS_VISIBLE) Invalidate(c);
  }
  bool sizeChanged = false;
  // Only a real state change marks a resize. Maximizing fills the primary monitor's work area,
  // while minimize and restore keep the rect.
  if (minimize && !(w->style & WS_MINIMIZE)) {
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
    sizeChanged = true;
  } else if (maximize && !(w->style & WS_MAXIMIZE)) {
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    MONITORINFO info;
    GetMonitorInfoA(MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY), &info);
    w->rect = info.rcWork;
    sizeChanged = true;
  } else if (restore && (w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    sizeChanged = true;
  }
  if (!wasVisible && w->createdNative) Backend().ShowNativeWindow(handle, true);
  if (sizeChanged) {
    NotifyPlaced(w);
    SendSizeAndMove(w, false, true);
    if (!Find(handle)) return wasVisible;
  }
  // Only top-level windows activate. No-activate commands, WS_EX_NOACTIVATE and WS_DISABLED
  // suppress it, and minimizing the active window passes activation on.
  bool activate = !w->parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && !(w->exStyle & WS_EX_NOACTIVATE) &&
                  !(w->style & WS_DISABLED);
  if (minimize && thread.active == w)
    ActivateWindow(thread, NextToActivate(thread, w), WA_ACTIVE);
  else if (activate && !minimize)
    ActivateWindow(thread, w, WA_ACTIVE);
  return wasVisible;
}

bool EnableWindow(WindowHandle handle, bool enable) {
  Window* w = Find(handle);
  if (!w) return false;
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Returns the previous disabled state. When the state already matches, no message is sent.
  if (wasDisabled == !enable) return wasDisabled;
  ThreadState& thread = CurrentThread();
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // Disabling drops focus anywhere inside the window, but releases capture only when the window
    // itself holds it.
    KillFocusIfInside(thread, w);
    if (thread.capture == w) ReleaseCapture();
  }
  SendMessageA(handle, WM_ENABLE, enable ? 1 : 0, 0);
  if (Window* still = Find(handle)) Invalidate(still);
  return wasDisabled;
}

bool PtInRect(const RECT& r, POINT p) {
  // Half-open bounds: {0,0,10,10} contains 9,9 but not 10,0.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // An empty intersection is normalised to all zeros; out may be null when only the test is
  // wanted.
  if (IsRectEmpty(r)) r = RECT{};
  if (out) *out = r;
  return !IsRectEmpty(r);
}

}  // namespace platform
