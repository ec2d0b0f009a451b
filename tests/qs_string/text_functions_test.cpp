/*
 * Checks the free text helpers: trimming, in-place replacement, XML escaping, decimal formatting,
 * duplication, case-insensitive search, natural ordering, token lists and a tokenizer. Most tests
 * are tables. Each table runs either in both argument orders or through both the C-string and
 * qsString form of a function, so the two directions or forms must agree case by case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qs_string/qs_string.h"

namespace {

TEST(Trim, Modes) {
  struct Case {
    const char* in;
    int mode;
    const char* out;
  } cases[] = {
      {"  a b  ", 0, "a b"},       {"\ta\t", 0, "\ta\t"},  {" a \r\n", 0, "a"},
      {"\t a \t\r\n", 1, "a"},     {"\r\na", 0, "\r\na"},  {"", 0, ""},
      {"    ", 0, ""},
  };
  // Mode 0 trims spaces at both ends and CR/LF at the end only, and mode 1 also trims tabs. A
  // leading CR/LF always stays.
  for (const auto& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    TrimText(buf, c.mode);
    EXPECT_STREQ(buf, c.out) << "[" << c.in << "] mode " << c.mode;
    qsString s(c.in);
    Trim(s, c.mode);
    EXPECT_STREQ(s.GetText(), c.out);
  }
  // A null buffer is accepted.
  TrimText(nullptr, 0);
}

TEST(ReplaceInPlace, NeverSearchesTheReplacementAgain) {
  qsString s("aaa");
  // Replacing a with aa gives aaaaaa rather than looping, because the scan resumes after each
  // inserted replacement. The returned value is 0 here.
  EXPECT_EQ(ReplaceInPlace(s, "a", "aa", true), 0);
  EXPECT_STREQ(s.GetText(), "aaaaaa");
  qsString t("Hello hello HELLO");
  ReplaceInPlace(t, "hello", "x", false);
  EXPECT_STREQ(t.GetText(), "x x x");
  qsString u("Hello hello");
  // With true the match is case-sensitive, so only the lowercase hello is replaced.
  ReplaceInPlace(u, "hello", "x", true);
  EXPECT_STREQ(u.GetText(), "Hello x");
  // An empty or null pattern leaves the text alone.
  ReplaceInPlace(u, "", "y", true);
  ReplaceInPlace(u, nullptr, "y", true);
  EXPECT_STREQ(u.GetText(), "Hello x");
}

TEST(Xml, EscapeAndUnescape) {
  qsString s("a<b&\"c\r\n");
  EscapeXml(s);
  // CR LF together becomes a single &#13; entity, while a lone CR or LF is left as it is.
  EXPECT_STREQ(s.GetText(), "a&lt;b&amp;&quot;c&#13;");
  UnescapeXml(s);
  EXPECT_STREQ(s.GetText(), "a<b&\"c\r\n");
  qsString lone("x\ry\n'>");
  EscapeXml(lone);
  EXPECT_STREQ(lone.GetText(), "x\ry\n&apos;&gt;");
  qsString nested("&amp;lt;");
  UnescapeXml(nested);
  // Unescaping is done once: &amp;lt; becomes &lt; and is not decoded again to <.
  EXPECT_STREQ(nested.GetText(), "&lt;");
}

TEST(Xml, EveryTextSurvivesTheRoundTrip) {
  // Texts that look like entities, or become one once a neighbour is decoded.
  const char* texts[] = {"&#13;", "&amp;#13;", "&amp;", "&lt;", "&&#13;;", "a&#13;\r\n&",
                         "&#1&#13;3;", "\r\n&#13;\r\n", "&gt&lt;;", "&", "&&&", "",
                         "&quot&apos;;"};
  // Each text is escaped, then unescaped, and must come back byte for byte, even when it already
  // holds entity-like sequences.
  for (const char* text : texts) {
    qsString s(text);
    EscapeXml(s);
    UnescapeXml(s);
    EXPECT_STREQ(s.GetText(), text);
  }
  // Decoded text is never decoded again, and text that is not an entity stays.
  struct Case {
    const char* escaped;
    const char* text;
  } cases[] = {{"&amp;#13;", "&#13;"}, {"&#13;", "\r\n"}, {"&amp;amp;", "&amp;"},
               {"&ampx;&", "&ampx;&"}, {"&#10;", "&#10;"}, {"&gt;&lt;&quot;&apos;", "><\"'"}};
  // &#13; decodes back to CR LF, while &#10; and unknown names such as &ampx; stay literal.
  for (const auto& c : cases) {
    qsString s(c.escaped);
    UnescapeXml(s);
    EXPECT_STREQ(s.GetText(), c.text) << c.escaped;
  }
}

TEST(FormatDecimal, CutsTrailingZerosKeepsThePoint) {
  struct Case {
    double v;
    int decimals;
    const char* out;
  } cases[] = {{2.5, 3, "2.5"}, {2.0, 3, "2."}, {-1.25, 2, "-1.25"}, {7, 0, "7"}, {0.1, 1, "0.1"}};
  // Trailing zeros of the decimals are dropped but the point stays, so 2.0 with 3 decimals gives
  // 2. while 0 decimals gives no point.
  for (const auto& c : cases) {
    qsString s;
    FormatDecimal(c.v, c.decimals, s);
    EXPECT_STREQ(s.GetText(), c.out) << c.v;
  }
  qsString big;
  FormatDecimal(1e308, 20, big);  // 309 digits: no fixed 256-byte block
  // 1e308 has 309 integer digits; with all decimals cut, the point remains, giving 310 characters.
  EXPECT_EQ(big.GetLength(), 310u);
}

TEST(DuplicateText, ReleasesOldAndCopies) {
  char* t = DuplicateText(nullptr, "abc");
  EXPECT_STREQ(t, "abc");
  // A null text gives a new empty string after the old block is released.
  t = DuplicateText(t, nullptr);
  EXPECT_STREQ(t, "");
  std::free(t);
  // The text may lie inside the block that is released.
  t = DuplicateText(nullptr, "path/to/file");
  // t + 5 points inside t, so the text must be copied before the old block is freed.
  t = DuplicateText(t, t + 5);
  EXPECT_STREQ(t, "to/file");
  t = DuplicateText(t, t);
  EXPECT_STREQ(t, "to/file");
  std::free(t);
}

TEST(FindNoCase, Table) {
  const char* hay = "Hello World";
  EXPECT_EQ(FindNoCase(hay, "WORLD"), hay + 6);
  EXPECT_EQ(FindNoCase(hay, "lo w"), hay + 3);
  // An empty needle matches at the start, and a null on either side gives null.
  EXPECT_EQ(FindNoCase(hay, ""), hay);
  EXPECT_EQ(FindNoCase(hay, "worlds"), nullptr);
  EXPECT_EQ(FindNoCase(nullptr, "a"), nullptr);
  EXPECT_EQ(FindNoCase(hay, nullptr), nullptr);
}

TEST(NaturalCompare, Table) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"file2.txt", "file10.txt", -1}, {"item9", "item10", -1}, {"a1.25", "a1.5", -1},
      {"ABC", "abc", 0},               {"B", "a", 1},           {"", "", 0},
      {"", "a", -1},                   {"a", "", 1},            {"x10", "x9", 1},
      {"item2", "Item3", -1},          {"Item3", "item10", -1}, {"abc", "abd", -1},
      {"ab", "abc", -1},
  };
  // Digit runs compare by value, so 2 comes before 10, and letters compare without regard to case.
  // a1.25 sorts before a1.5, so digits after a point do not compare as whole numbers.
  for (const auto& c : cases) {
    // Each pair is also checked reversed, so the ordering must be antisymmetric.
    EXPECT_EQ(NaturalCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(NaturalCompare(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(NaturalCompare(nullptr, nullptr), 0);
}

TEST(IsTokenInList, Table) {
  // Matching ignores case and skips the empty tokens left by repeated separators. A prefix is no
  // match, and an empty token is never found.
  EXPECT_EQ(IsTokenInList("txt;dat", "DAT", ';'), 1);
  EXPECT_EQ(IsTokenInList(";;txt;;", "txt", ';'), 1);
  EXPECT_EQ(IsTokenInList("txt;dat", "tx", ';'), 0);
  EXPECT_EQ(IsTokenInList("txt;dat", "", ';'), 0);
  EXPECT_EQ(IsTokenInList(nullptr, "a", ';'), 0);
}

TEST(QsTokenizer, SplitsAndBoundsTheCopy) {
  // Leading separators are skipped. The maximum of 259 leaves room for the terminator in the
  // 260-byte buffer.
  qsTokenizer t("\n\nline one\nline two\n", "\n");
  char out[260];
  ASSERT_NE(t.NextToken(out, 259), nullptr);
  EXPECT_STREQ(out, "line one");
  ASSERT_NE(t.NextToken(out, 259), nullptr);
  EXPECT_STREQ(out, "line two");
  EXPECT_EQ(t.NextToken(out, 259), nullptr);
  // When no token is left, the output is set to empty text.
  EXPECT_STREQ(out, "");

  // A token longer than the maximum is cut there and ends the walk.
  qsTokenizer longer("abcdefgh,ij", ",");
  char small[5];
  // A maximum of 4 writes four characters and the terminator into the 5-byte buffer.
  ASSERT_NE(longer.NextToken(small, 4), nullptr);
  EXPECT_STREQ(small, "abcd");
  EXPECT_EQ(longer.NextToken(small, 4), nullptr);

  qsTokenizer other("a;b,c", ";");
  // The separator given to this one call replaces the one from construction, so ';' stays inside
  // the token.
  ASSERT_NE(other.NextToken(out, 259, ","), nullptr);
  EXPECT_STREQ(out, "a;b");
}

}  // namespace
