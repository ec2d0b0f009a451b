/*
 * Turns a LOGFONTA into a Pango font description at an absolute pixel size and measures or lays
 * out text with it. The constructor reads the interface family and point size from GTK's font
 * string. Describe maps the face name through MapFaceToFamily, checking names against a
 * lower-cased list of installed families that is read once, and sizes the font. Measure and Extent
 * each build a fresh description and read Pango's metrics, so the two report the same line height.
 * The Pango context is owned and is released in the destructor.
 */
#include "platform/gtk/pango_fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "include/ascii.h"
#include "platform/gtk/font_mapping.h"

namespace platform::gtk {
namespace {

std::string Lower(std::string text) { return AsciiLowerCopy(text); }

}  // namespace

PangoFonts::PangoFonts(PangoContext* context, const std::string& interfaceFont)
    : context_(context) {
  PangoFontDescription* description = pango_font_description_from_string(interfaceFont.c_str());
  if (const char* family = pango_font_description_get_family(description); family && *family)
    interfaceFamily_ = family;
  int size = pango_font_description_get_size(description);
  // Pango stores points unless the size is absolute, in which case it is pixels and is turned into
  // points at 96 dpi: "Sans 10" gives 10 points, an absolute 13 pixels gives 13 * 72 / 96 = 9.75
  // points.
  if (size > 0)
    interfacePoints_ = pango_font_description_get_size_is_absolute(description)
                           ? double(size) / PANGO_SCALE * 72.0 / 96.0
                           : double(size) / PANGO_SCALE;
  pango_font_description_free(description);
}

PangoFonts::~PangoFonts() { g_object_unref(context_); }

bool PangoFonts::Installed(const std::string& family) {
  // The family list is read on the first query only, so families installed later are not seen.
  // Keys are lower-cased, which makes the lookup case-insensitive.
  if (!familiesListed_) {
    familiesListed_ = true;
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_context_list_families(context_, &families, &count);
    for (int i = 0; i < count; ++i)
      installed_[Lower(pango_font_family_get_name(families[i]))] = true;
    g_free(families);
  }
  return installed_.count(Lower(family)) > 0;
}

std::string PangoFonts::FamilyFor(const LOGFONTA& font) {
  std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  // The low two bits of lfPitchAndFamily hold the pitch.
  bool fixedPitch = (font.lfPitchAndFamily & 3) == FIXED_PITCH;
  return MapFaceToFamily(face, fixedPitch, interfaceFamily_,
                         [this](const std::string& family) { return Installed(family); });
}

PangoFontDescription* PangoFonts::Describe(const LOGFONTA& font, int dpi) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, FamilyFor(font).c_str());
  // Zero or negative weights mean normal (400), and other weights are kept within Pango's range:
  // 50 becomes 100, and 1200 becomes 1000.
  long weight = font.lfWeight > 0 ? std::clamp<long>(font.lfWeight, 100, 1000) : 400;
  pango_font_description_set_weight(description, PangoWeight(weight));
  pango_font_description_set_style(description,
                                   font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Negative heights are the character (em) height, positive ones the cell
  // height (em plus internal leading); zero is the default of 16 pixels at
  // 96 dots per inch.
  double em = 0;
  if (font.lfHeight < 0) {
    em = double(-font.lfHeight);
  } else {
    // For a cell height, the font is probed at that size, and the em is then scaled so that ascent
    // plus descent equals the cell: for cell 20 and probe height 23.4, em = 400 / 23.4 ≈ 17.1. A
    // height of zero at 144 dpi gives a cell of 24.
    double cell = font.lfHeight > 0 ? double(font.lfHeight) : std::round(16.0 * dpi / 96.0);
    pango_font_description_set_absolute_size(description, cell * PANGO_SCALE);
    Pixels probe = MetricsOf(description);
    double height = probe.ascent + probe.descent;
    em = height > 0 ? cell * cell / height : cell;
  }
  // However small or degenerate the request, the size is never below one pixel.
  pango_font_description_set_absolute_size(description, std::max(1.0, em) * PANGO_SCALE);
  return description;
}

PangoFonts::Pixels PangoFonts::MetricsOf(const PangoFontDescription* description) {
  PangoFontMetrics* metrics = pango_context_get_metrics(context_, description, nullptr);
  Pixels out;
  out.ascent = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
  out.descent = double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
  out.approximateWidth =
      double(pango_font_metrics_get_approximate_char_width(metrics)) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  return out;
}

void PangoFonts::Measure(const LOGFONTA& font, int dpi, TEXTMETRICA* metrics) {
  PangoFontDescription* description = Describe(font, dpi);
  Pixels pixels = MetricsOf(description);
  // The em is read back in pixels from the absolute size that Describe set.
  double em = double(pango_font_description_get_size(description)) / PANGO_SCALE;
  pango_font_description_free(description);
  *metrics = TEXTMETRICA{};
  // Ascent and descent are each rounded up on their own, so glyphs are not clipped. For example,
  // 14.2 and 3.6 give 15 and 4, a height of 19, and with em 16 the internal leading is 3.
  metrics->tmAscent = std::lround(std::ceil(pixels.ascent));
  metrics->tmDescent = std::lround(std::ceil(pixels.descent));
  metrics->tmHeight = std::max<long>(1, metrics->tmAscent + metrics->tmDescent);
  metrics->tmInternalLeading = std::max<long>(0, metrics->tmHeight - std::lround(em));
  metrics->tmAveCharWidth =
      font.lfWidth > 0 ? font.lfWidth : std::max<long>(1, std::lround(pixels.approximateWidth));
  bool fixedPitch = (font.lfPitchAndFamily & 3) == FIXED_PITCH;
  // Variable-pitch fonts take the width of "W" as their widest character. This Extent call has
  // non-empty text, so it does not call Measure back.
  metrics->tmMaxCharWidth = fixedPitch
                                ? metrics->tmAveCharWidth
                                : std::max(metrics->tmAveCharWidth, Extent(font, dpi, "W").cx);
  // Only zero becomes FW_NORMAL here; the clamping done in Describe does not apply to the reported
  // weight.
  metrics->tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  metrics->tmItalic = font.lfItalic;
  metrics->tmPitchAndFamily = font.lfPitchAndFamily;
  metrics->tmCharSet = font.lfCharSet;
}

PangoLayout* PangoFonts::Layout(const LOGFONTA& font, int dpi, std::string_view text) {
  PangoLayout* layout = pango_layout_new(context_);
  PangoFontDescription* description = Describe(font, dpi);
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  // In single-paragraph mode, newlines stay on one line instead of breaking it.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  // Pango wants valid UTF-8; anything else is shown with replacement marks.
  if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), int(text.size()));
  } else {
    // Invalid sequences become replacement characters, and the result is NUL-terminated, hence the
    // length of -1.
    gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
  return layout;
}

SIZE PangoFonts::Extent(const LOGFONTA& font, int dpi, std::string_view text) {
  TEXTMETRICA metrics;
  // Empty text has no width but still has the font's full line height.
  if (text.empty()) {
    Measure(font, dpi, &metrics);
    return SIZE{0, metrics.tmHeight};
  }
  PangoLayout* layout = Layout(font, dpi, text);
  PangoRectangle logical;
  // Only the logical width is taken from the layout; the height comes from the font metrics,
  // computed as in Measure, so every line of a font is equally tall whatever its text.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  PangoFontDescription* description = Describe(font, dpi);
  Pixels pixels = MetricsOf(description);
  pango_font_description_free(description);
  long height = std::lround(std::ceil(pixels.ascent)) + std::lround(std::ceil(pixels.descent));
  return SIZE{logical.width, std::max<long>(1, height)};
}

void PangoFonts::MessageFont(int dpi, LOGFONTA* font) const {
  *font = LOGFONTA{};
  // A negative height is the em in pixels: 10 points at 96 dpi gives -lround(13.33) = -13.
  font->lfHeight = -std::lround(interfacePoints_ * dpi / 72.0);
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = DEFAULT_CHARSET;
  font->lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  // Copying at most LF_FACESIZE - 1 bytes into the zeroed struct keeps the name NUL-terminated.
  std::strncpy(font->lfFaceName, interfaceFamily_.c_str(), LF_FACESIZE - 1);
}

}  // namespace platform::gtk
