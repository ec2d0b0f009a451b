/*
 * Converts and formats times on Win32. CTimeText renders seconds as a local asctime line with the
 * line ending removed. FileTimeToLocalSystemTime turns a UTC FILETIME into local calendar fields.
 * The two narrow formatting calls check their arguments, copy the platform SYSTEMTIME into the
 * Win32 one, format through the wide calls into a 256-unit buffer, and hand the text back as UTF-8
 * through CopyOut.
 */
#include "platform/win32/windows_api.h"

#include <cstring>
#include <ctime>

#include "platform/local_time.h"

namespace platform {
namespace {

// Rejects out-of-range fields before the wide call sees them. Day 31 passes for every month, and
// the year and weekday are not checked here.
bool ToSystem(const SYSTEMTIME& in, ::SYSTEMTIME* out) {
  if (in.wMonth < 1 || in.wMonth > 12 || in.wDay < 1 || in.wDay > 31 || in.wHour > 23 ||
      in.wMinute > 59 || in.wSecond > 59)
    return false;
  *out = ::SYSTEMTIME{in.wYear, in.wMonth, in.wDayOfWeek, in.wDay,
                      in.wHour, in.wMinute, in.wSecond, in.wMilliseconds};
  return true;
}

// The wide text converted, with the narrow calls' size conventions.
int CopyOut(const wchar_t* text, int units, char* out, int size) {
  // units counts the terminating null, as the wide formatting calls return it, so 0 (failure) and
  // 1 (empty text) both give 0.
  if (units <= 1) return 0;
  std::string narrow = win32::Narrow(text, std::size_t(units - 1));
  int needed = int(narrow.size()) + 1;
  // Size 0 only asks for the size needed. A 10-byte text gives 11, counting the null.
  if (size == 0) return needed;
  // A buffer that is too small gets nothing written, and the call reports 0.
  if (size < needed) return 0;
  std::memcpy(out, narrow.c_str(), narrow.size() + 1);
  return needed;
}

bool ValidArguments(LCID locale, const void* when, const char* format, char* out, int size) {
  // Any non-null custom format fails, a positive size needs a buffer, and only the two default
  // locales are accepted.
  return when && !format && size >= 0 && !(size > 0 && !out) &&
         (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT);
}

}  // namespace

std::string CTimeText(int64_t seconds) {
  __time64_t t = seconds;
  struct tm parts;
  // tm_year counts from 1900, so the limit 8099 keeps the year at 9999 or below, within asctime's
  // four digits.
  if (::_localtime64_s(&parts, &t) != 0 || parts.tm_year > 8099) return {};
  char text[64];
  if (::asctime_s(text, sizeof text, &parts) != 0) return {};
  // asctime_s ends its text with a newline, which the loop below strips.
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

bool FileTimeToLocalSystemTime(const FILETIME& time, SYSTEMTIME* local) {
  if (!local) return false;
  ::FILETIME utc{time.dwLowDateTime, time.dwHighDateTime}, localTime;
  ::SYSTEMTIME parts;
  if (!::FileTimeToLocalFileTime(&utc, &localTime) || !::FileTimeToSystemTime(&localTime, &parts))
    return false;
  *local = SYSTEMTIME{parts.wYear, parts.wMonth, parts.wDayOfWeek, parts.wDay,
                      parts.wHour, parts.wMinute, parts.wSecond, parts.wMilliseconds};
  return true;
}

int GetDateFormatA(LCID locale, unsigned long flags, const SYSTEMTIME* date, const char* format,
                   char* out, int size) {
  // DATE_SHORTDATE is the only flag allowed, and the wide call always formats the short date.
  if (flags & ~DATE_SHORTDATE || !ValidArguments(locale, date, format, out, size)) return 0;
  ::SYSTEMTIME parts;
  if (!ToSystem(*date, &parts)) return 0;
  wchar_t text[256];
  int units = ::GetDateFormatW(locale, 0x1 /* short date */, &parts, nullptr, text, 256);
  return CopyOut(text, units, out, size);
}

int GetTimeFormatA(LCID locale, unsigned long flags, const SYSTEMTIME* time, const char* format,
                   char* out, int size) {
  // No flags are accepted, and the time takes the locale's default format.
  if (flags != 0 || !ValidArguments(locale, time, format, out, size)) return 0;
  ::SYSTEMTIME parts;
  if (!ToSystem(*time, &parts)) return 0;
  wchar_t text[256];
  int units = ::GetTimeFormatW(locale, 0, &parts, nullptr, text, 256);
  return CopyOut(text, units, out, size);
}

}  // namespace platform
