/*
 * Checks ToWide, which converts a counted run of bytes into a UTF-16 string held by
 * counted_str_ptr, and the reference counting of counted_str_ptr itself.
 */
#include "qsstring/strmisc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ToWide, ConvertsTheCountedBytes) {
  struct Case {
    const char* text;
    int count;
    std::u16string expected;
  };
  // A null text, a zero count and a negative count all still give a non-null, empty string. A
  // count of 7 converts only the first 7 bytes.
  const Case cases[] = {
      {"MorwickScene", 12, u"MorwickScene"},
      {"MorwickScene", 7, u"Morwick"},
      {"caf\xc3\xa9", 5, u"caf\u00e9"},        // two bytes, one unit
      {"\xf0\x9f\x98\x80", 4, u"\U0001F600"},  // four bytes, two units
      {"a\xff"
       "b",
       3,
       u"a\uFFFD"
       "b"},  // not UTF-8: replaced, not dropped
      {"abc", 0, u""},
      {nullptr, 5, u""},
      {"abc", -1, u""},
  };
  for (const Case& c : cases) {
    counted_str_ptr wide = ToWide(c.text, c.count);
    ASSERT_NE(wide.get(), nullptr);
    EXPECT_EQ(std::u16string(wide.get()), c.expected)
        << (c.text ? c.text : "null") << "/" << c.count;
  }
}

TEST(CountedStrPtr, SharesOneArrayUntilTheLastReference) {
  counted_str_ptr a = ToWide("name", 4);
  EXPECT_EQ(a.use_count(), 1);
  {
    counted_str_ptr b(a);
    counted_str_ptr c;
    c = b;
    EXPECT_EQ(a.get(), c.get());
    EXPECT_EQ(a.use_count(), 3);
    counted_str_ptr& same = c;
    c = same;
    EXPECT_EQ(a.use_count(), 3);
    // Reassigning c releases its share of a's array, so the count falls from 3 to 2.
    c = ToWide("other", 5);
    EXPECT_EQ(a.use_count(), 2);
    EXPECT_EQ(std::u16string(c.get()), u"other");
  }
  EXPECT_EQ(a.use_count(), 1);
  EXPECT_EQ(std::u16string(a.get()), u"name");
  EXPECT_EQ(counted_str_ptr().get(), nullptr);
}

}  // namespace
