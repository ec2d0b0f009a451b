// Thread hooks, timers and the clock.
#include "platform/hooks_timers.h"

#include <algorithm>

#include "platform/last_error.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

// Each SetWindowsHookExA call takes the current value as the new hook's handle and then steps it
// by 4, so hooks installed one after another get distinct handles.
std::uintptr_t nextHookValue = 0x20010;

// The hook being run on this thread, so CallNextHookEx knows where it is.
thread_local std::vector<Hook>* runningChain = nullptr;

LRESULT CallFrom(std::vector<Hook> chain, std::size_t from, int code, WPARAM wParam, LPARAM lParam);

// A hook chain is snapshotted for each event, so a hook that removes itself
// (or another) while running does not disturb the walk.
LRESULT CallFrom(std::vector<Hook> chain, std::size_t from, int code, WPARAM wParam,
                 LPARAM lParam) {
  // Walking past the last hook ends the chain with 0. This is what CallNextHookEx returns to the
  // last hook when it passes the event on.
  if (from >= chain.size()) return 0;
  // The previous pointer is saved and restored so hooks can nest. An event raised inside a hook
  // runs its own chain, and afterwards the outer hook's CallNextHookEx again finds the outer
  // snapshot. The pointer refers to this local copy, so it is valid only while the procedure runs.
  std::vector<Hook>* saved = runningChain;
  runningChain = &chain;
  LRESULT r = chain[from].procedure(code, wParam, lParam);
  runningChain = saved;
  return r;
}

// Copies the calling thread's hooks of one kind in stored order, which is newest first because
// SetWindowsHookExA inserts at the front. This copy is the snapshot that CallFrom walks.
std::vector<Hook> ChainOf(int kind) {
  std::vector<Hook> chain;
  for (const Hook& h : CurrentThread().hooks)
    if (h.kind == kind) chain.push_back(h);
  return chain;
}

}  // namespace

// Only the newest hook is called here. Older hooks run only if each one passes the event on
// through CallNextHookEx. With no hook of the kind installed the result is 0.
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam) {
  std::vector<Hook> chain = ChainOf(kind);
  if (chain.empty()) return 0;
  return CallFrom(std::move(chain), 0, code, wParam, lParam);
}

bool HasHooks(int kind) { return !ChainOf(kind).empty(); }

// Among timers whose due time has come, takes the earliest. For example, at now 100, timers due at
// 90 and 95 yield the one due at 90. With a filter, windowless timers never qualify. When not
// removing, the due time is left alone, so the same WM_TIMER is found again.
bool TakeDueTimer(ThreadState& thread, Window* filter, MSG* msg, bool remove) {
  std::uint64_t now = Backend().Now();
  Timer* due = nullptr;
  for (Timer& t : thread.timers) {
    if (t.due > now) continue;
    if (filter && !(t.window && IsDescendant(filter, t.window))) continue;
    if (!due || t.due < due->due) due = &t;
  }
  if (!due) return false;
  *msg = MSG{};
  msg->hwnd = due->window ? due->window->handle : nullptr;
  msg->message = WM_TIMER;
  msg->wParam = due->id;
  // The procedure pointer rides in lParam so that DispatchMessageA can match it against a live
  // timer; it is null for a timer without one.
  msg->lParam = reinterpret_cast<LPARAM>(due->procedure);
  msg->time = (unsigned long)(now);
  // Missed periods do not pile up: the next one is a full period away.
  if (remove) due->due = now + std::max(1u, due->elapse);
  return true;
}

// Returns kNoDeadline when no timer matches. Unlike TakeDueTimer, this also reports due times that
// have already passed, so a waiter given one returns at once.
std::uint64_t NextTimerDue(const ThreadState& thread, Window* filter) {
  std::uint64_t next = kNoDeadline;
  for (const Timer& t : thread.timers)
    if (!filter || (t.window && IsDescendant(filter, t.window))) next = std::min(next, t.due);
  return next;
}

void KillTimersOf(Window* w) {
  // Removes every timer of w on the window's own thread. Windowless timers are never touched.
  auto& timers = w->thread->timers;
  timers.erase(
      std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == w; }),
      timers.end());
}

}  // namespace internal

using namespace internal;

// The module argument is ignored. A null procedure, a kind outside the five listed, or another
// thread's id fails with 87, the code kernel_objects.h names ERROR_INVALID_PARAMETER.
HHOOK SetWindowsHookExA(int kind, HOOKPROC procedure, void*, unsigned long threadId) {
  ThreadState& thread = CurrentThread();
  bool knownKind = kind == WH_MSGFILTER || kind == WH_KEYBOARD || kind == WH_GETMESSAGE ||
                   kind == WH_CBT || kind == WH_SYSMSGFILTER;
  if (!procedure || !knownKind || (threadId != 0 && threadId != thread.id)) {
    SetLastError(87);
    return nullptr;
  }
  Hook hook;
  hook.handle = reinterpret_cast<HHOOK>(nextHookValue);
  nextHookValue += 4;
  hook.kind = kind;
  hook.procedure = procedure;
  // Inserting at the front makes the newest hook the first one RunHooks calls.
  thread.hooks.insert(thread.hooks.begin(), hook);
  return hook.handle;
}

// Searches only the calling thread's hooks. Removing a hook while a chain runs leaves the snapshot
// being walked unchanged.
bool UnhookWindowsHookEx(HHOOK handle) {
  auto& hooks = CurrentThread().hooks;
  auto it =
      std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == handle; });
  if (it == hooks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  hooks.erase(it);
  return true;
}

// Finds the handle in the snapshot that is running and calls the hook after it. Outside any hook,
// or for a handle not in the snapshot, the result is 0.
LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam) {
  if (!runningChain) return 0;
  std::vector<Hook>& chain = *runningChain;
  for (std::size_t i = 0; i < chain.size(); ++i)
    if (chain[i].handle == handle) return CallFrom(chain, i + 1, code, wParam, lParam);
  return 0;
}

bool CallMsgFilterA(MSG* msg, int code) {
  if (!msg) return false;
  // The system kind runs first. When one of its hooks swallows the message, the thread filter
  // hooks are not called.
  if (RunHooks(WH_SYSMSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg))) return true;
  return RunHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

std::uintptr_t SetTimer(WindowHandle handle, std::uintptr_t id, unsigned elapseMs,
                        TIMERPROC procedure) {
  ThreadState& thread = CurrentThread();
  Window* w = nullptr;
  if (handle) {
    w = Find(handle);
    // A window handle that is unknown or belongs to another thread fails with
    // ERROR_INVALID_WINDOW_HANDLE and returns 0.
    if (!w || w->thread != &thread) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
  }
  if (!w) {
    // A timer without a window gets an id of its own unless it names one of
    // its own earlier timers.
    bool known = std::any_of(thread.timers.begin(), thread.timers.end(),
                             [&](const Timer& t) { return !t.window && t.id == id && id; });
    // An id of 0, or one that no windowless timer of the thread has, is replaced by the next
    // counter value. An existing windowless id is kept, so that timer is replaced below.
    if (!known) id = ++thread.nextTimerId;
  }
  Timer timer;
  timer.window = w;
  timer.id = id;
  // Periods under 10 ms are raised to 10, so elapse 0 runs every 10 ms.
  timer.elapse = std::max(10u, elapseMs);
  timer.procedure = procedure;
  timer.due = Backend().Now() + timer.elapse;
  // Replacing in place restarts the timer from now with the new period and procedure. A window
  // timer returns 1; a windowless timer returns its id.
  for (Timer& t : thread.timers)
    if (t.window == w && t.id == id) {
      t = timer;
      return w ? 1 : id;
    }
  thread.timers.push_back(timer);
  return w ? 1 : id;
}

bool KillTimer(WindowHandle handle, std::uintptr_t id) {
  ThreadState& thread = CurrentThread();
  Window* w = handle ? Find(handle) : nullptr;
  // A window handle that no longer resolves gives false without setting a last error.
  if (handle && !w) return false;
  auto it = std::find_if(thread.timers.begin(), thread.timers.end(),
                         [&](const Timer& t) { return t.window == w && t.id == id; });
  if (it == thread.timers.end()) return false;
  thread.timers.erase(it);
  // A WM_TIMER of it that is already queued is dropped too.
  std::lock_guard guard(Lock());
  auto& q = thread.queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const QueuedMessage& m) {
                           // Matching is by hwnd and id only, so a queued WM_TIMER with the same
                           // pair from any source is dropped.
                           return m.msg.message == WM_TIMER && m.msg.wParam == id &&
                                  m.msg.hwnd == handle;
                         }),
          q.end());
  return true;
}

// Only the low 32 bits of the clock are kept, so this value wraps every 2^32 ms.
unsigned long GetTickCount() { return (unsigned long)(Backend().Now() & 0xFFFFFFFFu); }

std::uint64_t GetTickCount64() { return Backend().Now(); }

void Sleep(unsigned milliseconds) {
  UiBackend& backend = Backend();
  std::uint64_t deadline = backend.Now() + milliseconds;
  while (backend.Now() < deadline) backend.WaitForInput(WaitKind::Sleep, deadline);
}

}  // namespace platform
