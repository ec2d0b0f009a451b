/*
 * Reports UTF-8 as the ANSI code page and gives a font character set for code page 1252 alone.
 */
#include "platform/charset.h"

#include "platform/text.h"

namespace platform {

unsigned GetACP() { return CP_UTF8; }

bool TranslateCharsetInfo(unsigned long source, CHARSETINFO* info, unsigned long flags) {
  if (!info || flags != TCI_SRCCODEPAGE) return false;
  if (source != 1252) return false;
  *info = CHARSETINFO{ANSI_CHARSET, 1252, {}};
  return true;
}

}  // namespace platform
