// The ANSI code page and the font character set that goes with it.
#pragma once

namespace platform {

// Font character sets.
constexpr unsigned ANSI_CHARSET = 0;
constexpr unsigned DEFAULT_CHARSET = 1;

// How TranslateCharsetInfo reads its source argument.
constexpr unsigned long TCI_SRCCODEPAGE = 2;

struct FONTSIGNATURE {
  unsigned long fsUsb[4];
  unsigned long fsCsb[2];
};

struct CHARSETINFO {
  unsigned ciCharset;
  unsigned ciACP;
  FONTSIGNATURE fs;
};

// The process's ANSI code page: UTF-8 (65001) on this platform.
unsigned GetACP();

// The character set of a code page (flags TCI_SRCCODEPAGE). Only code page
// 1252 (Western, ANSI_CHARSET) has a font character set here; UTF-8 has none,
// as on Windows, so the call fails for it and leaves `info` unchanged.
bool TranslateCharsetInfo(unsigned long source, CHARSETINFO* info, unsigned long flags);

}  // namespace platform
