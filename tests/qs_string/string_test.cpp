/*
 * Pins the behaviour of qsString and of qsStringUtf8, which keeps a UTF-16 twin of its narrow
 * text. The qsString tests fix the exact capacities produced by assigning and appending, and the
 * reading of a null buffer as empty. They also cover assigning and appending from the string's own
 * text, comparison, search, slicing, case changes and the length recount after direct buffer
 * writes. The qsStringUtf8 tests check that the twin follows changes made through the base class,
 * that invalid input on either side gives empty text, and how GetWideRange clamps its bounds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "qs_string/qs_string.h"

namespace {

// Capacities are exact values: an 8-character text gets 14 but a 9-character one gets 13, so
// capacity does not rise steadily with length.
TEST(QsString, GrowthRuleGivesTheCapacities) {
  struct Case {
    const char* text;
    std::uint32_t capacity;
  } cases[] = {{"", 6}, {"12345678", 14}, {"123456789", 13}, {"1234567890123", 18}};
  for (const auto& c : cases) {
    qsString s;
    s.Assign(c.text);
    EXPECT_EQ(s.GetCapacity(), c.capacity) << c.text;
    EXPECT_STREQ(s.GetText(), c.text);
  }
  std::string hundred(100, 'x');
  EXPECT_EQ(qsString(hundred.c_str()).GetCapacity(), 134u);
  qsString fresh;
  // GetBuffer on a fresh string yields an empty, writable text and leaves a capacity of 6.
  EXPECT_STREQ(fresh.GetBuffer(), "");
  EXPECT_EQ(fresh.GetCapacity(), 6u);
}

TEST(QsString, NullBufferReadsAsEmpty) {
  qsString s;
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(s.GetLength(), 0u);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(s == qsString(""));
  // Comparing with a null pointer is false even though the string reads as empty, while comparing
  // with an empty literal is true.
  EXPECT_FALSE(s == static_cast<const char*>(nullptr));
  EXPECT_TRUE(s == "");
  qsString null(static_cast<const char*>(nullptr));
  // Construction from null leaves the capacity at zero.
  EXPECT_EQ(null.GetCapacity(), 0u);
}

TEST(QsString, AssignReusesLargeEnoughBufferAndNeverShrinks) {
  qsString s("a fairly long text of some size");
  std::uint32_t cap = s.GetCapacity();
  // The shorter text reuses the existing block; the capacity never drops.
  s = "short";
  EXPECT_EQ(s.GetCapacity(), cap);
  EXPECT_STREQ(s.GetText(), "short");
  EXPECT_EQ(s.GetLength(), 5u);
  // Assigning null empties the text but keeps the block.
  s = static_cast<const char*>(nullptr);
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(s.GetCapacity(), cap);
}

TEST(QsString, AssignNullToFreshStringSizesForOneByte) {
  qsString s;
  s.Assign(nullptr);
  // Null is sized like a one-byte text: 7, one more than the 6 of the empty text.
  EXPECT_EQ(s.GetCapacity(), 7u);
  EXPECT_STREQ(s.GetText(), "");
}

TEST(QsString, AssignOwnTailCopiesCorrectly) {
  qsString s("hello world");
  // The source points into the string's own buffer, so the copy must cope with the overlap to give
  // world.
  s.Assign(s.GetText() + 6);
  EXPECT_STREQ(s.GetText(), "world");
  EXPECT_EQ(s.GetLength(), 5u);
  qsString& alias = s;
  s = alias;  // self-assignment changes nothing
  EXPECT_STREQ(s.GetText(), "world");
}

TEST(QsString, AppendGrowsAndAppendsOwnText) {
  qsString s;
  s += "abc";
  EXPECT_STREQ(s.GetText(), "abc");
  // s += s doubles the text although source and destination are the same. Appending its own tail
  // at offset 3 then adds abc from the doubled text.
  s += s;
  EXPECT_STREQ(s.GetText(), "abcabc");
  s += s.GetText() + 3;
  EXPECT_STREQ(s.GetText(), "abcabcabc");
  s += 'x';
  // Appending null changes nothing.
  s += static_cast<const char*>(nullptr);
  EXPECT_STREQ(s.GetText(), "abcabcabcx");
  EXPECT_EQ(s.GetLength(), 10u);
  EXPECT_STREQ((qsString("a") + "b" + 'c' + qsString("d")).GetText(), "abcd");
}

TEST(QsString, AppendingCharactersFollowsTheGrowthRule) {
  // Capacities as assigning each concatenation would give: the block is
  // replaced only when the text no longer fits.
  qsString s;
  // Lengths 1 to 6 fit the first 7-byte block and lengths 7 to 12 fit the 13-byte one. The
  // thirteenth character moves the text to an 18-byte block.
  std::uint32_t expected[] = {7, 7, 7, 7, 7, 7, 13, 13, 13, 13, 13, 13, 18};
  for (std::uint32_t cap : expected) {
    s += 'a';
    EXPECT_EQ(s.GetCapacity(), cap) << s.GetLength();
  }
  EXPECT_STREQ(s.GetText(), "aaaaaaaaaaaaa");
  s += '\0';  // the empty text: nothing changes
  EXPECT_EQ(s.GetLength(), 13u);
  qsString fresh;
  // Appending a NUL character is a no-op even on a fresh string, whose capacity stays at 6.
  fresh += '\0';
  EXPECT_EQ(fresh.GetCapacity(), 6u);
  EXPECT_STREQ(fresh.GetText(), "");
}

TEST(QsString, CompareAndEquality) {
  EXPECT_EQ(qsString("abc").Compare(qsString("abd")), -1);
  EXPECT_EQ(qsString("abd").Compare(qsString("abc")), 1);
  EXPECT_EQ(qsString("abc").Compare(qsString("abc")), 0);
  // 0xC3 sorts above a because bytes compare as unsigned; as a signed char it would be negative.
  EXPECT_EQ(qsString("\xC3").Compare(qsString("a")), 1);  // unsigned bytes
  EXPECT_EQ(qsString("ABC").CompareNoCase(qsString("abc")), 0);
  // CompareNoCase is held only to the sign of its result here, not to -1.
  EXPECT_LT(qsString("abc").CompareNoCase(qsString("ABD")), 0);
  EXPECT_TRUE(qsString("x") != qsString("y"));
}

TEST(QsString, FindLeftRight) {
  qsString s("abcabc");
  struct Case {
    const char* pattern;
    int start;
    int expected;
  } cases[] = {{"bc", 0, 1}, {"bc", 2, 4}, {"bc", 5, -1}, {"", 3, 3},
               {"", 6, 6},   {"a", 7, -1}, {"", 7, -1},   {"zz", 0, -1}};
  // An empty pattern matches at the start position for any start from 0 to the length, 6 included.
  // A start past the end gives -1 for every pattern.
  for (const auto& c : cases) EXPECT_EQ(s.Find(c.pattern, c.start), c.expected) << c.pattern;
  EXPECT_EQ(s.Find(nullptr), -1);
  EXPECT_STREQ(s.Left(0).GetText(), "");
  EXPECT_STREQ(s.Left(2).GetText(), "ab");
  EXPECT_STREQ(s.Left(99).GetText(), "abcabc");
  EXPECT_STREQ(s.Right(2).GetText(), "bc");
  EXPECT_STREQ(s.Right(6).GetText(), "abcabc");
  // A count past the length gives the whole text, and a negative count gives empty text.
  EXPECT_STREQ(s.Right(-1).GetText(), "");
}

TEST(QsString, TruncateUpperLowerReplace) {
  qsString s("Hello");
  s.Truncate(3);
  EXPECT_STREQ(s.GetText(), "Hel");
  s.Truncate(1000);  // beyond the capacity: nothing changes
  EXPECT_STREQ(s.GetText(), "Hel");
  qsString none;
  none.Truncate(2);
  // Truncating a string with no text leaves it at the 6-byte capacity of an empty string.
  EXPECT_EQ(none.GetCapacity(), 6u);
  qsString u("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9");
  // Case changes touch ASCII letters only. The UTF-8 bytes of ß and é stay as they are in both
  // directions.
  u.MakeUpper();
  EXPECT_STREQ(u.GetText(), "STRA\xC3\x9F" "E \xC3\xA9T\xC3\xA9");
  u.MakeLower();
  EXPECT_STREQ(u.GetText(), "stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9");
  // Replace scans left to right without overlap: aaa holds one aa, giving ba. An empty pattern
  // replaces nothing.
  EXPECT_STREQ(qsString("aaa").Replace("aa", "b").GetText(), "ba");
  EXPECT_STREQ(qsString("abc").Replace("", "x").GetText(), "abc");
  EXPECT_STREQ(qsString("a.b.c").Replace(".", "").GetText(), "abc");
}

TEST(QsString, StaleLengthIsRecountedWithinTheBlock) {
  qsString s("abcdef");
  std::strcpy(s.GetBuffer(), "xy");
  // After writing through GetBuffer the cached length is stale, and MarkLengthStale makes
  // GetLength count again.
  s.MarkLengthStale();
  EXPECT_EQ(s.GetLength(), 2u);
  // A buffer filled to the brim without terminator is cut, not overread.
  char* b = s.GetBuffer();
  std::memset(b, 'z', s.GetCapacity());
  s.MarkLengthStale();
  // The recount stops at the capacity and reports capacity minus one.
  EXPECT_EQ(s.GetLength(), s.GetCapacity() - 1);
}

TEST(QsString, AssignWideSizesForTheRealConversion) {
  // Twelve units, 36 bytes in UTF-8: one byte per unit would overflow.
  std::u16string wide(12, u'\u20AC');
  qsString s;
  s.AssignWide(wide.c_str());
  EXPECT_EQ(s.GetLength(), 36u);
  EXPECT_EQ(std::strlen(s.GetText()), 36u);
  // A lone high surrogate is invalid UTF-16 and yields empty text.
  const char16_t bad[] = {char16_t(0xD800), 0};
  s.AssignWide(bad);
  EXPECT_STREQ(s.GetText(), "");
  s.AssignWide(nullptr);
  EXPECT_STREQ(s.GetText(), "");
}

TEST(QsString, AssignIntegerAndMove) {
  qsString s;
  s.AssignInteger(-2147483647 - 1);
  EXPECT_STREQ(s.GetText(), "-2147483648");
  qsString moved(std::move(s));
  EXPECT_STREQ(moved.GetText(), "-2147483648");
  EXPECT_STREQ(s.GetText(), "");  // NOLINT: a moved-from string is empty
}

TEST(QsStringUtf8, TwinFollowsNarrowChanges) {
  qsStringUtf8 s("caf\xC3\xA9");
  // é is two UTF-8 bytes but one UTF-16 unit, so the wide length is 4.
  EXPECT_EQ(std::u16string(s.GetWide()), u"caf\u00E9");
  EXPECT_EQ(s.GetWideLength(), 4);
  s.MakeUpper();  // through the base class
  EXPECT_EQ(std::u16string(s.GetWide()), u"CAF\u00E9");
  // Appending through a qsString reference, not the subclass, still updates the twin.
  static_cast<qsString&>(s) += "!";
  EXPECT_EQ(std::u16string(s.GetWide()), u"CAF\u00E9!");
}

TEST(QsStringUtf8, WideAssignment) {
  // The last character is a surrogate pair, so four single units plus two give a wide length of 6,
  // while the UTF-8 text has 10 bytes.
  qsStringUtf8 s(u"\u00E9t\u00E9 \xD83D\xDE00");
  EXPECT_STREQ(s.GetText(), "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(s.GetWideLength(), 6);
  // A lone low surrogate after a empties the whole text and leaves the twin null. A null input, by
  // contrast, gives an empty twin that is present.
  const char16_t bad[] = {u'a', char16_t(0xDC00), 0};
  s.AssignWide(bad);
  EXPECT_STREQ(s.GetText(), "");
  EXPECT_EQ(s.GetWide(), nullptr);  // until the next change
  s = "x";
  EXPECT_EQ(std::u16string(s.GetWide()), u"x");
  s.AssignWide(nullptr);
  EXPECT_STREQ(s.GetText(), "");
  ASSERT_NE(s.GetWide(), nullptr);
  EXPECT_EQ(s.GetWide()[0], 0);
}

TEST(QsStringUtf8, AssignWideFromItsOwnTwin) {
  // The twin is released during the assignment; the text must be read first.
  for (const char* text : {"caf\xC3\xA9 au lait", "x"}) {
    qsStringUtf8 s(text);
    // The source is the string's own twin, or a pointer into it.
    s.AssignWide(s.GetWide());
    EXPECT_STREQ(s.GetText(), text);
    EXPECT_EQ(std::u16string(s.GetWide()).size(), std::size_t(s.GetWideLength()));
    // Skipping one UTF-16 unit drops the first narrow byte here, because c and x are single bytes.
    s.AssignWide(s.GetWide() + 1);  // a tail of the twin
    EXPECT_STREQ(s.GetText(), text + 1);
  }
}

TEST(QsStringUtf8, InvalidNarrowGivesEmptyTwin) {
  // 0xFF and 0xFE are never valid in UTF-8, so the twin is an empty array rather than null.
  qsStringUtf8 s("\xFF\xFE");
  ASSERT_NE(s.GetWide(), nullptr);
  EXPECT_EQ(s.GetWideLength(), 0);
}

TEST(QsStringUtf8, AssignUtf8FromFreshAndStaleTwins) {
  qsStringUtf8 a("one");
  qsStringUtf8 b;
  b.AssignUtf8(a);
  EXPECT_STREQ(b.GetText(), "one");
  a.MakeUpper();  // a's twin is stale now
  // With a's twin stale, AssignUtf8 must take the narrow text, giving ONE rather than one.
  b.AssignUtf8(a);
  EXPECT_STREQ(b.GetText(), "ONE");
  EXPECT_EQ(std::u16string(b.GetWide()), u"ONE");
  qsStringUtf8& alias = b;
  b = alias;
  EXPECT_STREQ(b.GetText(), "ONE");
}

TEST(QsStringUtf8, WideRange) {
  qsStringUtf8 s("abcdef");
  struct Case {
    int first, last;
    const char16_t* expected;  // null: no array
  } cases[] = {{-1, -1, u"abcdef"}, {1, 3, u"bcd"}, {2, 99, u"cdef"}, {-5, 1, u"ab"},
               {3, 1, nullptr},     {9, -1, u""},   {5, 5, u"f"}};
  // Bounds are inclusive, and -1 as the last index means the end. A negative first is clamped to 0
  // and a last past the end is clamped to it. A first after the last gives null, and a first past
  // the end gives an empty array.
  for (const auto& c : cases) {
    // The caller owns the returned array and frees it as char16_t[].
    std::unique_ptr<char16_t[]> range(s.GetWideRange(c.first, c.last));
    if (!c.expected) {
      EXPECT_EQ(range, nullptr) << c.first << "," << c.last;
    } else {
      ASSERT_NE(range, nullptr) << c.first << "," << c.last;
      EXPECT_EQ(std::u16string(range.get()), c.expected) << c.first << "," << c.last;
    }
  }
}

}  // namespace
