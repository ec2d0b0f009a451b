// Menu handles, as the framework's arrays and a later menu API pass them.
#pragma once

namespace platform {

struct MenuObject;
using MenuHandle = MenuObject*;

}  // namespace platform
