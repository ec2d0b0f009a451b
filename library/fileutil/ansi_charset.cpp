/*
 * Maps the process's ANSI code page to the font character set, else DEFAULT_CHARSET.
 */
#include "fileutil/ansi_charset.h"

#include "platform/charset.h"

unsigned GetAnsiCharset() {
  platform::CHARSETINFO info{};
  if (!platform::TranslateCharsetInfo(platform::GetACP(), &info, platform::TCI_SRCCODEPAGE))
    return platform::DEFAULT_CHARSET;
  return info.ciCharset;
}
