/*
 * Turns command-line words into a DialogDescription one word at a time, in order, and AddChooser
 * supplies the fixed graphics-processor chooser. The private helpers match a prefix, split on a
 * separator, read a bounded count and format the error. Parsing starts from an empty description,
 * so later words such as a second title= or size= replace earlier ones, while buttons and rows
 * accumulate.
 */
#include "tools/popdialog-demo/dialog_description.h"

#include <cstdlib>

#include "gfxpick/mode_buttons.h"

namespace {

// On a match, rest gets the text after the prefix; on a mismatch, rest is left as it was.
bool StartsWith(const std::string& text, const char* prefix, std::string* rest) {
  std::string p(prefix);
  if (text.compare(0, p.size(), p) != 0) return false;
  *rest = text.substr(p.size());
  return true;
}

// A decimal number in [0, limit] with nothing else around it.
bool ParseCount(const std::string& text, int limit, int* out) {
  // At most nine digits keeps the running value below 1,000,000,000, so it cannot overflow int
  // before the limit check. Empty text and signs are refused.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return false;
  *out = value;
  return true;
}

// Starts with one empty part, so "" yields [""] and "a||b" yields ["a", "", "b"].
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

// Always returns false so callers can return it directly; a word over 60 bytes is shown as its
// first 60 bytes and "...".
bool Fail(std::string* error, const std::string& word, const char* why) {
  std::string shown = word.size() > 60 ? word.substr(0, 60) + "..." : word;
  *error = "word '" + shown + "': " + why;
  return false;
}

}  // namespace

// Each mode button is followed by a row break, and one more row break sets the cancel button
// apart; cancel has no description. The title is replaced rather than appended.
void AddChooser(DialogDescription* out) {
  out->title = gfxpick::kChooserTitle;
  for (const gfxpick::ModeButton& mode : gfxpick::kModeButtons) {
    DialogDescription::Entry entry;
    entry.button =
        ButtonDescription{mode.id, gfxpick::kModeButtonWidth, mode.caption, mode.description, true};
    out->entries.push_back(entry);
    out->entries.push_back(DialogDescription::Entry{true, {}});
  }
  out->entries.push_back(DialogDescription::Entry{true, {}});
  DialogDescription::Entry cancel;
  cancel.button =
      ButtonDescription{gfxpick::kCancelId, gfxpick::kCancelWidth, gfxpick::kCancelCaption, "", false};
  out->entries.push_back(cancel);
  out->bold = true;
}

bool ParseDialogDescription(const std::vector<std::string>& words, DialogDescription* out,
                            std::string* error) {
  *out = DialogDescription{};
  for (const std::string& word : words) {
    std::string rest;
    // Checked before any matching, so no word over 1040 bytes reaches the splitters or parsers.
    if (word.size() > kMaxDescriptionWord) return Fail(error, word, "too long");
    if (word == "chooser") {
      AddChooser(out);
    } else if (StartsWith(word, "title=", &rest)) {
      out->title = rest;
    } else if (StartsWith(word, "button=", &rest)) {
      std::vector<std::string> parts = SplitAt(rest, '|');
      // "button=ok|10|&OK|Accepts" gives four parts. Any further '|' makes five or more and is
      // refused, so no field can contain '|'.
      if (parts.size() < 3 || parts.size() > 4)
        return Fail(error, word, "expected NAME|WIDTH|CAPTION[|DESCRIPTION]");
      DialogDescription::Entry entry;
      entry.button.name = parts[0];
      if (!ParseCount(parts[1], kMaxDescribedWidth, &entry.button.width))
        return Fail(error, word, "the width is not a number from 0 to 1000");
      entry.button.caption = parts[2];
      if (parts.size() == 4) {
        entry.button.description = parts[3];
        entry.button.hasDescription = true;
      }
      out->entries.push_back(entry);
    } else if (word == "row") {
      out->entries.push_back(DialogDescription::Entry{true, {}});
    } else if (StartsWith(word, "size=", &rest)) {
      std::vector<std::string> parts = SplitAt(rest, ',');
      // "size=80,25" splits into "80" and "25"; "size=80" or "size=80,25,1" fails on the part
      // count.
      if (parts.size() != 2 || !ParseCount(parts[0], kMaxDescribedWidth, &out->width) ||
          !ParseCount(parts[1], kMaxDescribedWidth, &out->height))
        return Fail(error, word, "expected size=WIDTH,HEIGHT with numbers from 0 to 1000");
    } else if (StartsWith(word, "font=", &rest)) {
      if (!ParseCount(rest, kMaxDescribedFont, &out->fontHeight))
        return Fail(error, word, "the font height is not a number from 0 to 200");
    } else if (word == "bold") {
      out->bold = true;
    } else if (word == "resizable") {
      out->resizable = true;
    } else if (word == "minimize") {
      out->minimizeBox = true;
    } else if (word == "nosysmenu") {
      out->systemMenu = false;
    } else {
      return Fail(error, word, "unknown");
    }
    // Checked after every word because chooser adds several entries at once; row breaks count
    // toward the limit just as buttons do.
    if (out->entries.size() > kMaxDescribedEntries)
      return Fail(error, word, "more than 1000 buttons and rows");
  }
  return true;
}
