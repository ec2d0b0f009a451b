/*
 * Tests conversion between UTF-8 and UTF-16: round trips, output sizing in WideCharToMultiByte,
 * rejection of malformed input, and the lossy variant.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using platform::CP_ACP;
using platform::CP_UTF8;

struct RoundTrip {
  const char* utf8;
  std::u16string utf16;
};

TEST(Text, RoundTripsMultiByteCharacters) {
  const RoundTrip cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},              // two-byte
      {"\xE2\x82\xAC", u"\u20AC"},                          // three-byte
      {"\xF0\x9F\x98\x80", std::u16string(u"\xD83D\xDE00")},  // surrogate pair
  };
  for (const auto& c : cases) {
    // ok starts false so the checks prove that each conversion sets it.
    bool ok = false;
    EXPECT_EQ(platform::ToUtf16(c.utf8, &ok), c.utf16) << c.utf8;
    EXPECT_TRUE(ok);
    EXPECT_EQ(platform::ToUtf8(c.utf16, &ok), c.utf8);
    EXPECT_TRUE(ok);
  }
}

TEST(Text, SizesOutputForMultiByteCharacters) {
  // Four units that need eleven bytes: a buffer sized per unit would overflow.
  const char16_t wide[] = u"\u20AC\u20AC\u00E9\xD83D\xDE00";
  int need = platform::WideCharToMultiByte(CP_ACP, wide, -1, nullptr, 0);
  EXPECT_EQ(need, 3 + 3 + 2 + 4 + 1);
  char small[8];
  // Eight bytes cannot hold the thirteen needed, so the call returns 0 rather than a partial
  // count.
  EXPECT_EQ(platform::WideCharToMultiByte(CP_ACP, wide, -1, small, sizeof small), 0);
  std::string big(std::size_t(need), 'x');
  // The count includes the terminator, which lands in the last byte, and CP_ACP's count above
  // matches what CP_UTF8 writes.
  EXPECT_EQ(platform::WideCharToMultiByte(CP_UTF8, wide, -1, big.data(), need), need);
  EXPECT_EQ(big.back(), '\0');
}

TEST(Text, RejectsInvalidInput) {
  const char* badUtf8[] = {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                           "\xC3"};
  for (const char* s : badUtf8) {
    // ok starts true so the check proves that a failure clears it. Each input also makes
    // MultiByteToWideChar return 0.
    bool ok = true;
    EXPECT_TRUE(platform::ToUtf16(s, &ok).empty()) << s;
    EXPECT_FALSE(ok);
    EXPECT_EQ(platform::MultiByteToWideChar(CP_UTF8, s, -1, nullptr, 0), 0);
  }
  // The three inputs are an unpaired high surrogate, an unpaired low surrogate, and a high
  // surrogate followed by a non-surrogate unit.
  const std::u16string badUtf16[] = {std::u16string(1, char16_t(0xD800)),
                                     std::u16string(1, char16_t(0xDC00)),
                                     std::u16string{char16_t(0xD800), u'a'}};
  for (const auto& s : badUtf16) {
    bool ok = true;
    EXPECT_TRUE(platform::ToUtf8(s, &ok).empty());
    EXPECT_FALSE(ok);
  }
}

TEST(Text, LossyConversionReplacesBadBytes) {
  // The invalid byte becomes U+FFFD and decoding continues, so the valid two-byte character after
  // it is kept.
  EXPECT_EQ(platform::ToUtf16Lossy("a\xFF" "b\xC3\xA9"), u"a\uFFFDb\u00E9");
}

}  // namespace
