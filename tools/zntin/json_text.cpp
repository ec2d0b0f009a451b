#include "json_text.h"

#include <cstdio>

namespace zntin {

namespace {

// Length of the valid UTF-8 sequence at `p` (0 when invalid).
std::size_t Utf8Length(const unsigned char* p, std::size_t left) {
  unsigned char c = p[0];
  // The lead byte gives the length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4); for example,
  // C3 A9 has length 2, while C0 80 is refused below as an overlong 2-byte form.
  std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (length == 0 || length > left) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((p[i] & 0xC0) != 0x80) return 0;
  if (length == 2 && c < 0xC2) return 0;                      // overlong
  if (length == 3 && c == 0xE0 && p[1] < 0xA0) return 0;     // overlong
  if (length == 3 && c == 0xED && p[1] >= 0xA0) return 0;    // surrogate
  if (length == 4 && (c > 0xF4 || (c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))) return 0;
  return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = bytes[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
      ++i;
    } else if (c < 0x80) {
      out += char(c);
      ++i;
    } else if (std::size_t length = Utf8Length(bytes + i, text.size() - i)) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so the byte after it gets its own check; C3 followed by "("
      // gives the replacement and then "(".
      ++i;
    }
  }
  return out + "\"";
}

}  // namespace zntin
