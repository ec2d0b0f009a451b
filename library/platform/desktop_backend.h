// The hook through which a desktop backend joins the backend selection.
//
// The window system does not link any toolkit itself: a program that wants
// real windows links the desktop backend of its system (GTK on Linux, the
// Windows API on Windows), whose registration sets the factory below before
// main runs. Without it, the selection behaves as on a machine without a
// display.
#pragma once

#include <memory>
#include <string>

#include "platform/ui_backend.h"

namespace platform {

// Opens the display and returns the desktop backend, or null with `*why`
// saying why no display could be opened (none named, none reachable).
using DesktopBackendFactory = std::unique_ptr<UiBackend> (*)(std::string* why);

// `name` is the ZN_UI value that insists on this backend ("gtk", "win32").
// Defined with the backend selection (ui_backend.cpp).
void SetDesktopBackendFactory(const char* name, DesktopBackendFactory factory);

}  // namespace platform
