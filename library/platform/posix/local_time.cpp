/*
 * Converts SYSTEMTIME values to struct tm and formats them with the C library's locale-aware
 * strftime_l. It also turns Unix seconds and FILETIME values into local calendar time through
 * localtime_r. GetDateFormatA and GetTimeFormatA both go through FormatWith. FormatWith checks the
 * fields with ToTm, opens a time locale from the environment, formats into a 256-byte buffer and
 * frees the locale before copying out. Every returned count includes the terminator.
 */
#include "platform/local_time.h"

#include <locale.h>

#include <cstring>
#include <ctime>

namespace platform {
namespace {

// Each field is checked only against its own range: days 1..31 in any month, and a second of 60
// for a leap second. The year passes unchecked. Zeroing first leaves tm_yday and the other fields
// at 0, and tm_isdst -1 lets the C library work out daylight saving.
bool ToTm(const SYSTEMTIME& in, struct tm* out) {
  if (in.wMonth < 1 || in.wMonth > 12 || in.wDay < 1 || in.wDay > 31 || in.wHour > 23 ||
      in.wMinute > 59 || in.wSecond > 60)
    return false;
  std::memset(out, 0, sizeof *out);
  out->tm_year = int(in.wYear) - 1900;
  out->tm_mon = in.wMonth - 1;
  out->tm_mday = in.wDay;
  out->tm_hour = in.wHour;
  out->tm_min = in.wMinute;
  out->tm_sec = in.wSecond;
  out->tm_wday = in.wDayOfWeek % 7;
  out->tm_isdst = -1;
  return true;
}

// The empty name takes the time locale the environment names, with the C locale as the fallback.
// The caller frees the result.
locale_t UserTimeLocale() {
  locale_t user = ::newlocale(LC_TIME_MASK, "", locale_t(0));
  return user ? user : ::newlocale(LC_TIME_MASK, "C", locale_t(0));
}

// Only a null format and the user or system default locale are accepted. If strftime_l gives 8
// characters, size 0 returns 9, size 8 returns 0 and size 9 copies the text. Empty output, or
// output too long for the buffer, returns 0.
int FormatWith(LCID locale, const SYSTEMTIME* when, const char* format, const char* pattern,
               char* out, int size) {
  if (!when || format || size < 0 || (size > 0 && !out)) return 0;
  if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) return 0;
  struct tm parts;
  if (!ToTm(*when, &parts)) return 0;
  locale_t timeLocale = UserTimeLocale();
  if (!timeLocale) return 0;
  char text[256];
  std::size_t length = ::strftime_l(text, sizeof text, pattern, &parts, timeLocale);
  ::freelocale(timeLocale);
  if (length == 0) return 0;
  int needed = int(length) + 1;
  if (size == 0) return needed;
  if (size < needed) return 0;
  std::memcpy(out, text, length + 1);
  return needed;
}

}  // namespace

// Seconds that time_t cannot hold, and local years past 9999, give an empty string. Otherwise the
// result is asctime_r's line without its trailing newline.
std::string CTimeText(int64_t seconds) {
  time_t t = time_t(seconds);
  if (int64_t(t) != seconds) return {};
  char text[64];  // ctime_r needs 26 bytes; more for years past 9999
  struct tm parts;
  if (!::localtime_r(&t, &parts) || parts.tm_year > 8099) return {};
  if (!::asctime_r(&parts, text)) return {};
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

bool FileTimeToLocalSystemTime(const FILETIME& time, SYSTEMTIME* local) {
  if (!local) return false;
  int64_t seconds = UnixFromFileTime(time);
  time_t t = time_t(seconds);
  struct tm parts;
  if (int64_t(t) != seconds || !::localtime_r(&t, &parts)) return false;
  if (parts.tm_year + 1900 < 1601 || parts.tm_year + 1900 > 30827) return false;
  uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  local->wYear = uint16_t(parts.tm_year + 1900);
  local->wMonth = uint16_t(parts.tm_mon + 1);
  local->wDayOfWeek = uint16_t(parts.tm_wday);
  local->wDay = uint16_t(parts.tm_mday);
  local->wHour = uint16_t(parts.tm_hour);
  local->wMinute = uint16_t(parts.tm_min);
  local->wSecond = uint16_t(parts.tm_sec);
  local->wMilliseconds = uint16_t((ticks / 10000) % 1000);
  return true;
}

// Accepts no flags or DATE_SHORTDATE alone, and uses the locale's date representation.
int GetDateFormatA(LCID locale, unsigned long flags, const SYSTEMTIME* date, const char* format,
                   char* out, int size) {
  if (flags & ~DATE_SHORTDATE) return 0;
  return FormatWith(locale, date, format, "%x", out, size);
}

// Accepts no flags, and uses the locale's time representation.
int GetTimeFormatA(LCID locale, unsigned long flags, const SYSTEMTIME* time, const char* format,
                   char* out, int size) {
  if (flags != 0) return 0;
  return FormatWith(locale, time, format, "%X", out, size);
}

}  // namespace platform
