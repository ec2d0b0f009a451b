// Icons and cursors. Executables and libraries of this platform carry no
// embedded resources, so loading an icon by number always fails (as it does
// on Windows for a module without that icon); the standard cursors exist.
#pragma once

#include "platform/dynamic_library.h"
#include "platform/window.h"

namespace platform {

struct IconObject;
using HICON = IconObject*;
struct CursorObject;
using HCURSOR = CursorObject*;

constexpr unsigned long ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Null with ERROR_RESOURCE_NAME_NOT_FOUND: no module holds icons here.
HICON LoadIconA(LibraryHandle module, int id);
bool DestroyIcon(HICON icon);

constexpr int IDC_ARROW = 32512;
constexpr int IDC_SIZENWSE = 32642;
// A standard cursor (module null); null for anything else.
HCURSOR LoadCursorA(LibraryHandle module, int id);
// The cursor shown over the window under the pointer; returns the previous.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Which standard cursor a handle is (IDC_*), 0 for none.
int StandardCursorId(HCURSOR cursor);

// WM_SETICON parameters.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

}  // namespace platform
