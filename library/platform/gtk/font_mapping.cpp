/*
 * Maps a requested face name to an installed family, comparing names in lowercase. Dialog faces
 * map to the interface family, and known fixed-pitch, sans-serif and serif faces map to look-alike
 * families in order of preference. Any other face stays itself when installed, with a pitch-based
 * fallback when it is not.
 */
#include "platform/gtk/font_mapping.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "include/ascii.h"

namespace platform::gtk {
namespace {

// ASCII lowering lets the name lists below match whatever case the program uses.
std::string Lower(std::string_view text) { return AsciiLowerCopy(text); }

bool IsOneOf(const std::string& lowered, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (lowered == name) return true;
  return false;
}

// The fallback is returned without asking `installed` about it.
std::string FirstInstalled(std::initializer_list<const char*> candidates, const char* fallback,
                           const std::function<bool(const std::string&)>& installed) {
  for (const char* candidate : candidates)
    if (installed(candidate)) return candidate;
  return fallback;
}

}  // namespace

std::string MapFaceToFamily(std::string_view face, bool fixedPitch,
                            const std::string& interfaceFamily,
                            const std::function<bool(const std::string&)>& installed) {
  std::string name = Lower(face);
  // The dialog font and the message font are "whatever the desktop uses".
  if (IsOneOf(name, {"", "ms shell dlg", "ms shell dlg 2", "segoe ui", "ms sans serif", "tahoma",
                     "system"}))
    return fixedPitch
               ? FirstInstalled({"Liberation Mono", "DejaVu Sans Mono"}, "Monospace", installed)
               : interfaceFamily;
  // Example: "Courier New" lowers to "courier new" and yields Liberation Mono if installed, else
  // DejaVu Sans Mono, else Monospace.
  if (IsOneOf(name, {"lucida console", "courier new", "courier", "consolas"}))
    return FirstInstalled({"Liberation Mono", "DejaVu Sans Mono"}, "Monospace", installed);
  if (IsOneOf(name, {"arial", "helvetica", "verdana"}))
    return FirstInstalled({"Liberation Sans", "DejaVu Sans"}, "Sans", installed);
  if (IsOneOf(name, {"times new roman", "times"}))
    return FirstInstalled({"Liberation Serif", "DejaVu Serif"}, "Serif", installed);
  // An unlisted face is checked and returned in its original spelling, not lowercased.
  std::string asked(face);
  if (installed(asked)) return asked;
  return fixedPitch
             ? FirstInstalled({"Liberation Mono", "DejaVu Sans Mono"}, "Monospace", installed)
             : interfaceFamily;
}

}  // namespace platform::gtk
