// Which installed font family stands in for a face name the program asks
// for, and the dots-per-inch override. No GTK here, so that the rules can be
// checked without a display.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ui_backend.h"

namespace platform::gtk {

// `interfaceFamily` is the desktop's interface font family; `installed`
// tells whether a family is installed (case-insensitive names). Dialog and
// message fonts map to the interface family, the fixed-pitch faces to a
// monospaced family, the common sans-serif and serif faces to metric
// look-alikes when present; any other installed face stays itself. A face
// that is not installed falls back to monospace when `fixedPitch`, else to
// the interface family.
std::string MapFaceToFamily(std::string_view face, bool fixedPitch,
                            const std::string& interfaceFamily,
                            const std::function<bool(const std::string&)>& installed);

// The ZN_UI_DPI parser, shared by every backend (ui_backend.h).
using platform::ParseDpiOverride;

}  // namespace platform::gtk
