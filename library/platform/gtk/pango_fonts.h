// Fonts measured and drawn with Pango: a LOGFONTA becomes a Pango font
// description of the mapped family at an absolute pixel size, so the sizes
// the window system computes (already scaled to the dots per inch) are the
// sizes drawn.
#pragma once

#include <pango/pango.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/painting.h"

namespace platform::gtk {

class PangoFonts {
 public:
  // `context` is the screen's Pango context (taken over); the interface font
  // is GTK's "gtk-font-name" (family and size in points).
  PangoFonts(PangoContext* context, const std::string& interfaceFont);
  ~PangoFonts();
  PangoFonts(const PangoFonts&) = delete;
  PangoFonts& operator=(const PangoFonts&) = delete;

  void Measure(const LOGFONTA& font, int dpi, TEXTMETRICA* metrics);
  SIZE Extent(const LOGFONTA& font, int dpi, std::string_view text);
  // A layout of one line of `text` in `font`; the caller unrefs it.
  PangoLayout* Layout(const LOGFONTA& font, int dpi, std::string_view text);
  // The message font of the non-client metrics: the interface font.
  void MessageFont(int dpi, LOGFONTA* font) const;
  const std::string& InterfaceFamily() const { return interfaceFamily_; }
  std::string FamilyFor(const LOGFONTA& font);

 private:
  struct Pixels {
    double ascent = 0, descent = 0, approximateWidth = 0;
  };
  // Owned description of `font` at its pixel size.
  PangoFontDescription* Describe(const LOGFONTA& font, int dpi);
  Pixels MetricsOf(const PangoFontDescription* description);
  bool Installed(const std::string& family);

  PangoContext* context_;
  std::string interfaceFamily_ = "Sans";
  double interfacePoints_ = 10;
  std::map<std::string, bool> installed_;
  bool familiesListed_ = false;
};

}  // namespace platform::gtk
