// The user's and the system's locale, as the Windows locale queries see them.
//
// The user locale is ZN_USER_LOCALE, else LC_ALL, else LC_MESSAGES (the
// language of messages is what a user interface follows); the system locale
// is ZN_SYSTEM_LOCALE, else LANG= in /etc/default/locale or /etc/locale.conf,
// else en_US. Each is a POSIX locale name ("de_DE.UTF-8@euro" gives language
// de, country DE; "C" and "POSIX" count as en_US; a language without a
// country gets its default one, en: US). The user interface language of each
// is the language identifier of its locale.
//
// Everything above this layer sees Windows-shaped names only: the POSIX
// forms are turned into them here.
#pragma once

#include <string>

namespace platform {

using LANGID = unsigned short;
using LCID = unsigned long;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr unsigned LOCALE_SLANGUAGE = 0x00000002;
constexpr unsigned LOCALE_SISO639LANGNAME = 0x00000059;
constexpr unsigned LOCALE_SISO3166CTRYNAME = 0x0000005A;

constexpr LANGID kLangEnglishUnitedStates = 0x0409;

LANGID GetSystemDefaultUILanguage();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultLangID();

// Copies the asked-for text, terminated, into `data` (size bytes) and
// returns the bytes written including the terminator; with size 0 returns
// the size needed; 0 for an unknown locale or type or a too small buffer.
int GetLocaleInfoA(LCID locale, unsigned type, char* data, int size);

// A POSIX locale value as a Windows-shaped name ("language" or
// "language_COUNTRY" as written): the first non-empty entry of a ':' list
// ("en_US:en" gives en_US), without codeset and modifier ("de_DE.UTF-8@euro"
// gives de_DE); "C", "POSIX" and "C.UTF-8" give en_US; "" stays "".
std::string ToWindowsLocaleName(const std::string& posixName);
// The environment variable `variable` (a language variable such as LANGUAGE
// or LANG) as ToWindowsLocaleName gives it; `present` tells whether it is set.
std::string GetEnvironmentLocaleName(const char* variable, bool* present = nullptr);

}  // namespace platform
