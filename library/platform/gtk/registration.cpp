// Joins the desktop backend to the backend selection when a program links
// this library (its objects are linked whole, so this runs before main).
#include <gtk/gtk.h>

#include "platform/desktop_backend.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/process.h"

namespace platform::gtk {
namespace {

std::unique_ptr<UiBackend> MakeGtkBackend(std::string* why) {
  std::string display = GetEnvironmentVariable("DISPLAY");
  std::string wayland = GetEnvironmentVariable("WAYLAND_DISPLAY");
  if (display.empty() && wayland.empty()) {
    *why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return nullptr;
  }
  // The program's locale stays what the program made it: number formats
  // and text conversions must not change because a display was opened.
  gtk_disable_setlocale();
  // On X (also XWayland) windows go exactly where the window system puts
  // them; a Wayland compositor places windows itself, so it is used only
  // when no X display is named.
  if (!display.empty()) gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    *why = "cannot open the display \"" + (display.empty() ? wayland : display) + "\"";
    return nullptr;
  }
  return std::make_unique<GtkBackend>();
}

const bool registered = (SetDesktopBackendFactory("gtk", &MakeGtkBackend), true);

}  // namespace
}  // namespace platform::gtk
