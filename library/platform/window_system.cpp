// The window system's shared state: the registry of windows, classes and
// threads, the lock, and the helpers more than one area of the window system
// uses. Each area has its own file (window_classes.cpp, window_queries.cpp,
// window_placement.cpp, window_focus.cpp, message_queue.cpp,
// default_window_procedure.cpp, window_update.cpp, input_injection.cpp).
//
// The window tree's rules (WindowTreeIsConsistent checks them all):
//  - structure: every registered window stands exactly once in one list,
//    its parent's children (a WS_CHILD window, parent set, no owner) or the
//    top-level list (no parent); a window's parent and owner are registered;
//    an owner is a top-level window other than the window itself.
//  - z-order of the top-level list, topmost first: windows with
//    WS_EX_TOPMOST stand before all others, and within a band an owned
//    window stands in front of its owner. BringToTop restores both for a
//    window and its owned windows; creation, showing, activation and
//    SetWindowPos with HWND_TOP, HWND_TOPMOST or HWND_NOTOPMOST go through
//    it. An explicit placement (HWND_BOTTOM or after a given window) is the
//    caller's order and stands until the next BringToTop.
//  - children lists are in z-order, topmost first; creation appends, so
//    creation order is tab order.
#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include "platform/process.h"
#include "platform/window_internal.h"
#include "platform/window_tree_check.h"

namespace platform {
namespace internal {
namespace {

// The system's own thread id: hashed std::thread::ids could collide.
unsigned long ThreadIdOfCaller() { return GetSystemThreadId(); }

struct ThreadHolder {
  ThreadState state;
  ThreadHolder() {
    state.id = ThreadIdOfCaller();
    std::lock_guard guard(Lock());
    Reg().threads[state.id] = &state;
  }
  ~ThreadHolder() {
    std::lock_guard guard(Lock());
    Reg().threads.erase(state.id);
  }
};

bool TopmostStyle(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

}  // namespace

Registry& Reg() {
  static Registry* registry = new Registry;  // outlives every thread's exit
  return *registry;
}

int FrameWidth(const Window& w) {
  if (w.style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((w.style & WS_DLGFRAME) || (w.isDialog && (w.style & DS_MODALFRAME)))
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (w.style & WS_BORDER) return 1;
  return 0;
}

int FrameHeight(const Window& w) {
  if (w.style & WS_THICKFRAME) return GetSystemMetrics(SM_CYFRAME);
  if ((w.style & WS_DLGFRAME) || (w.isDialog && (w.style & DS_MODALFRAME)))
    return GetSystemMetrics(SM_CYDLGFRAME);
  if (w.style & WS_BORDER) return 1;
  return 0;
}

int CaptionHeight(const Window& w) {
  return (w.style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
}

std::vector<Window*>& SiblingsOf(Window* w) {
  return w->parent ? w->parent->children : Reg().topLevels;
}

void Unlink(Window* w) {
  auto& list = SiblingsOf(w);
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

void BringToTop(Window* w) {
  if (w->parent) {
    Unlink(w);
    w->parent->children.insert(w->parent->children.begin(), w);
    return;
  }
  auto& list = Reg().topLevels;
  Unlink(w);
  auto at = list.begin();
  if (!TopmostStyle(w))
    while (at != list.end() && TopmostStyle(*at)) ++at;
  list.insert(at, w);
  std::vector<Window*> owned;
  for (Window* other : list)
    if (other->owner == w) owned.push_back(other);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) BringToTop(*it);
}

void SendSimple(Window* w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (w) SendMessageA(w->handle, message, wParam, lParam);
}

bool Alive(const Window* w) { return w && Find(w->handle) == w && !w->destroying; }


void ActivateWindow(ThreadState& thread, Window* w, int how) {
  Window* old = thread.active;
  if (old == w) {
    if (w) BringToTop(w);
    return;
  }
  // Handlers may destroy either window; from here on both are found anew.
  WindowHandle next = w ? w->handle : nullptr;
  WindowHandle previous = Alive(old) ? old->handle : nullptr;
  if (previous) {
    SendSimple(old, WM_NCACTIVATE, 0, 0);
    if ((old = Find(previous)))
      SendSimple(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
                 LPARAM(next));
    if ((old = Find(previous))) KillFocusIfInside(thread, old);
  }
  w = next ? Find(next) : nullptr;
  if (w && w->destroying) w = nullptr;
  thread.active = w;
  if (!w) return;
  BringToTop(w);
  Window* rootOwner = w;
  while (rootOwner->owner) rootOwner = rootOwner->owner;
  rootOwner->lastActivePopup = w;
  SendSimple(w, WM_NCACTIVATE, 1, 0);
  if ((w = Find(next)))
    SendSimple(w, WM_ACTIVATE, MAKEWPARAM(unsigned(how), (w->style & WS_MINIMIZE) ? 1 : 0),
               LPARAM(Find(previous) ? previous : nullptr));
}

Window* NextToActivate(ThreadState& thread, Window* leaving) {
  Window* owner = leaving ? leaving->owner : nullptr;
  if (Alive(owner) && Visible(owner) && !(owner->style & WS_DISABLED)) return owner;
  for (Window* w : Reg().topLevels)
    if (w != leaving && w->thread == &thread && Alive(w) && Visible(w) &&
        !(w->style & WS_DISABLED) && !IsDescendant(leaving, w) &&
        !(w->exStyle & WS_EX_NOACTIVATE) && (w->style & WS_CAPTION))
      return w;
  return nullptr;
}

void KillFocusIfInside(ThreadState& thread, Window* root) {
  if (thread.focus && IsDescendant(root, thread.focus)) {
    Window* old = thread.focus;
    thread.focus = nullptr;
    SendSimple(old, WM_KILLFOCUS, 0, 0);
  }
}

void NotifyPlaced(Window* w) {
  if (w->createdNative) Backend().PlaceNativeWindow(w->handle);
}

void Invalidate(Window* w) {
  w->needsPaint = true;
  RECT client;
  GetClientRect(w->handle, &client);
  w->updateRect = client;
}

void PostTo(ThreadState* thread, const MSG& m, bool pointerInput) {
  QueuedMessage q;
  q.msg = m;
  q.pointerInput = pointerInput;
  thread->queue.push_back(q);
}

void CollectDescendants(Window* w, std::vector<WindowHandle>* out) {
  for (Window* c : w->children) {
    out->push_back(c->handle);
    CollectDescendants(c, out);
  }
}


std::recursive_mutex& Lock() {
  static std::recursive_mutex* mutex = new std::recursive_mutex;
  return *mutex;
}

ThreadState& CurrentThread() {
  thread_local ThreadHolder holder;
  return holder.state;
}

Window* Find(WindowHandle handle) {
  std::lock_guard guard(Lock());
  auto it = Reg().windows.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == Reg().windows.end() ? nullptr : it->second.get();
}

std::vector<Window*>& TopLevels() { return Reg().topLevels; }

UiBackend& Backend() { return SelectedUiBackend(); }

RECT ClientRectInWindow(const Window& w) {
  int fx = FrameWidth(w), fy = FrameHeight(w), caption = CaptionHeight(w);
  long width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  RECT c{fx, fy + caption, std::max<long>(fx, width - fx),
         std::max<long>(fy + caption, height - fy)};
  return c;
}

POINT ClientOriginOnScreen(const Window& w) {
  RECT s = ScreenRect(w);
  RECT c = ClientRectInWindow(w);
  return POINT{s.left + c.left, s.top + c.top};
}

RECT ScreenRect(const Window& w) {
  if (!w.parent) return w.rect;
  POINT origin = ClientOriginOnScreen(*w.parent);
  return RECT{w.rect.left + origin.x, w.rect.top + origin.y, w.rect.right + origin.x,
              w.rect.bottom + origin.y};
}

bool IsDescendant(const Window* ancestor, const Window* w) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

Window* RootOf(Window* w) {
  while (w && w->parent) w = w->parent;
  return w;
}

bool Visible(const Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

}  // namespace internal
using namespace internal;

bool WindowTreeIsConsistent(std::string* why) {
  std::lock_guard guard(Lock());
  auto fail = [why](const std::string& rule) {
    if (why) *why = rule;
    return false;
  };
  std::map<const Window*, int> seen;
  for (Window* w : Reg().topLevels) ++seen[w];
  for (const auto& [key, owned] : Reg().windows)
    for (Window* c : owned->children) ++seen[c];
  for (const auto& [key, owned] : Reg().windows) {
    const Window* w = owned.get();
    if (seen[w] != 1) return fail("a window stands in " + std::to_string(seen[w]) + " lists");
    if (w->parent && Find(w->parent->handle) != w->parent) return fail("a parent is not registered");
    if (w->parent && w->owner) return fail("a child window has an owner");
    if (w->owner && (Find(w->owner->handle) != w->owner || w->owner->parent || w->owner == w))
      return fail("an owner is not a registered top-level window");
    if (w->parent &&
        std::find(w->parent->children.begin(), w->parent->children.end(), w) ==
            w->parent->children.end())
      return fail("a child is missing from its parent's list");
  }
  if (seen.size() != Reg().windows.size()) return fail("a list holds an unregistered window");
  const auto& list = Reg().topLevels;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i]->parent) return fail("a child stands in the top-level list");
    if (i > 0 && TopmostStyle(list[i]) && !TopmostStyle(list[i - 1]))
      return fail("a topmost window stands behind a window that is not");
    const Window* owner = list[i]->owner;
    if (owner && TopmostStyle(owner) == TopmostStyle(list[i]) &&
        std::find(list.begin(), list.begin() + long(i), owner) != list.begin() + long(i))
      return fail("an owned window stands behind its owner");
  }
  return true;
}

}  // namespace platform
