// The message box. Which user interface shows it is decided by the window
// system's backend (ui_backend.h); with no display and no ZN_UI, the text
// goes to standard error and the box counts as closed with its first button.
// A task-modal box (MB_TASKMODAL) disables every top-level window of the
// calling thread while it shows; any box disables its owner's window.
#pragma once

#include "platform/window_handle.h"

namespace platform {

// Styles.
constexpr unsigned MB_OK = 0x00000000;
constexpr unsigned MB_OKCANCEL = 0x00000001;
constexpr unsigned MB_YESNO = 0x00000004;
constexpr unsigned MB_TYPEMASK = 0x0000000F;
constexpr unsigned MB_ICONERROR = 0x00000010;
constexpr unsigned MB_ICONQUESTION = 0x00000020;
constexpr unsigned MB_ICONWARNING = 0x00000030;
constexpr unsigned MB_ICONINFORMATION = 0x00000040;
constexpr unsigned MB_TASKMODAL = 0x00002000;
constexpr unsigned MB_TOPMOST = 0x00040000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box and returns the button that closed it, or 0 on failure (the
// last error then says why; ERROR_INVALID_WINDOW_HANDLE for an owner that is
// not a window).
int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned style);

// Replaces the backend's message box altogether (tests, embedding). Null
// returns to the backend's.
using MessageBoxHandler = int (*)(WindowHandle owner, const char* text, const char* caption,
                                  unsigned style);
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
