// The platform calls added for the file utilities: folder searches, local
// time texts and the ANSI character set.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileutil/ansi_charset.h"
#include "platform/charset.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

// Collects each name the FindFirstFileA/FindNextFileA pair yields, closes the handle, and sorts
// the names so that comparisons do not depend on the order of the listing; an invalid handle gives
// an empty list with nothing to close.
std::vector<std::string> Search(const std::string& pattern) {
  std::vector<std::string> names;
  platform::WIN32_FIND_DATAA entry;
  platform::FindHandle search = platform::FindFirstFileA(pattern.c_str(), &entry);
  if (search == platform::INVALID_FIND_HANDLE) return names;
  // FindFirstFileA already filled the first entry, so the do-while records it before asking for
  // the next.
  do names.push_back(entry.cFileName);
  while (platform::FindNextFileA(search, &entry));
  platform::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PlatformFiles, SearchPatternsMatchNamesWithEitherSeparator) {
  TempFolder folder;
  folder.Write("a.txt", "1");
  folder.Write("b.TXT", "22");
  folder.Write("noext", "");
  // "*.*" also matches "noext", which has no dot, as well as "." and "..".
  EXPECT_EQ(Search(folder.path() + "\\*.*"),
            (std::vector<std::string>{".", "..", "a.txt", "b.TXT", "noext"}));
  // "*.txt" leaves out "b.TXT", and "?.TXT" matches only the one-character name with that exact
  // case.
  EXPECT_EQ(Search(folder.path() + "/*.txt"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Search(folder.path() + "/?.TXT"), std::vector<std::string>{"b.TXT"});
  EXPECT_EQ(Search(folder.path() + "/missing/*.*"), std::vector<std::string>{});
  EXPECT_EQ(platform::FindFirstFileA(nullptr, nullptr), platform::INVALID_FIND_HANDLE);
}

TEST(PlatformFiles, FileTimeAndUnixTimeConvertBothWays) {
  platform::FILETIME time = platform::FileTimeFromUnix(1700000000);
  // Joins the high and low 32-bit halves into one 64-bit tick count.
  uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // FILETIME counts 100 ns ticks from the year 1601, which is 11644473600 seconds before the Unix
  // epoch; each second has 10000000 ticks.
  EXPECT_EQ(ticks, (1700000000ull + 11644473600ull) * 10000000ull);
  EXPECT_EQ(platform::UnixFromFileTime(time), 1700000000);
}

class LocalTime : public ::testing::Test {
 protected:
  // TZ=UTC with tzset makes local time equal to UTC, and LC_ALL=C fixes the locale's formats, so
  // the expected texts are constant; TearDown removes only LC_ALL, so TZ stays UTC for the rest of
  // the process.
  void SetUp() override {
    SetEnvironment("TZ", "UTC");
    ::tzset();
    SetEnvironment("LC_ALL", "C");
  }
  void TearDown() override { UnsetEnvironment("LC_ALL"); }
};

TEST_F(LocalTime, CTimeTextHasNoLineEnd) {
  // The text has the ctime layout without its trailing newline; single-digit days are padded with
  // a space.
  EXPECT_EQ(platform::CTimeText(1700000000), "Tue Nov 14 22:13:20 2023");
  EXPECT_EQ(platform::CTimeText(0), "Thu Jan  1 00:00:00 1970");
}

TEST_F(LocalTime, DateAndTimeFormatsFollowTheUserLocaleAndBufferSize) {
  platform::SYSTEMTIME local;
  ASSERT_TRUE(platform::FileTimeToLocalSystemTime(platform::FileTimeFromUnix(1700000000), &local));
  EXPECT_EQ(local.wYear, 2023);
  EXPECT_EQ(local.wHour, 22);
  char text[32];
  // The count includes the terminator: "11/14/23" has 8 characters, so 9.
  EXPECT_EQ(platform::GetDateFormatA(platform::LOCALE_USER_DEFAULT, platform::DATE_SHORTDATE,
                                     &local, nullptr, text, sizeof text),
            9);
  EXPECT_STREQ(text, "11/14/23");
  // A null buffer of size 0 asks for the size needed (9); 8 bytes is too small and gives 0, while
  // 9 bytes fits.
  EXPECT_EQ(platform::GetTimeFormatA(platform::LOCALE_USER_DEFAULT, 0, &local, nullptr, nullptr, 0),
            9);
  EXPECT_EQ(platform::GetTimeFormatA(platform::LOCALE_USER_DEFAULT, 0, &local, nullptr, text, 8),
            0);
  EXPECT_EQ(platform::GetTimeFormatA(platform::LOCALE_USER_DEFAULT, 0, &local, nullptr, text, 9),
            9);
  EXPECT_STREQ(text, "22:13:20");
  // An invalid month makes formatting fail with 0.
  local.wMonth = 13;
  EXPECT_EQ(platform::GetDateFormatA(platform::LOCALE_USER_DEFAULT, 0, &local, nullptr, text,
                                     sizeof text),
            0);
}

TEST(AnsiCharset, Utf8HasNoCharsetOfItsOwn) {
  // The process code page is UTF-8 (65001), which has no charset of its own, so GetAnsiCharset
  // falls back to DEFAULT_CHARSET; code page 1252 does map to ANSI_CHARSET.
  EXPECT_EQ(platform::GetACP(), 65001u);
  EXPECT_EQ(GetAnsiCharset(), platform::DEFAULT_CHARSET);
  platform::CHARSETINFO info{};
  ASSERT_TRUE(platform::TranslateCharsetInfo(1252, &info, platform::TCI_SRCCODEPAGE));
  EXPECT_EQ(info.ciCharset, platform::ANSI_CHARSET);
  EXPECT_FALSE(platform::TranslateCharsetInfo(65001, &info, platform::TCI_SRCCODEPAGE));
}

}  // namespace
