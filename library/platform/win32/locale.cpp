/*
 * Reports the system and user default locale names as UTF-8, with each hyphen turned into an
 * underscore. An empty string means the query failed or returned no name.
 */
#include "platform/win32/windows_api.h"

#include "platform/locale_source.h"

namespace platform {
namespace {

// "de-DE" as the locale queries parse it: "de_DE".
std::string LocaleName(int (*query)(LPWSTR, int)) {
  wchar_t name[LOCALE_NAME_MAX_LENGTH];
  int n = query(name, LOCALE_NAME_MAX_LENGTH);
  // n counts the terminating null, so 1 or less means no name.
  if (n <= 1) return {};
  std::string text = win32::Narrow(name, std::size_t(n - 1));
  for (char& c : text)
    if (c == '-') c = '_';
  return text;
}

int SystemName(LPWSTR name, int size) { return ::GetSystemDefaultLocaleName(name, size); }
int UserName(LPWSTR name, int size) { return ::GetUserDefaultLocaleName(name, size); }

}  // namespace

std::string OsSystemLocaleName() { return LocaleName(SystemName); }
std::string OsUserLocaleName() { return LocaleName(UserName); }

}  // namespace platform
