// Joins the desktop backend to the backend selection when a program links
// this library (its objects are linked whole, so this runs before main).
#include "platform/desktop_backend.h"
#include "platform/win32/display/native_display.h"
#include "platform/win32/display/win32_backend.h"

namespace platform::win32 {
namespace {

std::unique_ptr<UiBackend> MakeWin32Backend(std::string* why) {
  if (!display::ConnectToDesktop(why)) return nullptr;
  return std::make_unique<Win32Backend>();
}

const bool registered = (SetDesktopBackendFactory("win32", &MakeWin32Backend), true);

}  // namespace
}  // namespace platform::win32
