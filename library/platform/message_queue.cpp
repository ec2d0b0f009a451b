// Sending and posting messages, the thread's message queue, translating and dispatching.
#include "platform/last_error.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

// A range of 0..0 means no filter; otherwise both ends are inclusive, and lo above hi matches
// nothing.
bool InRange(unsigned message, unsigned lo, unsigned hi) {
  if (lo == 0 && hi == 0) return true;
  return message >= lo && message <= hi;
}

// With a filter, a message whose hwnd is null or no longer exists never matches.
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
  // For an unknown window the message is left unchanged and HTNOWHERE is returned.
  if (!w) return HTNOWHERE;
  POINT screen = m->pt;
  LRESULT hit = SendMessageA(m->hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  // The wheel keeps its message whatever the hit. Pointer messages without a non-client form, such
  // as right-button ones, keep theirs but still report the hit.
  if (hit == HTCLIENT || m->message == WM_MOUSEWHEEL) return hit;
  if (m->message == WM_MOUSEMOVE)
    m->message = WM_NCMOUSEMOVE;
  else if (m->message == WM_LBUTTONDOWN)
    m->message = WM_NCLBUTTONDOWN;
  else if (m->message == WM_LBUTTONUP)
    m->message = WM_NCLBUTTONUP;
  else
    return hit;
  // The non-client form carries the hit code in wParam and screen coordinates in lParam, in place
  // of client coordinates.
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
  // WM_MOUSEACTIVATE goes to the clicked window and its result is not used. The root is activated
  // afterwards only if it still exists, since that procedure may destroy it.
  SendSimple(w, WM_MOUSEACTIVATE, WPARAM(root->handle), MAKELPARAM(HTCLIENT, m.message));
  if (Alive(root)) ActivateWindow(thread, root, WA_CLICKACTIVE);
}

// One fetch attempt: posted and input messages, then quit, paint, timers.
bool FetchMessage(MSG* out, WindowHandle filterHandle, unsigned lo, unsigned hi, bool remove) {
  // Search order: queued messages first, then WM_QUIT, WM_PAINT and due timers. Quit, paint and
  // timers are made up on the spot rather than queued, so they surface only when no queued message
  // matches.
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
      // The lock covers only the scan. Hit tests, hooks and sends run after it is released because
      // they may post.
      std::lock_guard guard(Lock());
      for (auto it = thread.queue.begin(); it != thread.queue.end(); ++it) {
        if (!InRange(it->msg.message, lo, hi) || !MatchesWindow(it->msg, filter)) continue;
        found = *it;
        have = true;
        // The iterator is invalid after erase, so the loop must break immediately.
        if (remove) thread.queue.erase(it);
        break;
      }
    }
    if (!have) break;
    MSG m = found.msg;
    if (remove) {
      // A window holding capture receives pointer input in client form without a hit test.
      // WM_SETCURSOR gets the original message even when m has become its non-client form.
      if (found.pointerInput && !(thread.capture && thread.capture->handle == m.hwnd)) {
        LRESULT hit = HitTestPointer(&m);
        SendMessageA(m.hwnd, WM_SETCURSOR, WPARAM(m.hwnd),
                     MAKELPARAM(long(hit), long(found.msg.message)));
      }
      // Key state changes when a keystroke is removed, so GetKeyState reflects the keys up to the
      // last message retrieved.
      if (IsKeyStroke(m.message) && m.wParam < 256)
        thread.keyState[m.wParam] =
            (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) ? 0x80 : 0;
      thread.lastMessage = m;
      ActivateOnClick(thread, m);
      // A swallowed keystroke is lost, though its key state is already recorded, and the loop
      // fetches the next message.
      if (IsKeyStroke(m.message) && RunHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam) != 0)
        continue;  // swallowed by a keyboard hook
      // Get-message hooks receive a pointer to m and may change it before it is returned.
      RunHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
    }
    *out = m;
    return true;
  }
  // Quit is reported only without a window filter, and removing it clears the flag.
  if (thread.quitPosted && InRange(WM_QUIT, lo, hi) && !filter) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = WPARAM(thread.quitCode);
    if (remove) thread.quitPosted = false;
    return true;
  }
  if (InRange(WM_PAINT, lo, hi)) {
    // Returns the first window in registry order that needs painting. The flag is cleared only by
    // DispatchMessageA, so the same WM_PAINT keeps returning until one is dispatched.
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

// Examples: 'A' with control gives 1, with shift 'A', otherwise 'a'. Digits ignore shift. Keys
// outside the cases give 0, meaning no character.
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

}  // namespace
}  // namespace internal

using namespace internal;

LRESULT SendMessageA(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The procedure is called directly on the calling thread, even for a window of another thread,
  // without passing through any queue.
  return w->procedure(handle, message, wParam, lParam);
}

// The flags and timeout arguments are ignored.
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
  // The lock is held across the lookup and the post. A null handle posts a message to the calling
  // thread, and a window being destroyed is refused.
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
  // Only a flag is set, so quit arrives after the queue runs dry, and a second call overwrites the
  // code.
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
    // Returns 0 for WM_QUIT, nonzero otherwise, and -1 for a null pointer or an unknown filter
    // window.
    if (FetchMessage(msg, window, filterMin, filterMax, true)) return msg->message != WM_QUIT;
    // The wait ends no later than the next timer of the filter window. The window is looked up
    // again each turn, and if it has gone the null filter makes any timer count.
    Backend().WaitForInput(WaitKind::Messages, NextTimerDue(CurrentThread(), Find(window)));
  }
}

bool PeekMessageA(MSG* msg, WindowHandle window, unsigned filterMin, unsigned filterMax,
                  unsigned removeFlags) {
  // The scratch message lets a caller test for a message without receiving it.
  MSG scratch;
  return FetchMessage(msg ? msg : &scratch, window, filterMin, filterMax,
                      (removeFlags & PM_REMOVE) != 0);
}

bool WaitMessage() {
  MSG m;
  // Peeks without removing, so the message found stays queued for the next fetch.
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
  // Pushing at the front puts the character ahead of everything already queued, including earlier
  // posts.
  CurrentThread().queue.push_front(q);  // the character comes next
  return true;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // A timer message with a procedure calls it only if a live timer of that window and id carries
  // the same procedure. Otherwise the message does nothing, and the window procedure never sees
  // it.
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
  // Only the down bit is kept, reported as the sign bit; a negative result means pressed.
  return (CurrentThread().keyState[virtualKey] & 0x80) ? short(-32768) : short(0);
}

}  // namespace platform
