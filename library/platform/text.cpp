/*
 * Converts between UTF-16 and UTF-8 without code-page tables, decoding one code point at a time
 * and re-encoding it. The counted converters make two passes: the first validates and counts, the
 * second writes. So nothing is written for invalid input or a buffer that is too small. ToUtf8 and
 * ToUtf16 call them once to size the result and once to fill it. ToUtf16Lossy substitutes U+FFFD
 * instead of failing. The code page argument is never read.
 */
#include "platform/text.h"

#include <cstdint>

namespace platform {
namespace {

// Decodes one code point from UTF-16; returns units consumed, 0 when invalid.
int DecodeUtf16(const char16_t* s, std::size_t left, char32_t& cp) {
  char16_t u = s[0];
  if (u < 0xD800 || u > 0xDFFF) {
    cp = u;
    return 1;
  }
  // A trail surrogate first, or a lead surrogate with nothing after it, is invalid. D83D DE00
  // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (u >= 0xDC00 || left < 2) return 0;
  char16_t v = s[1];
  if (v < 0xDC00 || v > 0xDFFF) return 0;
  cp = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00);
  return 2;
}

// Decodes one code point from UTF-8; returns bytes consumed, 0 when invalid.
int DecodeUtf8(const unsigned char* s, std::size_t left, char32_t& cp) {
  unsigned char b = s[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  // The lead byte's high bits give the length and its low bits the first payload bits. min is the
  // smallest code point that length may carry.
  int n;
  char32_t min;
  if ((b & 0xE0) == 0xC0) {
    n = 2, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (left < std::size_t(n)) return 0;
  for (int i = 1; i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  // This rejects overlong forms (C0 80 decodes to 0, below the min of 0x80), values past U+10FFFF
  // and surrogate values.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

int Utf8Length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Fills the continuation bytes from the end, six bits each, then ORs what remains into the lead.
// U+20AC gives AC, then 82, leaving 2, so the lead is E0|2 = E2.
void EncodeUtf8(char32_t cp, char* out) {
  int n = Utf8Length(cp);
  if (n == 1) {
    out[0] = char(cp);
    return;
  }
  static const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (int i = n - 1; i > 0; --i) {
    out[i] = char(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  out[0] = char(lead[n] | cp);
}

}  // namespace

std::size_t WideLength(const char16_t* text) {
  // A null pointer counts as length 0.
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

int WideCharToMultiByte(CodePage, const char16_t* src, int srcLength, char* dst, int dstSize) {
  if (!src || dstSize < 0) return 0;
  // With -1 the terminator is included, so the count covers a trailing NUL byte.
  std::size_t len = srcLength < 0 ? WideLength(src) + 1 : std::size_t(srcLength);
  if (len == 0) return 0;
  std::size_t need = 0;
  for (std::size_t i = 0; i < len;) {
    char32_t cp = 0;
    int used = DecodeUtf16(src + i, len - i, cp);
    if (!used) return 0;
    i += used;
    need += Utf8Length(cp);
  }
  // The count must fit the int return value.
  if (need > 0x7FFFFFFF) return 0;
  if (dstSize == 0) return int(need);
  if (!dst || need > std::size_t(dstSize)) return 0;
  std::size_t o = 0;
  for (std::size_t i = 0; i < len;) {
    char32_t cp = 0;
    // No checks are needed here, because the first pass proved every unit valid.
    i += DecodeUtf16(src + i, len - i, cp);
    EncodeUtf8(cp, dst + o);
    o += Utf8Length(cp);
  }
  return int(o);
}

int MultiByteToWideChar(CodePage, const char* src, int srcLength, char16_t* dst, int dstSize) {
  if (!src || dstSize < 0) return 0;
  auto s = reinterpret_cast<const unsigned char*>(src);
  std::size_t len = srcLength < 0 ? std::char_traits<char>::length(src) + 1 : std::size_t(srcLength);
  if (len == 0) return 0;
  std::size_t need = 0;
  for (std::size_t i = 0; i < len;) {
    char32_t cp = 0;
    int used = DecodeUtf8(s + i, len - i, cp);
    if (!used) return 0;
    i += used;
    // Code points from 0x10000 up take a surrogate pair, which is two units.
    need += cp >= 0x10000 ? 2 : 1;
  }
  if (need > 0x7FFFFFFF) return 0;
  if (dstSize == 0) return int(need);
  if (!dst || need > std::size_t(dstSize)) return 0;
  std::size_t o = 0;
  for (std::size_t i = 0; i < len;) {
    char32_t cp = 0;
    i += DecodeUtf8(s + i, len - i, cp);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      dst[o++] = char16_t(0xD800 + (cp >> 10));
      dst[o++] = char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      dst[o++] = char16_t(cp);
    }
  }
  return int(o);
}

std::string ToUtf8(std::u16string_view text, bool* ok) {
  if (ok) *ok = true;
  // Empty input is valid and gives an empty result, because the converters would report 0 for it.
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, text.data(), int(text.size()), nullptr, 0);
  if (n == 0) {
    if (ok) *ok = false;
    return {};
  }
  std::string out(std::size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, text.data(), int(text.size()), out.data(), n);
  return out;
}

std::u16string ToUtf16(std::string_view text, bool* ok) {
  if (ok) *ok = true;
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, text.data(), int(text.size()), nullptr, 0);
  if (n == 0) {
    if (ok) *ok = false;
    return {};
  }
  std::u16string out(std::size_t(n), u'\0');
  MultiByteToWideChar(CP_UTF8, text.data(), int(text.size()), out.data(), n);
  return out;
}

std::u16string ToUtf16Lossy(std::string_view text) {
  std::u16string out;
  // Each input byte yields at most one unit (a four-byte sequence yields two), so the input size
  // bounds the output.
  out.reserve(text.size());
  auto s = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    int used = DecodeUtf8(s + i, text.size() - i, cp);
    // An invalid sequence consumes only its first byte, so the bytes after it are decoded afresh.
    if (!used) {
      cp = 0xFFFD;
      used = 1;
    }
    i += std::size_t(used);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

}  // namespace platform
