// Windows and messages.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/last_error.h"
#include "platform/resources.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

constexpr unsigned long ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr unsigned long ERROR_INVALID_PARAMETER = 87;
// Handles are serial numbers, never reused, so a stale handle stays stale.
constexpr std::uintptr_t kFirstHandle = 0x10010;
constexpr std::uintptr_t kHandleStep = 4;
const WindowHandle kDesktop = reinterpret_cast<WindowHandle>(std::uintptr_t(0x10000));

struct Registry {
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<Window*> topLevels;
  std::map<std::string, WNDPROC> classes;  // lower-case names
  std::map<unsigned long, ThreadState*> threads;
  std::uintptr_t nextHandle = kFirstHandle;
  POINT cursor;
};

Registry& Reg() {
  static Registry* registry = new Registry;  // outlives every thread's exit
  return *registry;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

unsigned long ThreadIdOfCaller() {
  return static_cast<unsigned long>(std::hash<std::thread::id>{}(std::this_thread::get_id()) &
                                    0x7FFFFFFF);
}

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

void EnsureBuiltInClasses() {
  auto& classes = Reg().classes;
  if (!classes.empty()) return;
  classes[Lower(kButtonClass)] = ButtonProcedure;
  classes[Lower(kScrollBarClass)] = ScrollBarProcedure;
  classes[Lower(kStaticClass)] = StaticProcedure;
  classes[Lower(kToolTipClass)] = ToolTipProcedure;
  classes[Lower(kDialogClass)] = DialogClassProcedure;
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

bool TopmostStyle(const Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Puts a top-level window in front of its band (topmost or not) and its
// owned windows in front of it, so owned windows never hide behind owners.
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

bool EnabledChain(const Window* w) {
  for (; w; w = w->parent)
    if (w->style & WS_DISABLED) return false;
  return true;
}

void ActivateWindow(ThreadState& thread, Window* w, int how);

// The window that takes over activation when `leaving` goes away: its owner
// when that can be active, else the topmost other window of the thread.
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

void NotifyPlaced(Window* w) {
  if (w->createdNative) Backend().PlaceNativeWindow(w->handle);
}

void Invalidate(Window* w) {
  w->needsPaint = true;
  RECT client;
  GetClientRect(w->handle, &client);
  w->updateRect = client;
}

void SendSizeAndMove(Window* w, bool moved, bool sized) {
  if (moved) {
    RECT r = w->rect;
    RECT c = ClientRectInWindow(*w);
    SendSimple(w, WM_MOVE, 0, MAKELPARAM(r.left + c.left, r.top + c.top));
  }
  if (sized) {
    RECT c;
    GetClientRect(w->handle, &c);
    WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
    SendSimple(w, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
  }
}

bool InRange(unsigned message, unsigned lo, unsigned hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

bool MatchesWindow(const MSG& m, Window* filter) {
  if (!filter) return true;
  Window* target = Find(m.hwnd);
  return target && IsDescendant(filter, target);
}

bool IsKeyStroke(unsigned m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// Turns a pointer message into its non-client form when the pointer is not
// over the client area.
LRESULT HitTestPointer(MSG* m) {
  Window* w = Find(m->hwnd);
  if (!w) return HTNOWHERE;
  POINT screen = m->pt;
  LRESULT hit = SendMessageA(m->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  if (hit == HTCLIENT || m->message == WM_MOUSEWHEEL) return hit;
  if (m->message == WM_MOUSEMOVE)
    m->message = WM_NCMOUSEMOVE;
  else if (m->message == WM_LBUTTONDOWN)
    m->message = WM_NCLBUTTONDOWN;
  else if (m->message == WM_LBUTTONUP)
    m->message = WM_NCLBUTTONUP;
  else
    return hit;
  m->wParam = WPARAM(hit);
  m->lParam = MAKELPARAM(screen.x, screen.y);
  return hit;
}

void ActivateOnClick(ThreadState& thread, const MSG& m) {
  if (m.message != WM_LBUTTONDOWN && m.message != WM_RBUTTONDOWN && m.message != WM_NCLBUTTONDOWN)
    return;
  Window* w = Find(m.hwnd);
  if (!w) return;
  Window* root = RootOf(w);
  if (root == thread.active || (root->style & WS_DISABLED) || (root->exStyle & WS_EX_NOACTIVATE))
    return;
  SendSimple(w, WM_MOUSEACTIVATE, WPARAM(root->handle), MAKELPARAM(HTCLIENT, m.message));
  if (Alive(root)) ActivateWindow(thread, root, WA_CLICKACTIVE);
}

// One fetch attempt: posted and input messages, then quit, paint, timers.
bool FetchMessage(MSG* out, WindowHandle filterHandle, unsigned lo, unsigned hi, bool remove) {
  ThreadState& thread = CurrentThread();
  Window* filter = nullptr;
  if (filterHandle) {
    filter = Find(filterHandle);
    if (!filter) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
  }
  for (;;) {
    QueuedMessage found;
    bool have = false;
    {
      std::lock_guard guard(Lock());
      for (auto it = thread.queue.begin(); it != thread.queue.end(); ++it) {
        if (!InRange(it->msg.message, lo, hi) || !MatchesWindow(it->msg, filter)) continue;
        found = *it;
        have = true;
        if (remove) thread.queue.erase(it);
        break;
      }
    }
    if (!have) break;
    MSG m = found.msg;
    if (remove) {
      if (found.pointerInput && !(thread.capture && thread.capture->handle == m.hwnd)) {
        LRESULT hit = HitTestPointer(&m);
        SendMessageA(m.hwnd, WM_SETCURSOR, WPARAM(m.hwnd),
                     MAKELPARAM(long(hit), long(found.msg.message)));
      }
      if (IsKeyStroke(m.message) && m.wParam < 256)
        thread.keyState[m.wParam] =
            (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) ? 0x80 : 0;
      thread.lastMessage = m;
      ActivateOnClick(thread, m);
      if (IsKeyStroke(m.message) && RunHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam) != 0)
        continue;  // swallowed by a keyboard hook
      RunHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
    }
    *out = m;
    return true;
  }
  if (thread.quitPosted && InRange(WM_QUIT, lo, hi) && !filter) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = WPARAM(thread.quitCode);
    if (remove) thread.quitPosted = false;
    return true;
  }
  if (InRange(WM_PAINT, lo, hi)) {
    for (auto& [id, w] : Reg().windows) {
      if (w->thread != &thread || !w->needsPaint || !Visible(w.get()) || w->destroying) continue;
      if (filter && !IsDescendant(filter, w.get())) continue;
      *out = MSG{};
      out->hwnd = w->handle;
      out->message = WM_PAINT;
      return true;
    }
  }
  if (InRange(WM_TIMER, lo, hi) && TakeDueTimer(thread, filter, out, remove)) {
    if (remove) {
      out->pt = Reg().cursor;
      thread.lastMessage = *out;
      RunHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(out));
    }
    return true;
  }
  return false;
}

void PostTo(ThreadState* thread, const MSG& m, bool pointerInput) {
  QueuedMessage q;
  q.msg = m;
  q.pointerInput = pointerInput;
  thread->queue.push_back(q);
}

unsigned char TranslateKey(unsigned vk, bool shift, bool control) {
  if (vk >= 'A' && vk <= 'Z') {
    if (control) return static_cast<unsigned char>(vk - 'A' + 1);
    return static_cast<unsigned char>(shift ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') return static_cast<unsigned char>(vk);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 27;
    case VK_BACK:
      return 8;
    default:
      return 0;
  }
}

LRESULT HitTest(Window* w, POINT screen) {
  RECT wr = ScreenRect(*w);
  if (!PtInRect(wr, screen)) return HTNOWHERE;
  RECT c = ClientRectInWindow(*w);
  POINT local{screen.x - wr.left, screen.y - wr.top};
  if (PtInRect(c, local)) return HTCLIENT;
  int caption = CaptionHeight(*w);
  int fy = FrameHeight(*w);
  if (caption && local.y >= fy && local.y < fy + caption) {
    // The close box is the caption's rightmost square.
    if ((w->style & WS_SYSMENU) && local.x >= (wr.right - wr.left) - FrameWidth(*w) - caption)
      return HTCLOSE;
    return HTCAPTION;
  }
  return HTBORDER;
}

Window* ChildFromPoint(Window* w, POINT screen) {
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (PtInRect(ScreenRect(*c), screen)) return ChildFromPoint(c, screen);
  }
  return w;
}

void CollectDescendants(Window* w, std::vector<WindowHandle>* out) {
  for (Window* c : w->children) {
    out->push_back(c->handle);
    CollectDescendants(c, out);
  }
}

}  // namespace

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

bool RegisterClassA(const WNDCLASSA& windowClass) {
  if (!windowClass.lpszClassName || !windowClass.lpfnWndProc) {
    SetLastError(internal::ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard guard(Lock());
  EnsureBuiltInClasses();
  auto [it, inserted] =
      Reg().classes.emplace(Lower(windowClass.lpszClassName), windowClass.lpfnWndProc);
  if (!inserted) SetLastError(1410);  // class already exists
  return inserted;
}

bool UnregisterClassA(const char* className) {
  std::lock_guard guard(Lock());
  return className && Reg().classes.erase(Lower(className)) > 0;
}

WindowHandle CreateWindowExA(unsigned long exStyle, const char* className, const char* text,
                             unsigned long style, int x, int y, int width, int height,
                             WindowHandle parentHandle, int id, void* createParam) {
  WNDPROC procedure = nullptr;
  {
    std::lock_guard guard(Lock());
    EnsureBuiltInClasses();
    auto it = Reg().classes.find(Lower(className ? className : ""));
    if (it != Reg().classes.end()) procedure = it->second;
  }
  if (!procedure) {
    SetLastError(internal::ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window* parent = parentHandle ? Find(parentHandle) : nullptr;
  if ((parentHandle && !parent) || ((style & WS_CHILD) && !parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  ThreadState& thread = CurrentThread();
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->className = className;
  w->procedure = procedure;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->id = id;
  w->thread = &thread;
  w->threadId = thread.id;
  w->isDialog = Lower(className) == Lower(kDialogClass);
  {
    std::lock_guard guard(Lock());
    std::uintptr_t value = Reg().nextHandle;
    Reg().nextHandle += kHandleStep;
    w->handle = reinterpret_cast<WindowHandle>(value);
    Reg().windows[value] = std::move(owned);
    if (style & WS_CHILD) {
      w->parent = parent;
      parent->children.push_back(w);  // bottom of the z-order: creation order is tab order
    } else {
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
  auto fail = [&]() -> WindowHandle {
    if (Find(w->handle)) DestroyWindow(w->handle);
    SetLastError(internal::ERROR_INVALID_PARAMETER);
    return nullptr;
  };
  if (RunHooks(WH_CBT, HCBT_CREATEWND, WPARAM(w->handle), reinterpret_cast<LPARAM>(&create)))
    return fail();
  WindowHandle handle = w->handle;
  if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) || !Find(handle))
    return fail();
  if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1 || !Find(handle))
    return fail();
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
  if (w->destroying) return true;
  if (RunHooks(WH_CBT, HCBT_DESTROYWND, WPARAM(handle), 0)) return false;
  ThreadState& thread = CurrentThread();
  w->destroying = true;
  // Owned windows go first.
  for (;;) {
    Window* ownedWindow = nullptr;
    for (Window* other : Reg().topLevels)
      if (other->owner == w && !other->destroying) {
        ownedWindow = other;
        break;
      }
    if (!ownedWindow) break;
    DestroyWindow(ownedWindow->handle);
  }
  std::vector<WindowHandle> subtree{handle};
  CollectDescendants(w, &subtree);
  for (WindowHandle h : subtree)
    if (Window* d = Find(h)) d->destroying = true;
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    if (w->createdNative) Backend().ShowNativeWindow(handle, false);
  }
  if (thread.active == w) ActivateWindow(thread, NextToActivate(thread, w), WA_ACTIVE);
  KillFocusIfInside(thread, w);
  if (thread.capture && IsDescendant(w, thread.capture)) ReleaseCapture();
  for (WindowHandle h : subtree)
    if (Find(h)) SendMessageA(h, WM_DESTROY, 0, 0);
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Window* d = Find(*it);
    if (!d) continue;
    KillTimersOf(d);
    SendMessageA(*it, WM_NCDESTROY, 0, 0);
  }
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

WindowHandle GetActiveWindow() {
  Window* w = CurrentThread().active;
  return Alive(w) ? w->handle : nullptr;
}

WindowHandle GetLastActivePopup(WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  Window* popup = w->lastActivePopup;
  return Alive(popup) ? popup->handle : handle;
}

bool IsWindow(WindowHandle handle) { return handle == kDesktop || Find(handle) != nullptr; }

bool IsWindowVisible(WindowHandle handle) {
  Window* w = Find(handle);
  return w && Visible(w);
}

WindowHandle GetParent(WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  if ((w->style & WS_POPUP) && w->owner) return w->owner->handle;
  return nullptr;
}

bool IsWindowEnabled(WindowHandle handle) {
  Window* w = Find(handle);
  return w && !(w->style & WS_DISABLED);
}

bool IsChild(WindowHandle parent, WindowHandle handle) {
  Window* p = Find(parent);
  Window* w = Find(handle);
  return p && w && w != p && IsDescendant(p, w);
}

bool IsIconic(WindowHandle handle) {
  Window* w = Find(handle);
  return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(WindowHandle handle) {
  Window* w = Find(handle);
  return w && (w->style & WS_MAXIMIZE);
}

WindowHandle GetWindow(WindowHandle handle, unsigned relation) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (relation == GW_OWNER) return w->owner ? w->owner->handle : nullptr;
  auto& list = SiblingsOf(w);
  auto it = std::find(list.begin(), list.end(), w);
  switch (relation) {
    case GW_HWNDFIRST:
      return list.front()->handle;
    case GW_HWNDLAST:
      return list.back()->handle;
    case GW_HWNDNEXT:
      return (it + 1) == list.end() ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
      return it == list.begin() ? nullptr : (*(it - 1))->handle;
    default:
      return nullptr;
  }
}

WindowHandle GetAncestor(WindowHandle handle, unsigned kind) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  switch (kind) {
    case GA_PARENT:
      return w->parent ? w->parent->handle : kDesktop;
    case GA_ROOT:
      return RootOf(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = RootOf(w);
      while (r->owner) r = RootOf(r->owner);
      return r->handle;
    }
    default:
      return nullptr;
  }
}

WindowHandle GetDesktopWindow() { return kDesktop; }

int GetClassNameA(WindowHandle handle, char* buffer, int size) {
  Window* w = Find(handle);
  if (!w || !buffer || size <= 0) return 0;
  int n = std::min<int>(size - 1, int(w->className.size()));
  std::memcpy(buffer, w->className.data(), std::size_t(n));
  buffer[n] = '\0';
  return n;
}

int GetDlgCtrlID(WindowHandle handle) {
  Window* w = Find(handle);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

WindowHandle GetDlgItem(WindowHandle dialog, int id) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  for (Window* c : d->children)
    if (c->id == id) return c->handle;
  return nullptr;
}

unsigned long GetWindowThreadProcessId(WindowHandle handle, unsigned long* processId) {
  Window* w = Find(handle);
  if (!w) return 0;
  if (processId) *processId = static_cast<unsigned long>(::getpid());
  return w->threadId;
}

LPARAM GetWindowLongPtrA(WindowHandle handle, int index) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE:
      return LPARAM(w->style);
    case GWL_EXSTYLE:
      return LPARAM(w->exStyle);
    case GWLP_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LPARAM>(w->procedure);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LPARAM>(w->parent  ? w->parent->handle
                                      : w->owner ? w->owner->handle
                                                 : nullptr);
    default:
      break;
  }
  if (w->isDialog) {
    if (index == DWLP_MSGRESULT) return w->dialogResult;
    if (index == DWLP_DLGPROC) return reinterpret_cast<LPARAM>(w->dialogProcedure);
    if (index == DWLP_USER) return w->dialogUser;
  }
  SetLastError(internal::ERROR_INVALID_PARAMETER);
  return 0;
}

LPARAM SetWindowLongPtrA(WindowHandle handle, int index, LPARAM value) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LPARAM old = GetWindowLongPtrA(handle, index);
  switch (index) {
    case GWL_STYLE:
      w->style = (w->style & WS_VISIBLE) | ((unsigned long)(value) & ~WS_VISIBLE);
      return old;
    case GWL_EXSTYLE:
      w->exStyle = (unsigned long)(value);
      return old;
    case GWLP_ID:
      w->id = int(value);
      return old;
    case GWLP_USERDATA:
      w->userData = value;
      return old;
    case GWLP_WNDPROC:
      if (value) w->procedure = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HWNDPARENT:
      if (!w->parent) {
        Window* owner = Find(reinterpret_cast<WindowHandle>(value));
        w->owner = owner ? RootOf(owner) : nullptr;
      }
      return old;
    default:
      break;
  }
  if (w->isDialog) {
    if (index == DWLP_MSGRESULT)
      w->dialogResult = value;
    else if (index == DWLP_DLGPROC)
      w->dialogProcedure = reinterpret_cast<DLGPROC>(value);
    else if (index == DWLP_USER)
      w->dialogUser = value;
    return old;
  }
  SetLastError(internal::ERROR_INVALID_PARAMETER);
  return 0;
}

LRESULT CallWindowProcA(WNDPROC procedure, WindowHandle handle, unsigned message, WPARAM wParam,
                        LPARAM lParam) {
  return procedure ? procedure(handle, message, wParam, lParam) : 0;
}

bool SetWindowTextA(WindowHandle handle, const char* text) {
  if (!Find(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowTextA(WindowHandle handle, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!Find(handle)) return 0;
  return int(SendMessageA(handle, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(WindowHandle handle) {
  return Find(handle) ? int(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

std::string GetWindowTextString(WindowHandle handle) {
  int length = GetWindowTextLengthA(handle);
  if (length <= 0) return {};
  std::string text(std::size_t(length) + 1, '\0');
  int n = GetWindowTextA(handle, text.data(), length + 1);
  text.resize(std::size_t(std::max(0, n)));
  return text;
}

bool GetWindowRect(WindowHandle handle, RECT* rect) {
  if (!rect) return false;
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
  if (!(flags & SWP_NOMOVE)) {
    next.right = x + (old.right - old.left);
    next.bottom = y + (old.bottom - old.top);
    next.left = x;
    next.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    long cx = std::max(0, width), cy = std::max(0, height);
    if (!w->parent && (w->style & WS_THICKFRAME)) {
      // A resizable frame keeps the minimum tracking size its window asks for.
      MINMAXINFO info;
      info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 24,
                                  GetSystemMetrics(SM_CYVIRTUALSCREEN) + 24};
      SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      if (!Find(handle)) return false;
      cx = std::clamp<long>(cx, info.ptMinTrackSize.x,
                            std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
      cy = std::clamp<long>(cy, info.ptMinTrackSize.y,
                            std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
    }
    next.right = next.left + cx;
    next.bottom = next.top + cy;
  }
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
    SendMessageA(handle, WM_SHOWWINDOW, 1, 0);
    if (!Find(handle)) return false;
    w->style |= WS_VISIBLE;
    Invalidate(w);
    for (Window* c : w->children)
      if (c->style & WS_VISIBLE) Invalidate(c);
  }
  bool sizeChanged = false;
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
  if (wasDisabled == !enable) return wasDisabled;
  ThreadState& thread = CurrentThread();
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    KillFocusIfInside(thread, w);
    if (thread.capture == w) ReleaseCapture();
  }
  SendMessageA(handle, WM_ENABLE, enable ? 1 : 0, 0);
  if (Window* still = Find(handle)) Invalidate(still);
  return wasDisabled;
}

bool PtInRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (IsRectEmpty(r)) r = RECT{};
  if (out) *out = r;
  return !IsRectEmpty(r);
}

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
  if (!EnabledChain(w) || w->destroying) return nullptr;
  Window* root = RootOf(w);
  if (thread.active != root) {
    ActivateWindow(thread, root, WA_ACTIVE);
    w = Find(handle);
    if (!w || w->destroying) return nullptr;
    old = Alive(thread.focus) ? thread.focus : nullptr;
  }
  if (old == w) return previous;
  WindowHandle lost = old ? old->handle : nullptr;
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
  w = RootOf(w);
  if (w->style & WS_DISABLED) return nullptr;
  ActivateWindow(thread, w, WA_ACTIVE);
  return previous;
}

bool SetForegroundWindow(WindowHandle handle) { return SetActiveWindow(handle) || Find(handle); }

WindowHandle GetForegroundWindow() { return GetActiveWindow(); }

WindowHandle SetCapture(WindowHandle handle) {
  ThreadState& thread = CurrentThread();
  Window* old = Alive(thread.capture) ? thread.capture : nullptr;
  Window* w = Find(handle);
  if (!w) return nullptr;
  thread.capture = w;
  if (old && old != w) SendSimple(old, WM_CAPTURECHANGED, 0, LPARAM(handle));
  return old ? old->handle : nullptr;
}

bool ReleaseCapture() {
  ThreadState& thread = CurrentThread();
  Window* old = thread.capture;
  thread.capture = nullptr;
  if (Alive(old)) SendSimple(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

WindowHandle GetCapture() {
  Window* w = CurrentThread().capture;
  return Alive(w) ? w->handle : nullptr;
}

WindowHandle WindowFromPoint(POINT point) {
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

LRESULT SendMessageA(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->procedure(handle, message, wParam, lParam);
}

bool SendMessageTimeoutA(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam,
                         unsigned, unsigned, LRESULT* result) {
  // Every window answers on the sender's thread, so none can hang the send.
  if (!Find(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  LRESULT r = SendMessageA(handle, message, wParam, lParam);
  if (result) *result = r;
  return true;
}

bool PostMessageA(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard guard(Lock());
  MSG m;
  m.hwnd = handle;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.pt = Reg().cursor;
  if (!handle) {
    PostTo(&CurrentThread(), m, false);
    return true;
  }
  Window* w = Find(handle);
  if (!w || w->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  PostTo(w->thread, m, false);
  return true;
}

bool PostThreadMessageA(unsigned long threadId, unsigned message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard guard(Lock());
  auto it = Reg().threads.find(threadId);
  if (it == Reg().threads.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  MSG m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.pt = Reg().cursor;
  PostTo(it->second, m, false);
  return true;
}

void PostQuitMessage(int exitCode) {
  ThreadState& thread = CurrentThread();
  thread.quitPosted = true;
  thread.quitCode = exitCode;
}

int GetMessageA(MSG* msg, WindowHandle window, unsigned filterMin, unsigned filterMax) {
  if (!msg) return -1;
  if (window && !Find(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (FetchMessage(msg, window, filterMin, filterMax, true)) return msg->message != WM_QUIT;
    Backend().WaitForInput(WaitKind::Messages, NextTimerDue(CurrentThread(), Find(window)));
  }
}

bool PeekMessageA(MSG* msg, WindowHandle window, unsigned filterMin, unsigned filterMax,
                  unsigned removeFlags) {
  MSG scratch;
  return FetchMessage(msg ? msg : &scratch, window, filterMin, filterMax,
                      (removeFlags & PM_REMOVE) != 0);
}

bool WaitMessage() {
  MSG m;
  while (!FetchMessage(&m, nullptr, 0, 0, false))
    Backend().WaitForInput(WaitKind::Messages, NextTimerDue(CurrentThread(), nullptr));
  return true;
}

bool TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  bool shift = GetKeyState(int(VK_SHIFT)) < 0;
  bool control = GetKeyState(int(VK_CONTROL)) < 0;
  unsigned char c = TranslateKey(unsigned(msg->wParam), shift, control);
  if (!c) return false;
  QueuedMessage q;
  q.msg = *msg;
  q.msg.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  q.msg.wParam = c;
  std::lock_guard guard(Lock());
  CurrentThread().queue.push_front(q);  // the character comes next
  return true;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that a live timer carries is ever called.
    Window* w = msg->hwnd ? Find(msg->hwnd) : nullptr;
    if (msg->hwnd && !w) return 0;
    for (const Timer& t : CurrentThread().timers)
      if (t.window == w && t.id == msg->wParam &&
          reinterpret_cast<LPARAM>(t.procedure) == msg->lParam) {
        t.procedure(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
      }
    return 0;
  }
  if (!msg->hwnd) return 0;
  Window* w = Find(msg->hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT r = w->procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that ignores WM_PAINT must not make it come back forever.
    if (Window* still = Find(msg->hwnd)) still->needsPaint = false;
  }
  return r;
}

unsigned long GetMessagePos() {
  const POINT& p = CurrentThread().lastMessage.pt;
  return (unsigned long)(MAKELPARAM(p.x, p.y));
}

long GetMessageTime() { return long(CurrentThread().lastMessage.time); }

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  return (CurrentThread().keyState[virtualKey] & 0x80) ? short(-32768) : short(0);
}

LRESULT DefWindowProcA(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(handle);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create && create->lpszName) w->text = create->lpszName;
      return 1;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      NotifyPlaced(w);
      return 1;
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      std::size_t n = std::min<std::size_t>(wParam - 1, w->text.size());
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(handle, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(handle, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(handle, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
        SendMessageA(RootOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST:
      return HitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
      if (wParam == WPARAM(HTCLOSE) && (RootOf(w)->style & WS_SYSMENU))
        SendMessageA(RootOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != unsigned(WA_INACTIVE) && !HIWORD(wParam)) {
        ThreadState& thread = CurrentThread();
        if (!thread.focus || !IsDescendant(w, thread.focus)) SetFocus(handle);
      }
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_SETCURSOR:
      // The parent decides first; otherwise the client area shows the arrow.
      if (w->parent && SendMessageA(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return 1;
      if (LOWORD(WPARAM(lParam)) == unsigned(HTCLIENT)) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) Invalidate(w);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_MOUSEWHEEL:
      if (w->parent) return SendMessageA(w->parent->handle, message, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return 0;
  }
}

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
  Reg().cursor = point;
  Window* target = Alive(thread.capture) ? thread.capture : Find(WindowFromPoint(point));
  if (!target) return;
  if (!Alive(thread.capture) && (RootOf(target)->style & WS_DISABLED)) return;
  POINT client = point;
  ScreenToClient(target->handle, &client);
  MSG m;
  m.hwnd = target->handle;
  m.message = message;
  m.wParam = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
  m.lParam = MAKELPARAM(client.x, client.y);
  m.pt = point;
  m.time = (unsigned long)(Backend().Now());
  std::lock_guard guard(Lock());
  PostTo(target->thread, m, true);
}

void InjectWheel(POINT point, int delta) {
  ThreadState& thread = CurrentThread();
  Reg().cursor = point;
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
