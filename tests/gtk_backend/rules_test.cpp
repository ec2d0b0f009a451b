// The desktop backend's rules that need no display: which installed family
// stands in for a face, the dots-per-inch override, and the key table.
#include <gtest/gtest.h>

#include <set>

#include "platform/gtk/font_mapping.h"
#include "platform/gtk/key_mapping.h"
#include "platform/window.h"

namespace {

using platform::gtk::MapFaceToFamily;

// Each row gives the face asked for, whether a fixed-pitch font is wanted, the families reported
// as installed, and the family MapFaceToFamily must return.
struct FaceCase {
  const char* face;
  bool fixedPitch;
  std::set<std::string> installed;
  const char* family;
};

// Dialog faces, an empty face and unknown faces fall back to the desktop family passed in
// ("Cantarell") unless fixed pitch is wanted. A known face takes its installed look-alike: "Lucida
// Console" gives "Liberation Mono" when that is installed and "DejaVu Sans Mono" otherwise. With
// nothing installed, a generic name such as "Sans" or "Monospace" comes back. "ARIAL" finding
// "Liberation Sans" shows faces are matched without regard to case.
TEST(FaceMapping, FacesMapToTheDesktopFontOrInstalledLookAlikes) {
  const std::set<std::string> dejaVu = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
  const std::set<std::string> both = {"DejaVu Sans", "DejaVu Sans Mono", "Liberation Sans",
                                      "Liberation Mono"};
  const FaceCase cases[] = {
      {"MS Shell Dlg", false, dejaVu, "Cantarell"},
      {"ms shell dlg 2", false, dejaVu, "Cantarell"},
      {"Segoe UI", false, dejaVu, "Cantarell"},
      {"", false, dejaVu, "Cantarell"},
      {"", true, dejaVu, "DejaVu Sans Mono"},
      {"Lucida Console", true, dejaVu, "DejaVu Sans Mono"},
      {"Lucida Console", false, both, "Liberation Mono"},
      {"Courier New", false, {}, "Monospace"},
      {"Arial", false, dejaVu, "DejaVu Sans"},
      {"ARIAL", false, both, "Liberation Sans"},
      {"Arial", false, {}, "Sans"},
      {"Times New Roman", false, dejaVu, "DejaVu Serif"},
      {"DejaVu Serif", false, dejaVu, "DejaVu Serif"},
      {"No Such Face", false, dejaVu, "Cantarell"},
      {"No Such Face", true, dejaVu, "DejaVu Sans Mono"},
  };
  for (const FaceCase& c : cases) {
    // Answers from the case's installed set; strcasecmp lets the mapper ask for a family in any
    // case.
    auto installed = [&](const std::string& family) {
      for (const std::string& each : c.installed)
        if (strcasecmp(each.c_str(), family.c_str()) == 0) return true;
      return false;
    };
    EXPECT_EQ(MapFaceToFamily(c.face, c.fixedPitch, "Cantarell", installed), c.family)
        << "face \"" << c.face << "\" fixed " << c.fixedPitch;
  }
}

// Only plain decimal text in 48..960 gives a value, so 47 and 961 fall just outside. Empty text, a
// sign, an exponent, trailing letters and a number too big for any integer all give 0.
TEST(DpiOverride, OnlyWholeNumbersInRangeCount) {
  const std::pair<const char*, int> cases[] = {
      {"144", 144}, {"48", 48},  {"960", 960}, {"96", 96}, {"", 0},    {"47", 0},
      {"961", 0},   {"144x", 0}, {"-96", 0},   {"abc", 0}, {"1e3", 0}, {"99999999999999999999", 0},
  };
  for (auto [text, dpi] : cases)
    EXPECT_EQ(platform::gtk::ParseDpiOverride(text), dpi) << "\"" << text << "\"";
}

TEST(KeyMapping, KeysTheDialogManagerAndTheProgramUse) {
  using namespace platform;
  // Several keyvals share one virtual key (two each give VK_TAB and VK_RETURN). Lowercase letters
  // give their uppercase code and digits keep theirs. Keyvals with no entry, such as '!', give 0.
  const std::pair<unsigned, unsigned> cases[] = {
      {0xFF09, VK_TAB},    {0xFE20, VK_TAB},     {0xFF0D, VK_RETURN},
      {0xFF8D, VK_RETURN}, {0xFF1B, VK_ESCAPE},  {0x20, VK_SPACE},
      {0xFF08, VK_BACK},   {0xFF51, VK_LEFT},    {0xFF54, VK_DOWN},
      {0xFFE1, VK_SHIFT},  {0xFFE4, VK_CONTROL}, {0xFFE9, VK_MENU},
      {0xFFBE, VK_F1},     {0xFFC1, VK_F4},      {0xFFC9, VK_F12},
      {'a', 'A'},          {'Z', 'Z'},           {'7', '7'},
      {0xFFCA, 0},         {0xFFFF, 0},          {'!', 0},
  };
  // std::hex prints a failing keyval in the same hexadecimal form as the table.
  for (auto [keyval, virtualKey] : cases)
    EXPECT_EQ(gtk::VirtualKeyFromKeyval(keyval), virtualKey) << std::hex << keyval;
}

}  // namespace
