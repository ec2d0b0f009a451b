// Internal state of the window system, shared by its source files (windows
// and messages, hooks and timers, painting, dialogs, backends). Nothing
// outside library/platform includes it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"
#include "platform/ui_backend.h"
#include "platform/window.h"

namespace platform::internal {

struct ThreadState;

struct Window {
  WindowHandle handle = nullptr;
  std::string className;
  WNDPROC procedure = nullptr;
  unsigned long style = 0;
  unsigned long exStyle = 0;
  Window* parent = nullptr;       // WS_CHILD windows
  Window* owner = nullptr;        // top-level windows
  std::vector<Window*> children;  // z-order, topmost first
  RECT rect;                      // relative to the parent's client area, or screen
  std::string text;
  int id = 0;
  LPARAM userData = 0;
  ThreadState* thread = nullptr;
  unsigned long threadId = 0;
  Window* lastActivePopup = nullptr;
  bool destroying = false;
  bool createdNative = false;
  // Painting.
  bool needsPaint = false;
  RECT updateRect;
  HFONT font = nullptr;
  HFONT ownedFont = nullptr;  // deleted with the window
  // Dialog data.
  bool isDialog = false;
  DLGPROC dialogProcedure = nullptr;
  LPARAM dialogResult = 0;
  LPARAM dialogUser = 0;
  int defaultId = 0;
  Window* dialogFocus = nullptr;  // restored on activation
  SIZE dialogBaseUnits;
  // Buttons.
  bool pushed = false;
};

struct Timer {
  Window* window = nullptr;
  std::uintptr_t id = 0;
  unsigned elapse = 0;
  TIMERPROC procedure = nullptr;
  std::uint64_t due = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  int kind = 0;
  HOOKPROC procedure = nullptr;
};

// A queued message. Pointer input is hit-tested when it is fetched, so that
// the target's WM_NCHITTEST runs on its own thread at the usual time.
struct QueuedMessage {
  MSG msg;
  bool pointerInput = false;
};

struct ThreadState {
  unsigned long id = 0;
  std::deque<QueuedMessage> queue;  // guarded by Lock()
  bool quitPosted = false;
  int quitCode = 0;
  Window* focus = nullptr;
  Window* active = nullptr;
  Window* capture = nullptr;
  std::vector<Hook> hooks;  // newest first
  std::vector<Timer> timers;
  std::uintptr_t nextTimerId = 0x7FF0;
  unsigned char keyState[256] = {};
  MSG lastMessage;
};

std::recursive_mutex& Lock();
ThreadState& CurrentThread();
// The window behind a handle, or null for a stale or foreign handle.
Window* Find(WindowHandle handle);
// Top-level windows, topmost first.
std::vector<Window*>& TopLevels();
UiBackend& Backend();

RECT ScreenRect(const Window& w);
RECT ClientRectInWindow(const Window& w);  // client area relative to the window rect
POINT ClientOriginOnScreen(const Window& w);
bool IsDescendant(const Window* ancestor, const Window* w);
Window* RootOf(Window* w);      // top-level ancestor
bool Visible(const Window* w);  // WS_VISIBLE on itself and every ancestor

// The registry and the helpers shared by the window system's files
// (window_system.cpp).
// Handles are serial numbers, never reused, so a stale handle stays stale.
inline constexpr std::uintptr_t kFirstHandle = 0x10010;

struct Registry {
  std::map<std::uintptr_t, std::unique_ptr<Window>> windows;
  std::vector<Window*> topLevels;
  std::map<std::string, WNDPROC> classes;  // lower-case names
  std::map<unsigned long, ThreadState*> threads;
  std::uintptr_t nextHandle = kFirstHandle;
  POINT cursor;
};

inline constexpr unsigned long ERROR_INVALID_PARAMETER = 87;

inline const WindowHandle kDesktop = reinterpret_cast<WindowHandle>(std::uintptr_t(0x10000));

Registry& Reg();
int FrameWidth(const Window& w);
int FrameHeight(const Window& w);
int CaptionHeight(const Window& w);
std::vector<Window*>& SiblingsOf(Window* w);
void Unlink(Window* w);
// Puts a top-level window in front of its band (topmost or not) and its
// owned windows in front of it, so owned windows never hide behind owners.
void BringToTop(Window* w);
void SendSimple(Window* w, unsigned message, WPARAM wParam, LPARAM lParam);
bool Alive(const Window* w);
void ActivateWindow(ThreadState& thread, Window* w, int how);
// The window that takes over activation when `leaving` goes away: its owner
// when that can be active, else the topmost other window of the thread.
Window* NextToActivate(ThreadState& thread, Window* leaving);
void KillFocusIfInside(ThreadState& thread, Window* root);
void NotifyPlaced(Window* w);
void Invalidate(Window* w);
void PostTo(ThreadState* thread, const MSG& m, bool pointerInput);
void CollectDescendants(Window* w, std::vector<WindowHandle>* out);

// Hooks and timers (hooks_timers.cpp).
LRESULT RunHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
bool HasHooks(int kind);
// Produces a due timer's WM_TIMER into *msg (with removal when `remove`).
bool TakeDueTimer(ThreadState& thread, Window* filter, MSG* msg, bool remove);
// The earliest due time of the timers a fetch filtered by `filter` can take.
std::uint64_t NextTimerDue(const ThreadState& thread, Window* filter);
void KillTimersOf(Window* w);

// Font and dialog units (painting.cpp, dialog.cpp).
void DefaultGuiFont(LOGFONTA* font);
LOGFONTA FontDescription(HFONT font);
SIZE BaseUnitsOf(const LOGFONTA& font);
LRESULT ButtonProcedure(WindowHandle, unsigned, WPARAM, LPARAM);
LRESULT ScrollBarProcedure(WindowHandle, unsigned, WPARAM, LPARAM);
LRESULT StaticProcedure(WindowHandle, unsigned, WPARAM, LPARAM);
LRESULT ToolTipProcedure(WindowHandle, unsigned, WPARAM, LPARAM);
LRESULT DialogClassProcedure(WindowHandle, unsigned, WPARAM, LPARAM);

// Deterministic metrics shared by the headless and no-display backends.
void FixedMeasureFont(const LOGFONTA& font, int dpi, TEXTMETRICA* metrics);
SIZE FixedMeasureText(const LOGFONTA& font, int dpi, std::string_view text);
void FixedMessageFont(int dpi, LOGFONTA* font);

}  // namespace platform::internal
