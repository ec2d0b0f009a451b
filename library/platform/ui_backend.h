// The boundary between the window system and whatever shows its windows.
//
// The window system keeps every window, message and rule itself; a backend
// only mirrors native windows, measures text, tells the screen layout, shows
// the two system dialogs (message box, file dialog), supplies input when a
// thread waits for it, and keeps the clock. The backend is chosen once per
// process from ZN_UI (SelectedUiBackend); tests may install their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace platform {

struct LOGFONTA;
struct TEXTMETRICA;
struct FileDialogRequest;

// One monitor: its rectangle and work area in virtual-screen pixels.
struct MonitorLayout {
  RECT monitor;
  RECT work;
};

// Why a thread waits: for messages (GetMessage/WaitMessage with an empty
// queue) or in a sleep.
enum class WaitKind { Messages, Sleep };

// A time that never comes.
constexpr std::uint64_t kNoDeadline = ~std::uint64_t(0);

class UiBackend {
 public:
  virtual ~UiBackend() = default;
  virtual const char* Name() const = 0;

  // Native windows: created hidden, mirrored on every change the window
  // system makes. `visible` changes arrive after the window's own state.
  virtual void CreateNativeWindow(WindowHandle window);
  virtual void DestroyNativeWindow(WindowHandle window);
  virtual void PlaceNativeWindow(WindowHandle window);
  virtual void ShowNativeWindow(WindowHandle window, bool visible);

  // Painting into a window's client area (pixels of that window). Painting
  // ends (EndPaint, ReleaseDC) with FlushPaint.
  virtual void FillRect(WindowHandle window, const RECT& rect, std::uint32_t color);
  virtual void DrawText(WindowHandle window, int x, int y, std::string_view text,
                        const LOGFONTA& font, std::uint32_t color);
  virtual void FlushPaint(WindowHandle window);

  // Fonts and text.
  virtual void MeasureFont(const LOGFONTA& font, TEXTMETRICA* metrics);
  virtual SIZE MeasureText(const LOGFONTA& font, std::string_view text);
  // The system's message font (non-client metrics) at the current DPI.
  virtual void MessageFont(LOGFONTA* font);

  // Screen.
  virtual int DotsPerInch();
  virtual std::vector<MonitorLayout> Monitors();

  // System dialogs. The window system has already disabled what a modal box
  // disables; these only show and wait. The message box returns the button
  // (IDOK, IDYES, ...); the file dialog fills `path` and returns true when
  // accepted.
  virtual int ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                             unsigned style) = 0;
  virtual bool RunFileDialog(const FileDialogRequest& request, std::string* path) = 0;

  // Input source: called when the calling thread waits and its queue is
  // empty. Delivers input (posting messages) or lets time pass until
  // `deadline`, then returns. A backend that knows no input can ever arrive
  // while the program waits for a person ends the process with one line on
  // standard error.
  virtual void WaitForInput(WaitKind kind, std::uint64_t deadline) = 0;

  // Clock in milliseconds.
  virtual std::uint64_t Now() = 0;
};

// The process's backend: ZN_UI=headless selects the scripted headless one;
// ZN_UI naming the desktop backend ("gtk", "win32"), or ZN_UI unset with a
// display, the desktop backend when the program links it (library/platform/
// gtk, library/platform/win32/display); otherwise the no-display backend.
UiBackend& SelectedUiBackend();
// Replaces the backend (tests). Null returns to the selection above. The
// caller keeps ownership.
void SetUiBackendForTesting(UiBackend* backend);

// Status of a process that a backend ended because nobody can answer.
constexpr int kNoPersonExitStatus = 3;

// Helpers for backends.
// Top-level windows of the calling thread that are visible and enabled: the
// ones a person could act on.
std::vector<WindowHandle> WindowsAwaitingAPerson();
// Posts input as if it came from the devices: the pointer moves to `point`
// (screen pixels) and, for a button message, the button goes down or up; a
// key message goes to the focus window (or the active window). Sets the
// cursor position and key state the fetch side reports.
void InjectMouse(unsigned message, POINT point);
void InjectKey(unsigned message, unsigned virtualKey);
// A wheel turn of `delta` (WHEEL_DELTA per notch) with the pointer at
// `point`: WM_MOUSEWHEEL to the focus window (or the active window), the
// point in screen pixels in lParam.
void InjectWheel(POINT point, int delta);
// ZN_UI_DPI: a whole number 48..960; anything else (or nothing) gives 0.
int ParseDpiOverride(const std::string& text);
// Writes one line to standard error and ends the process with
// kNoPersonExitStatus.
[[noreturn]] void EndForLackOfAPerson(const std::string& line);

}  // namespace platform
