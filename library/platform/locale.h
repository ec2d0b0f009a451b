// The user's and the system's locale, as the Windows locale queries see them.
//
// The user locale is ZN_USER_LOCALE, else LC_ALL, else LC_MESSAGES (the
// language of messages is what a user interface follows); the system locale
// is ZN_SYSTEM_LOCALE, else LANG= in /etc/default/locale or /etc/locale.conf,
// else en_US. Each is a POSIX locale name ("de_DE.UTF-8@euro" gives language
// de, country DE; "C" and "POSIX" count as en_US). The user interface
// language of each is the language identifier of its locale.
#pragma once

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

}  // namespace platform
