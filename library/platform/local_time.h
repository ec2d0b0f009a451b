// Local time and its texts, as the run-time library's ctime and the Windows
// date and time formatting calls give them.
//
// Local time follows TZ. The date and time formats are those of the user's
// time locale (LC_ALL, else LC_TIME, else LANG; "C" when none is set or it
// cannot be loaded): the locale's short date ("%x") and its time ("%X").
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/locale.h"

namespace platform {

struct SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};

constexpr unsigned long DATE_SHORTDATE = 0x00000001;

// The run-time library's ctime text of a time (seconds since 1970, shown in
// local time), without its line end: "Sat Dec 12 16:15:25 2026". "" when the
// time cannot be shown.
std::string CTimeText(int64_t seconds);

// FileTimeToLocalFileTime followed by FileTimeToSystemTime: the local
// calendar time of a time stamp. False when it is out of range.
bool FileTimeToLocalSystemTime(const FILETIME& time, SYSTEMTIME* local);

// Format a date or a time of day for the user locale. Only a null `format`
// (the locale's own) is supported. Returns the bytes written including the
// terminator; with size 0 the size needed; 0 on failure (bad arguments, a
// too small buffer, an unknown locale).
int GetDateFormatA(LCID locale, unsigned long flags, const SYSTEMTIME* date, const char* format,
                   char* out, int size);
int GetTimeFormatA(LCID locale, unsigned long flags, const SYSTEMTIME* time, const char* format,
                   char* out, int size);

}  // namespace platform
