/*
 * Converts between UTF-8 and UTF-16 through the platform's ToUtf16Lossy and ToUtf8, copying units
 * between char16_t and the 16-bit wchar_t.
 */
#include "platform/win32/windows_api.h"

#include "platform/text.h"

namespace platform::win32 {

std::wstring Wide(const std::string& utf8) {
  std::u16string units = ToUtf16Lossy(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const wchar_t* wide, std::size_t length) {
  std::u16string units(wide, wide + length);
  return ToUtf8(units);
}

}  // namespace platform::win32
