// ASCII case folding, the one copy: only 'A' to 'Z' change, every other byte
// (or UTF-16 unit) stays as it is, whatever the locale.
#pragma once

#include <string>
#include <string_view>

template <class Char>
constexpr Char ToAsciiLower(Char c) {
  return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

inline std::string AsciiLowerCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToAsciiLower(c);
  return out;
}

inline std::u16string AsciiLowerCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = ToAsciiLower(c);
  return out;
}

template <class Char>
bool EqualAsciiNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToAsciiLower(a[i]) != ToAsciiLower(b[i])) return false;
  return true;
}

inline bool EqualAsciiNoCase(std::string_view a, std::string_view b) {
  return EqualAsciiNoCase<char>(a, b);
}

inline bool EqualAsciiNoCase(std::u16string_view a, std::u16string_view b) {
  return EqualAsciiNoCase<char16_t>(a, b);
}
