// Placeholder until the window system lands: no window exists.
#include "platform/window.h"

namespace platform {

WindowHandle GetActiveWindow() { return nullptr; }
WindowHandle GetLastActivePopup(WindowHandle) { return nullptr; }
bool IsWindow(WindowHandle) { return false; }
bool IsWindowVisible(WindowHandle) { return false; }
WindowHandle GetParent(WindowHandle) { return nullptr; }

}  // namespace platform
