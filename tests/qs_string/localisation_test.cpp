/*
 * Tests language selection and the translator against controlled environments. The Environment
 * helper clears every language and locale variable listed in it and then sets the ones a case
 * gives, holding the changes in an EnvironmentOverride. The translator tests count how often
 * loading the translation library is tried when it is absent, and check that texts come back
 * unchanged when it is present. GetLanguageMode is checked against a table of modes and variables,
 * and against a start-up settings file in a temporary common data folder.
 */
#include "platform/process.h"
#include "qs_string/localisation.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/processes.h"

namespace {

namespace fs = std::filesystem;

// Gives each case the same starting point: all eight variables are cleared first, so a value left
// over from the caller or an earlier case cannot change the result.
class Environment {
 public:
  explicit Environment(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const char* v : {"LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES", "ZN_USER_LOCALE",
                          "ZN_SYSTEM_LOCALE", "ZN_SYSTEM_DIR", "ZN_COMMON_APPDATA"})
      override_.Unset(v);
    // Applied after the clearing, so a case may set any of the cleared names.
    for (const auto& [name, value] : vars) override_.Set(name, value);
  }

 private:
  EnvironmentOverride override_;
};

// An empty system folder holds no library to load. Twenty-five calls return the text unchanged,
// yet the attempt counter stops at 21 and loaded stays false.
TEST(Translator, GivesUpAfterTwentyOneAttemptsWithoutTheLibrary) {
  fs::path empty = fs::temp_directory_path() / ("zn_nointl_" + std::to_string(platform::GetCurrentProcessId()));
  fs::create_directories(empty);
  Environment env({{"ZN_SYSTEM_DIR", empty.c_str()}});
  qsTranslator translator;
  const char* text = "Select Executable to Configure Graphics";
  for (int i = 0; i < 25; ++i) EXPECT_EQ(translator.Translate(text), text);
  EXPECT_EQ(translator.Attempts(), 21);
  EXPECT_FALSE(translator.loaded);
  fs::remove_all(empty);
}

TEST(Translator, BindsTheLibraryWhenPresentAndStillReturnsTheText) {
  Environment env({});  // default system folder: the build's lib/gfxpick
  qsTranslator translator;
  // EnsureLoaded succeeds on the first try, so the attempt counter stays at zero.
  EXPECT_TRUE(translator.EnsureLoaded());
  EXPECT_EQ(translator.Attempts(), 0);
  const char* text = "Bad button";
  EXPECT_EQ(translator.Translate(text), text);  // no domain is ever set
  // The free function Translate also returns the same text.
  EXPECT_STREQ(Translate(text), text);
}

// One table row: the mode passed in, the variables set for it, the expected language and base, and
// the expected return value.
struct ModeCase {
  const char* mode;
  std::initializer_list<std::pair<const char*, const char*>> env;
  const char* language;
  const char* base;
  bool result;
};

TEST(GetLanguageMode, ModesAgainstEnvironmentAndLocale) {
  // Rows expecting false pair a specific mode with an environment naming a different language. In
  // those rows the language and base still come from the environment, not from the mode.
  const ModeCase cases[] = {
      {"en", {{"LANG", "de_DE"}}, "en", "en", true},  // the environment is never read
      {"EN", {{"LANGUAGE", "fr_FR"}}, "en", "en", true},
      {"win", {{"LANG", "de_DE"}}, "de_DE", "de", true},
      {"win", {{"LANG", "en_US"}}, "en", "en", true},
      {"win", {{"LANG", "en_US.UTF-8"}}, "en", "en", true},
      {"fr", {{"LANG", "de_DE"}}, "de_DE", "de", false},
      {"de", {{"LANG", "de_DE"}}, "de_DE", "de", true},
      {"de_de", {{"LANG", "de_DE"}}, "de_DE", "de", true},
      {"win", {{"LANGUAGE", "pt_BR"}, {"LANG", "de_DE"}}, "pt_BR", "pt", true},
      {"win", {{"ZN_USER_LOCALE", "en_US"}, {"ZN_SYSTEM_LOCALE", "en_US"}}, "en", "en", true},
      {"win", {{"ZN_USER_LOCALE", "de_DE"}, {"ZN_SYSTEM_LOCALE", "de_DE"}}, "de", "de", true},
      {"win", {{"ZN_USER_LOCALE", "en_GB"}, {"ZN_SYSTEM_LOCALE", "en_GB"}}, "en_GB", "en", true},
      {"win", {{"LANG", "1252"}, {"ZN_USER_LOCALE", "en_GB"}, {"ZN_SYSTEM_LOCALE", "en_GB"}},
       "en_GB", "en", true},
      {"de", {{"ZN_USER_LOCALE", "de_AT"}, {"ZN_SYSTEM_LOCALE", "de_AT"}}, "en", "en", true},
      // POSIX names arrive Windows-shaped: these all count as English.
      {"win", {{"LANG", "C"}}, "en", "en", true},
      {"win", {{"LANG", "POSIX"}}, "en", "en", true},
      {"win", {{"LANG", "C.UTF-8"}}, "en", "en", true},
      {"win", {{"LANG", "en"}}, "en", "en", true},
      {"win", {{"LANGUAGE", "en_US:en"}, {"LANG", "de_DE"}}, "en", "en", true},
      {"en_US", {{"LANG", "C.UTF-8"}}, "en", "en", true},
      {"de", {{"LANG", "C"}}, "en", "en", false},
      {"de", {{"LANGUAGE", "de_DE.UTF-8:en"}}, "de_DE", "de", true},
      // A locale without a country: the language alone, never "en_".
      {"win", {{"ZN_USER_LOCALE", "en"}, {"ZN_SYSTEM_LOCALE", "en"}}, "en", "en", true},
      {"win", {{"ZN_USER_LOCALE", "de"}, {"ZN_SYSTEM_LOCALE", "de"}}, "de", "de", true},
      {"win", {{"ZN_USER_LOCALE", "C.UTF-8"}, {"ZN_SYSTEM_LOCALE", "C"}}, "en", "en", true},
      {"fr", {{"ZN_USER_LOCALE", "de_AT"}, {"ZN_SYSTEM_LOCALE", "de_AT"}}, "en", "en", false},
  };
  // A fresh Environment for each row clears all the variables again, so rows do not see each
  // other's settings.
  for (const auto& c : cases) {
    Environment env(c.env);
    qsString language, base;
    bool result = GetLanguageMode(language, base, c.mode);
    // Only the first variable of a row is named in failure messages.
    std::string what = std::string(c.mode) + " with " + c.env.begin()->first + "=" +
                       c.env.begin()->second;
    EXPECT_EQ(result, c.result) << what;
    EXPECT_STREQ(language.GetText(), c.language) << what;
    EXPECT_STREQ(base.GetText(), c.base) << what;
  }
}

class ModeFromFile : public ::testing::Test {
 protected:
  // The folder is named with the process id and removed first, so each test starts without it.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zn_znjstart_" + std::to_string(platform::GetCurrentProcessId()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ModeFromFile, ReadsTheStartUpSettingsFile) {
  fs::create_directories(dir_);
  // The temporary ofstream is flushed and closed at the end of the statement, before
  // GetLanguageMode reads the file.
  std::ofstream(dir_ / "znjstart.ini") << "[znjstart]\nlang_code=fr\n";
  Environment env({{"ZN_COMMON_APPDATA", dir_.c_str()}, {"LANG", "de_DE"}});
  qsString language, base;
  // With a null mode, lang_code is read from znjstart.ini under ZN_COMMON_APPDATA. fr disagrees
  // with LANG=de_DE, so the result is false and the language still follows LANG.
  EXPECT_FALSE(GetLanguageMode(language, base, nullptr));
  EXPECT_STREQ(language.GetText(), "de_DE");

  // Rewriting the file to win makes the same call succeed, with de_DE and base de.
  std::ofstream(dir_ / "znjstart.ini") << "[znjstart]\nlang_code=win\n";
  EXPECT_TRUE(GetLanguageMode(language, base, nullptr));
  EXPECT_STREQ(language.GetText(), "de_DE");
  EXPECT_STREQ(base.GetText(), "de");
}

TEST_F(ModeFromFile, MissingFileMeansEnglish) {
  // Here the folder does not exist at all.
  Environment env({{"ZN_COMMON_APPDATA", dir_.c_str()}, {"LANG", "de_DE"}});
  qsString language, base;
  EXPECT_TRUE(GetLanguageMode(language, base, nullptr));
  EXPECT_STREQ(language.GetText(), "en");
  EXPECT_TRUE(fs::is_directory(dir_));  // the common folder is created when missing

}

}  // namespace
