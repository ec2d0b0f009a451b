// Window queries the shell's message owner choice needs. The window system
// (windows and messages) implements them; until a backend creates windows
// there are none, and every query answers accordingly.
#pragma once

#include "platform/window_handle.h"

namespace platform {

WindowHandle GetActiveWindow();
WindowHandle GetLastActivePopup(WindowHandle window);
bool IsWindow(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
WindowHandle GetParent(WindowHandle window);

}  // namespace platform
