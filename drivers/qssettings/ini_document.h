// An INI file held as its lines, so that a store changes only the line of
// its key and keeps comments, unknown lines and other sections as they were.
//
// Reading rules (any bytes are accepted; nothing is an error):
// - lines end at LF; one CR before the LF is dropped; a last line without LF
//   counts; a UTF-8 byte-order mark at the start is skipped;
// - a line holding a NUL byte is ignored (kept verbatim when writing);
// - leading spaces and tabs are skipped; empty lines and lines starting with
//   ';' or '#' are comments;
// - "[name]" starts a section (text after the first ']' is ignored; a '['
//   line without ']' is ignored); keys before the first section belong to
//   the unnamed section "";
// - "key=value": key and value are trimmed of spaces and tabs, then the value
//   is unescaped ("\\" is a backslash, "\xHH" the byte HH except 00; any other
//   backslash is kept as it is); a line without '=' or with an empty key is
//   ignored;
// - section and key names match ignoring ASCII case; a section may appear
//   several times (its keys are merged); of several lines with the same key
//   in the same section the first one counts.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qssettings {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view bytes);

  // The value of `key` in `section`; null when missing.
  const std::string* Find(std::string_view section, std::string_view key) const;

  // Sets the value: rewrites the line that counts and drops later duplicates
  // of it, or adds the key at the end of its section, or adds the section at
  // the end of the file. The caller checks the names first (IsValidKey,
  // IsValidSection).
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The file text: every line followed by LF.
  std::string Serialize() const;

  // Names that survive a write and a read unchanged.
  static bool IsValidKey(std::string_view key);
  static bool IsValidSection(std::string_view section);

  // The value as written after '=' (exact round trip through the reader).
  static std::string EscapeValue(std::string_view value);
  static std::string UnescapeValue(std::string_view text);

 private:
  struct Entry {
    std::size_t line = 0;                // the line that counts
    std::vector<std::size_t> duplicates; // later lines with the same key
    std::string value;
  };

  void Index();

  std::vector<std::string> lines_;
  std::map<std::string, Entry> entries_;         // folded section + '\n' + folded key
  std::map<std::string, std::size_t> insertAt_;  // folded section -> line after its last key
};

}  // namespace qssettings
