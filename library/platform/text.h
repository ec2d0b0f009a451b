// Text conversion between UTF-16 (char16_t), UTF-8 and the ANSI code page.
// On this platform the ANSI code page is UTF-8, so CP_ACP and CP_UTF8 convert
// alike; callers still say which one they mean so that a Windows build can
// map them to the real code pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum CodePage : unsigned { CP_ACP = 0, CP_UTF8 = 65001 };

// Number of UTF-16 units before the terminator.
std::size_t WideLength(const char16_t* text);

// Converts `srcLength` units of `src` (-1: up to and including the
// terminator) to multi-byte text. With `dstSize` 0 returns the number of
// bytes needed; otherwise writes at most `dstSize` bytes and returns the
// number written. Returns 0 for invalid input (a lone surrogate), for an
// empty source, or when the output does not fit.
int WideCharToMultiByte(CodePage codePage, const char16_t* src, int srcLength, char* dst,
                        int dstSize);

// The reverse: multi-byte text to UTF-16 units, same conventions. Invalid
// UTF-8 (bad sequences, overlong forms, surrogates, values past U+10FFFF)
// gives 0.
int MultiByteToWideChar(CodePage codePage, const char* src, int srcLength, char16_t* dst,
                        int dstSize);

// Whole-string conveniences; `ok` (when given) reports whether the input was
// valid. Invalid input gives an empty result.
std::string ToUtf8(std::u16string_view text, bool* ok = nullptr);
std::u16string ToUtf16(std::string_view text, bool* ok = nullptr);

// UTF-8 to UTF-16 that never fails: each byte that does not start a valid
// sequence becomes U+FFFD. For bytes from outside (process arguments).
std::u16string ToUtf16Lossy(std::string_view text);

}  // namespace platform
