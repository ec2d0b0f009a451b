/*
 * Tests locale queries driven by ZN_USER_LOCALE and ZN_SYSTEM_LOCALE. It covers language and
 * country codes and display names taken from POSIX-style names, conversion to Windows-shaped
 * names, separate user and system languages, and the buffer-size rules of GetLocaleInfoA.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/environment.h"

namespace {

class LocaleTest : public ::testing::Test {
 protected:
  // LC_ALL and LC_MESSAGES are cleared before each test and the ZN_ variables after it, so host
  // settings and earlier tests cannot carry into later ones.
  void SetUp() override {
    for (const char* v : {"LC_ALL", "LC_MESSAGES"}) UnsetEnvironment(v);
  }
  void TearDown() override {
    UnsetEnvironment("ZN_USER_LOCALE");
    UnsetEnvironment("ZN_SYSTEM_LOCALE");
  }
  // A failed call yields "(failed)", which matches no expected value, so a failure shows up as a
  // mismatch and buf is never read unset.
  static std::string Info(platform::LCID locale, unsigned type) {
    char buf[256];
    return platform::GetLocaleInfoA(locale, type, buf, sizeof buf) ? buf : "(failed)";
  }
};

TEST_F(LocaleTest, NamesComeFromPosixLocaleNames) {
  struct Case {
    const char* locale;
    const char* language;
    const char* country;
    const char* name;
  } cases[] = {
      {"de_DE.UTF-8", "de", "DE", "German (Germany)"},
      {"en_GB.UTF-8@euro", "en", "GB", "English (United Kingdom)"},
      {"C", "en", "US", "English (United States)"},
      {"POSIX", "en", "US", "English (United States)"},
      {"fi_FI", "fi", "FI", "fi_FI"},
      // A language alone takes its default country, as a neutral locale does.
      {"en", "en", "US", "English (United States)"},
      {"de.UTF-8", "de", "DE", "German (Germany)"},
      {"eo", "eo", "EO", "eo_EO"},
      {"C.UTF-8", "en", "US", "English (United States)"},
  };
  // Encoding and @modifier suffixes are ignored, and C, POSIX and C.UTF-8 act as en_US. fi_FI has
  // no display name, so its name is the locale name itself. eo, with no default country, takes EO.
  for (const auto& c : cases) {
    SetEnvironment("ZN_USER_LOCALE", c.locale);
    EXPECT_EQ(Info(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SISO639LANGNAME), c.language);
    EXPECT_EQ(Info(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SISO3166CTRYNAME), c.country);
    EXPECT_EQ(Info(platform::LOCALE_USER_DEFAULT, platform::LOCALE_SLANGUAGE), c.name);
  }
}

TEST(WindowsLocaleName, PosixFormsBecomeWindowsShapedNames) {
  struct Case {
    const char* posix;
    const char* windows;
  } cases[] = {
      {"de_DE.UTF-8@euro", "de_DE"}, {"en_US:en", "en_US"}, {":fr_FR:en", "fr_FR"},
      {"C", "en_US"},                {"POSIX", "en_US"},   {"C.UTF-8", "en_US"},
      {"en", "en"},                  {"pt_BR", "pt_BR"},   {"", ""},
      {"1252", "1252"},
  };
  // A colon list yields its first non-empty entry, so :fr_FR:en gives fr_FR. Empty text stays
  // empty, and other text such as 1252 passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(platform::ToWindowsLocaleName(c.posix), c.windows) << c.posix;
}

TEST_F(LocaleTest, UserAndSystemLanguagesAreSeparate) {
  SetEnvironment("ZN_USER_LOCALE", "de_DE.UTF-8");
  SetEnvironment("ZN_SYSTEM_LOCALE", "en_US.UTF-8");
  EXPECT_EQ(platform::GetUserDefaultUILanguage(), 0x0407);
  EXPECT_EQ(platform::GetSystemDefaultUILanguage(), platform::kLangEnglishUnitedStates);
  EXPECT_EQ(platform::GetSystemDefaultLangID(), platform::kLangEnglishUnitedStates);
  EXPECT_EQ(Info(platform::LOCALE_SYSTEM_DEFAULT, platform::LOCALE_SISO639LANGNAME), "en");
  SetEnvironment("ZN_USER_LOCALE", "fi_FI");
  SetEnvironment("ZN_SYSTEM_LOCALE", "fi_FI");
  // With both variables set to fi_FI, the two languages agree and do not fall back to English
  // (United States).
  EXPECT_EQ(platform::GetUserDefaultUILanguage(), platform::GetSystemDefaultUILanguage());
  EXPECT_NE(platform::GetUserDefaultUILanguage(), platform::kLangEnglishUnitedStates);
}

TEST_F(LocaleTest, BuffersAreBounded) {
  SetEnvironment("ZN_USER_LOCALE", "de_DE");
  char small[3];
  // A buffer too small for the name gives 0.
  EXPECT_EQ(platform::GetLocaleInfoA(platform::LOCALE_USER_DEFAULT,
                                     platform::LOCALE_SLANGUAGE, small, sizeof small),
            0);
  // With no buffer, the call returns the size needed: the 16 characters of German (Germany) plus
  // the terminator, which makes 17.
  EXPECT_EQ(platform::GetLocaleInfoA(platform::LOCALE_USER_DEFAULT,
                                     platform::LOCALE_SLANGUAGE, nullptr, 0),
            17);
  // Locale id 0x1234, and on the next call info type 0x9999, also give 0.
  EXPECT_EQ(platform::GetLocaleInfoA(0x1234, platform::LOCALE_SLANGUAGE, small, sizeof small), 0);
  EXPECT_EQ(platform::GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, 0x9999, small, sizeof small),
            0);
}

}  // namespace
