// Invalidation and update: what needs painting and when it is painted.
#include <algorithm>

#include "platform/window_internal.h"

namespace platform {
using namespace internal;

// A null handle marks the whole client area of each top-level window but not of their children;
// the last argument is unused.
bool InvalidateRect(WindowHandle handle, const RECT* rect, bool) {
  if (!handle) {
    for (Window* w : Reg().topLevels) Invalidate(w);
    return true;
  }
  Window* w = Find(handle);
  if (!w) return false;
  if (!rect) {
    Invalidate(w);
    return true;
  }
  // The rectangle is replaced when nothing is pending, otherwise joined into the bounding
  // rectangle: {0,0,10,10} and {5,5,20,8} give {0,0,20,10}.
  if (!w->needsPaint) {
    w->updateRect = *rect;
  } else {
    w->updateRect.left = std::min(w->updateRect.left, rect->left);
    w->updateRect.top = std::min(w->updateRect.top, rect->top);
    w->updateRect.right = std::max(w->updateRect.right, rect->right);
    w->updateRect.bottom = std::max(w->updateRect.bottom, rect->bottom);
  }
  w->needsPaint = !IsRectEmpty(w->updateRect);
  return true;
}

// Clears the whole pending area, whatever rectangle is passed.
bool ValidateRect(WindowHandle handle, const RECT*) {
  Window* w = Find(handle);
  if (!w) return false;
  w->needsPaint = false;
  w->updateRect = RECT{};
  return true;
}

bool UpdateWindow(WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return false;
  // WM_PAINT is sent only when every window up the parent chain is visible. The window is looked
  // up again afterwards because the handler may destroy it.
  if (w->needsPaint && Visible(w)) {
    SendMessageA(handle, WM_PAINT, 0, 0);
    if (Window* still = Find(handle)) still->needsPaint = false;
  }
  return true;
}

bool GetUpdateRect(WindowHandle handle, RECT* rect, bool) {
  Window* w = Find(handle);
  if (!w) return false;
  if (rect) *rect = w->needsPaint ? w->updateRect : RECT{};
  return w->needsPaint;
}

}  // namespace platform
