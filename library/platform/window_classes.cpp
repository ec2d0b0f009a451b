// Window classes, creating windows and destroying them.
#include <algorithm>
#include <string>

#include "include/ascii.h"
#include "platform/last_error.h"
#include "platform/resources.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

// Reported by CreateWindowExA when no procedure is registered under the requested class name.
constexpr unsigned long ERROR_CANNOT_FIND_WND_CLASS = 1407;

// Gap between consecutive handle values: starting at kFirstHandle 0x10010, the first two windows
// get 0x10010 and 0x10014. nextHandle only grows, so no value is handed out twice.
constexpr std::uintptr_t kHandleStep = 4;

// Class names are stored and looked up in ASCII lower case, so "Button" and "BUTTON" name the same
// class.
std::string Lower(std::string_view s) { return AsciiLowerCopy(s); }

// Callers hold Lock(). It seeds the built-in procedures whenever the map is empty, so it also
// restores them if every class has been unregistered.
void EnsureBuiltInClasses() {
  auto& classes = Reg().classes;
  if (!classes.empty()) return;
  classes[Lower(kButtonClass)] = ButtonProcedure;
  classes[Lower(kScrollBarClass)] = ScrollBarProcedure;
  classes[Lower(kStaticClass)] = StaticProcedure;
  classes[Lower(kToolTipClass)] = ToolTipProcedure;
  classes[Lower(kDialogClass)] = DialogClassProcedure;
}

}  // namespace
}  // namespace internal

using namespace internal;

// Both the name and the procedure are required. Built-ins are seeded first, so a name matching a
// built-in in any casing is rejected as a duplicate.
bool RegisterClassA(const WNDCLASSA& windowClass) {
  if (!windowClass.lpszClassName || !windowClass.lpfnWndProc) {
    SetLastError(internal::ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard guard(Lock());
  EnsureBuiltInClasses();
  auto [it, inserted] =
      Reg().classes.emplace(Lower(windowClass.lpszClassName), windowClass.lpfnWndProc);
  // emplace leaves an existing entry untouched, so a duplicate keeps its first procedure and the
  // call returns false.
  if (!inserted) SetLastError(1410);  // class already exists
  return inserted;
}

// A null name returns false without touching the map. Existing windows keep the procedure they
// copied at creation.
bool UnregisterClassA(const char* className) {
  std::lock_guard guard(Lock());
  return className && Reg().classes.erase(Lower(className)) > 0;
}

WindowHandle CreateWindowExA(unsigned long exStyle, const char* className, const char* text,
                             unsigned long style, int x, int y, int width, int height,
                             WindowHandle parentHandle, int id, void* createParam) {
  // The procedure is copied out while the lock is held, so later registry changes do not affect
  // this window.
  WNDPROC procedure = nullptr;
  {
    std::lock_guard guard(Lock());
    EnsureBuiltInClasses();
    // A null class name is looked up as an empty string rather than dereferenced.
    auto it = Reg().classes.find(Lower(className ? className : ""));
    if (it != Reg().classes.end()) procedure = it->second;
  }
  if (!procedure) {
    SetLastError(internal::ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parent = parentHandle ? Find(parentHandle) : nullptr;
  // A parent handle must resolve to a live window, and WS_CHILD also requires one; a top-level
  // window with no parent passes.
  if ((parentHandle && !parent) || ((style & WS_CHILD) && !parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  ThreadState& thread = CurrentThread();
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->className = className;
  w->procedure = procedure;
  // WS_VISIBLE is held back until the create messages have succeeded and is then applied through
  // ShowWindow; create.style still carries the caller's full style.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  // Negative sizes clamp to zero: x 10 with width -5 gives left 10 and right 10.
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->id = id;
  w->thread = &thread;
  w->threadId = thread.id;
  w->isDialog = Lower(className) == Lower(kDialogClass);
  {
    // Allocating the handle and publishing the window happen under one lock, so two threads never
    // receive the same value.
    std::lock_guard guard(Lock());
    std::uintptr_t value = Reg().nextHandle;
    Reg().nextHandle += kHandleStep;
    w->handle = reinterpret_cast<WindowHandle>(value);
    Reg().windows[value] = std::move(owned);
    if (style & WS_CHILD) {
      w->parent = parent;
      parent->children.push_back(w);  // bottom of the z-order: creation order is tab order
    } else {
      // A parent handle on a non-child window becomes its owner, resolved to that window's
      // top-level ancestor.
      w->owner = parent ? RootOf(parent) : nullptr;
      Reg().topLevels.push_back(w);
      BringToTop(w);
    }
  }
  CREATESTRUCTA create;
  create.lpCreateParams = createParam;
  create.hwndParent = parentHandle;
  create.id = id;
  create.x = x;
  create.y = y;
  create.cx = width;
  create.cy = height;
  create.style = style;
  create.lpszName = text;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  // Destroys the window only if it is still registered, because a create handler may already have
  // destroyed it.
  auto fail = [&]() -> WindowHandle {
    if (Find(w->handle)) DestroyWindow(w->handle);
    SetLastError(internal::ERROR_INVALID_PARAMETER);
    return nullptr;
  };
  // A nonzero result from a CBT hook vetoes the creation.
  if (RunHooks(WH_CBT, HCBT_CREATEWND, WPARAM(w->handle), reinterpret_cast<LPARAM>(&create)))
    return fail();
  WindowHandle handle = w->handle;
  // WM_NCCREATE must return nonzero and WM_CREATE must not return -1. After each message, Find
  // confirms the procedure did not destroy the window.
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) || !Find(handle))
    return fail();
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1 || !Find(handle))
    return fail();
  // createdNative tells DestroyWindow and ShowWindow whether a native side exists to update.
  Backend().CreateNativeWindow(handle);
  w->createdNative = true;
  if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

bool DestroyWindow(WindowHandle handle) {
  Window* w = Find(handle);
  if (!w || w->thread != &CurrentThread()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // A nested call, for example from a WM_DESTROY handler, returns at once instead of repeating the
  // teardown.
  if (w->destroying) return true;
  if (RunHooks(WH_CBT, HCBT_DESTROYWND, WPARAM(handle), 0)) return false;
  ThreadState& thread = CurrentThread();
  w->destroying = true;
  // Owned windows go first.
  for (;;) {
    // The scan restarts after each destruction because DestroyWindow edits topLevels, which would
    // invalidate an ongoing iteration.
    Window* ownedWindow = nullptr;
    for (Window* other : Reg().topLevels)
      if (other->owner == w && !other->destroying) {
        ownedWindow = other;
        break;
      }
    if (!ownedWindow) break;
    DestroyWindow(ownedWindow->handle);
  }
  // Handles are kept instead of pointers, so every later pass can use Find to skip windows that a
  // handler has already destroyed.
  std::vector<WindowHandle> subtree{handle};
  CollectDescendants(w, &subtree);
  for (WindowHandle h : subtree)
    if (Window* d = Find(h)) d->destroying = true;
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    if (w->createdNative) Backend().ShowNativeWindow(handle, false);
  }
  // Activation, focus and capture leave the subtree before any WM_DESTROY is sent.
  if (thread.active == w) ActivateWindow(thread, NextToActivate(thread, w), WA_ACTIVE);
  KillFocusIfInside(thread, w);
  if (thread.capture && IsDescendant(w, thread.capture)) ReleaseCapture();
  for (WindowHandle h : subtree)
    if (Find(h)) SendMessageA(h, WM_DESTROY, 0, 0);
  // Reverse order sends WM_NCDESTROY to the descendants before the window itself.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Window* d = Find(*it);
    if (!d) continue;
    KillTimersOf(d);
    SendMessageA(*it, WM_NCDESTROY, 0, 0);
  }
  // Clears every pointer that other windows or the thread hold to d before erasing the map entry,
  // which frees the Window.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Window* d = Find(*it);
    if (!d) continue;
    if (d->createdNative) Backend().DestroyNativeWindow(*it);
    if (d->ownedFont) DeleteObject(d->ownedFont);
    std::lock_guard guard(Lock());
    auto& queue = d->thread->queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [&](const QueuedMessage& q) { return q.msg.hwnd == *it; }),
                queue.end());
    Unlink(d);
    for (Window* c : d->children) c->parent = nullptr;
    for (auto& [id, other] : Reg().windows) {
      if (other->lastActivePopup == d) other->lastActivePopup = nullptr;
      if (other->owner == d) other->owner = nullptr;
      if (other->dialogFocus == d) other->dialogFocus = nullptr;
    }
    if (thread.focus == d) thread.focus = nullptr;
    if (thread.active == d) thread.active = nullptr;
    if (thread.capture == d) thread.capture = nullptr;
    Reg().windows.erase(reinterpret_cast<std::uintptr_t>(*it));
  }
  return true;
}

}  // namespace platform
