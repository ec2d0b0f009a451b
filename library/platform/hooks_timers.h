// Thread hooks (keyboard, get-message, message filter, window creation),
// timers and the clock. Timers and sleeps run on the backend's clock, so
// under the headless backend they take no real time.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace platform {

// Hook kinds.
constexpr int WH_MSGFILTER = -1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CBT = 5;
constexpr int WH_SYSMSGFILTER = 6;
constexpr int HC_ACTION = 0;
// WH_CBT codes: window creation (wParam the new window) and destruction.
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
// Message-filter codes: where the modal loop runs.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;

struct HookObject;
using HHOOK = HookObject*;
// Returns non-zero to swallow the event (keyboard, message filter, CBT).
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// Installs a hook for `threadId` (0 or the calling thread's id; hooks of
// other threads are refused). The newest hook is called first.
HHOOK SetWindowsHookExA(int kind, HOOKPROC procedure, void* module, unsigned long threadId);
bool UnhookWindowsHookEx(HHOOK hook);
// Passes the event to the next hook of the chain; 0 at the end.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Runs the message-filter hooks (thread, then system kind) for a message of
// a modal loop; true when one swallowed it.
bool CallMsgFilterA(MSG* msg, int code);

// Timers. A timer with a procedure calls it from DispatchMessage (WM_TIMER
// with lParam the procedure); one without posts WM_TIMER to the window. The
// same window and id replace a running timer. WM_TIMER is produced when the
// queue holds nothing else and the timer is due; missed periods do not pile
// up.
using TIMERPROC = void (*)(WindowHandle window, unsigned message, std::uintptr_t id,
                           unsigned long time);
std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, unsigned elapseMs,
                        TIMERPROC procedure);
bool KillTimer(WindowHandle window, std::uintptr_t id);

// Clock: milliseconds of the backend's clock.
unsigned long GetTickCount();
std::uint64_t GetTickCount64();
// Suspends the calling thread; input that arrives meanwhile is queued.
void Sleep(unsigned milliseconds);

}  // namespace platform
