// Deterministic font and text metrics, shared by the headless and the
// no-display backends so that layouts are the same on every machine.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/window_internal.h"

namespace platform::internal {

// Deterministic metrics: a font of pixel height h (|lfHeight|, 16 scaled to
// the DPI when 0) is h high with ascent 4h/5; every character is
// (h + 1) / 2 wide (lfWidth when given); the maximum character width equals
// the average for fixed-pitch fonts and is twice it otherwise.
void FixedMeasureFont(const LOGFONTA& font, int dpi, TEXTMETRICA* metrics) {
  long h = font.lfHeight != 0 ? std::labs(font.lfHeight) : std::lround(16.0 * dpi / 96.0);
  h = std::max<long>(1, h);
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = h;
  metrics->tmAscent = h * 4 / 5;
  metrics->tmDescent = h - metrics->tmAscent;
  metrics->tmAveCharWidth = font.lfWidth > 0 ? font.lfWidth : std::max<long>(1, (h + 1) / 2);
  bool fixedPitch = (font.lfPitchAndFamily & 3) == FIXED_PITCH;
  metrics->tmMaxCharWidth = fixedPitch ? metrics->tmAveCharWidth : 2 * metrics->tmAveCharWidth;
  metrics->tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  metrics->tmItalic = font.lfItalic;
  metrics->tmPitchAndFamily = font.lfPitchAndFamily;
  metrics->tmCharSet = font.lfCharSet;
}

SIZE FixedMeasureText(const LOGFONTA& font, int dpi, std::string_view text) {
  TEXTMETRICA metrics;
  FixedMeasureFont(font, dpi, &metrics);
  long characters = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;  // one per UTF-8 sequence
  return SIZE{characters * metrics.tmAveCharWidth, metrics.tmHeight};
}

void FixedMessageFont(int dpi, LOGFONTA* font) {
  *font = LOGFONTA{};
  font->lfHeight = -std::lround(12.0 * dpi / 96.0);
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = DEFAULT_CHARSET;
  font->lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(font->lfFaceName, "Segoe UI");
}

}  // namespace platform::internal
