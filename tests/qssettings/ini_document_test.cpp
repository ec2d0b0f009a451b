/*
 * Tests IniDocument parsing, serialising and editing. Parse cases are checked through Lookup,
 * which turns a missing key into nullopt. The write tests call Set, serialise, and then either
 * parse the result again to show that values survive or compare the text to show that only the
 * key's lines change. The name tests list which key and section names the class accepts.
 */
#include "drivers/qssettings/ini_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qssettings::IniDocument;

// A literal with embedded NUL bytes, without its terminator.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the literal's terminator, so N - 1 keeps every byte including embedded NULs, which a
  // const char* constructor would cut at the first one.
  return std::string(text, N - 1);
}

// Copies the value so that nullopt stands for a missing key while a present empty value stays
// distinct.
std::optional<std::string> Lookup(const IniDocument& doc, const char* section, const char* key) {
  const std::string* v = doc.Find(section, key);
  return v ? std::optional<std::string>(*v) : std::nullopt;
}

TEST(IniDocumentRead, FollowsTheReadingRules) {
  // 100000 characters on one line with no line end after it, to show there is no line length
  // limit.
  const std::string longValue(100000, 'v');
  struct Case {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"plain", "[s]\nk=v\n", "s", "k", "v"},
      {"CRLF line ends", "[s]\r\nk=v\r\n", "s", "k", "v"},
      {"no line end at the end", "[s]\nk=v", "s", "k", "v"},
      {"byte-order mark", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
      {"blanks around names and value", "  [ s ]  \n\t k \t=  v w \t\n", "s", "k", "v w"},
      {"names ignore case", "[Znjstart]\nLANG_code=de\n", "znjstart", "lang_code", "de"},
      {"value keeps '=' and ';'", "[s]\nk=a=b;c\n", "s", "k", "a=b;c"},
      {"empty value", "[s]\nk=\n", "s", "k", ""},
      {"first duplicate key counts", "[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"repeated sections merge", "[s]\na=1\n[t]\na=9\n[s]\nb=2\n", "s", "b", "2"},
      {"key of another section", "[s]\na=1\n[t]\nb=2\n", "s", "b", std::nullopt},
      {"comment lines", "[s]\n;k=1\n#k=2\nk=3\n", "s", "k", "3"},
      {"line with a NUL byte is ignored", Bytes("[s]\nk=1\0x\nk=2\n"), "s", "k", "2"},
      {"'[' without ']' keeps the section", "[s]\n[broken\nk=1\n", "s", "k", "1"},
      {"keys before any section", "k=1\n[s]\n", "", "k", "1"},
      {"line without '='", "[s]\nk\n", "s", "k", std::nullopt},
      {"empty key", "[s]\n=v\n", "s", "", std::nullopt},
      {"lone CR stays in the value", "[s]\nk=a\rb\n", "s", "k", "a\rb"},
      {"escaped backslash and byte", "[s]\nk=a\\\\b\\x41\n", "s", "k", "a\\bA"},
      {"other backslashes stay", "[s]\nk=C:\\dir\\new\\\n", "s", "k", "C:\\dir\\new\\"},
      {"\\x00 and bad hex stay literal", "[s]\nk=\\x00\\xZZ\\x4\n", "s", "k", "\\x00\\xZZ\\x4"},
      {"long line", "[s]\nk=" + longValue, "s", "k", longValue},
      {"empty file", "", "s", "k", std::nullopt},
  };
  // Each case is parsed fresh and looked up once, and what names the failing case.
  for (const auto& c : cases)
    EXPECT_EQ(Lookup(IniDocument::Parse(c.file), c.section, c.key), c.expected) << c.what;
}

TEST(IniDocumentWrite, ValuesRoundTripExactly) {
  std::string everyByte;
  // Every byte value except NUL, 1 through 255.
  for (int b = 1; b < 256; ++b) everyByte += char(b);
  const std::string values[] = {
      "",           " leading",      "trailing ", "\tboth\t",   "line\nbreak\r\n", "back\\slash\\",
      "\\x41",      "\\\\",          "=start",    ";comment",   "#hash",           "[bracket]",
      "\x7F del",   "caf\xC3\xA9",   " ",         everyByte,
  };
  for (const auto& value : values) {
    IniDocument doc;
    doc.Set("sec", "key", value);
    // A write-then-read round trip: Serialize must encode whatever Parse would strip or interpret,
    // such as edge blanks, line ends, backslashes and leading comment or section characters.
    IniDocument reread = IniDocument::Parse(doc.Serialize());
    // On failure the escaped form is printed to show what was written.
    EXPECT_EQ(Lookup(reread, "sec", "key"), value) << IniDocument::EscapeValue(value);
  }
}

TEST(IniDocumentWrite, ChangesOnlyTheLinesOfTheKey) {
  struct Case {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    std::string after;
  } cases[] = {
      {"rewrites in place, keeps comments",
       "; top\n[s]\na=1\n# note\nk=old\n\n[t]\nk=x\n", "s", "k",
       "; top\n[s]\na=1\n# note\nk=new\n\n[t]\nk=x\n"},
      {"drops later duplicates", "[s]\nk=1\nj=2\nK=3\n", "s", "k", "[s]\nk=new\nj=2\n"},
      {"adds after the last key of the section", "[s]\na=1\n\n; tail\n[t]\n", "s", "k",
       "[s]\na=1\nk=new\n\n; tail\n[t]\n"},
      {"adds to a repeated section at its last key", "[s]\na=1\n[t]\n[S]\nb=2\n", "s", "k",
       "[s]\na=1\n[t]\n[S]\nb=2\nk=new\n"},
      {"adds a new section at the end", "[t]\nx=1", "s", "k", "[t]\nx=1\n\n[s]\nk=new\n"},
      {"new section in an empty file", "", "s", "k", "[s]\nk=new\n"},
      {"keeps NUL lines verbatim", Bytes("[s]\nk\0=1\n"), "s", "k",
       Bytes("[s]\nk=new\nk\0=1\n")},
  };
  // Set keeps comments, blank lines and other sections untouched, and drops later duplicates of
  // the key whatever their case. A missing key goes after the last key of the section's last
  // occurrence, or into a new section at the end.
  for (const auto& c : cases) {
    IniDocument doc = IniDocument::Parse(c.before);
    doc.Set(c.section, c.key, "new");
    EXPECT_EQ(doc.Serialize(), c.after) << c.what;
    // After Set, the document in memory also returns the new value without parsing again.
    EXPECT_EQ(Lookup(doc, c.section, c.key), "new") << c.what;
  }
}

TEST(IniDocumentNames, RefusesNamesThatWouldNotReadBack) {
  struct Case {
    const char* name;
    bool key;
    bool section;
  } cases[] = {
      {"lang_code", true, true}, {"exedir$", true, true}, {"Morwick/lisp", true, true},
      {"", false, false},        {" k", false, false},    {"k ", false, false},
      {"a=b", false, true},      {"a]b", true, false},    {"[k", false, true},
      {";k", false, true},       {"#k", false, true},     {"a\nb", false, false},
      {"a\x7F", false, false},
  };
  // Keys may not contain '=' or start with '[', ';' or '#', and sections may not contain ']'.
  // Neither may be empty, have edge blanks, or contain line breaks or DEL.
  for (const auto& c : cases) {
    EXPECT_EQ(IniDocument::IsValidKey(c.name), c.key) << c.name;
    EXPECT_EQ(IniDocument::IsValidSection(c.name), c.section) << c.name;
  }
}

}  // namespace
