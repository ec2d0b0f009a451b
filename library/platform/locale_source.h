// Where the locale queries (locale.h) take their names from: the operating
// system's own settings, as locale names ("de_DE.UTF-8", "de-DE"); "" when
// the system names none. The ZN_USER_LOCALE / ZN_SYSTEM_LOCALE overrides are
// applied above these, in locale.cpp.
#pragma once

#include <string>

namespace platform {

std::string OsSystemLocaleName();
std::string OsUserLocaleName();

}  // namespace platform
