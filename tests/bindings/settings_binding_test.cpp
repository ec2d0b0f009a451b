/*
 * Tests QsSettingsBinding in three situations. Without a usable library, or after TearDown, every
 * call answers 0. Only in the first case does each call try to load again. With the real library,
 * values are stored, committed and read back through a fresh load and through child processes. The
 * tests also check the file after a crash and after a normal exit without commit, buffer limits,
 * strict number parsing, and calls made with no open store. Each child made by EXPECT_EXIT uses
 * the free functions, and so the process-wide binding, while the parent uses the fixture's
 * binding. Each test gets its own scratch folder, which is removed afterwards.
 */
#include "bindings/settings_binding.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "binding_test_support.h"

namespace {

using namespace binding_test;

// Every operation of the binding, called with harmless arguments.
std::vector<std::pair<const char*, std::function<int32_t(QsSettingsBinding&)>>> AllOperations() {
  // These are static so that the capture-free lambdas below can reach them after AllOperations
  // returns.
  static char buffer[32];
  static double d;
  static int32_t l;
  return {
      {"InitIni", [](QsSettingsBinding& b) { return b.InitIni(); }},
      {"OpenIni", [](QsSettingsBinding& b) { return b.OpenIni("a", "a", "/tmp/never.ini"); }},
      {"StoreIniString", [](QsSettingsBinding& b) { return b.StoreIniString("k", "v"); }},
      {"StoreIniDouble", [](QsSettingsBinding& b) { return b.StoreIniDouble("k", 1.5); }},
      {"StoreIniLong", [](QsSettingsBinding& b) { return b.StoreIniLong("k", 1); }},
      {"ReadIniString", [](QsSettingsBinding& b) { return b.ReadIniString("k", buffer, 32); }},
      {"GetIniStringLength", [](QsSettingsBinding& b) { return b.GetIniStringLength("k"); }},
      {"ReadIniDouble", [](QsSettingsBinding& b) { return b.ReadIniDouble("k", &d); }},
      {"ReadIniLong", [](QsSettingsBinding& b) { return b.ReadIniLong("k", &l); }},
      {"CategoryStorageIni", [](QsSettingsBinding& b) { return b.CategoryStorageIni("c"); }},
      {"CommitIni", [](QsSettingsBinding& b) { return b.CommitIni(); }},
      {"LoadIni", [](QsSettingsBinding& b) { return b.LoadIni(); }},
      {"UnLoadIni", [](QsSettingsBinding& b) { return b.UnLoadIni(); }},
  };
}

// Without a usable library (none, or one lacking an export) every call does
// nothing, returns 0, and looks for the library again.
void ExpectUnusable(QsSettingsBinding& binding) {
  char buffer[25];
  std::memset(buffer, 'x', sizeof buffer);
  int32_t attempts = binding.LoadAttempts();
  // Even when the call fails, the default "en" is copied into the buffer, which was filled with
  // 'x' beforehand.
  EXPECT_EQ(binding.ReadIniStringOr("lang_code", buffer, "en", "Language Mode", 25), 0);
  EXPECT_STREQ(buffer, "en");
  // Every call without a library counts one more load attempt, including this one and each
  // operation below.
  EXPECT_EQ(binding.LoadAttempts(), ++attempts);
  for (const auto& [name, call] : AllOperations()) {
    EXPECT_EQ(call(binding), 0) << name;
    EXPECT_EQ(binding.LoadAttempts(), ++attempts) << name;
  }
  EXPECT_FALSE(binding.IsLoaded());
}

TEST(SettingsBindingMissing, WithoutTheLibraryEveryCallFailsAndRetries) {
  ScratchDir empty;
  ScopedSystemDir system(empty.path());
  QsSettingsBinding binding;
  ExpectUnusable(binding);
  // A second round behaves the same, so repeated failures never stop the binding from looking
  // again.
  ExpectUnusable(binding);  // no limit on the attempts
}

TEST(SettingsBindingMissing, ALibraryLackingOneExportCountsAsMissing) {
  ScopedSystemDir system(IncompleteLibraries());
  QsSettingsBinding binding;
  ExpectUnusable(binding);
}

TEST(SettingsBindingMissing, ALibraryThatAppearsLaterIsFound) {
  ScopedSystemDir system(IncompleteLibraries());
  QsSettingsBinding binding;
  EXPECT_EQ(binding.InitIni(), 0);
  system.Point(RealLibraries());
  // Once the folder holds the real libraries, the next call loads them and succeeds.
  EXPECT_EQ(binding.InitIni(), 1);
  EXPECT_TRUE(binding.IsLoaded());
  int32_t attempts = binding.LoadAttempts();
  EXPECT_EQ(binding.InitIni(), 1);
  EXPECT_EQ(binding.LoadAttempts(), attempts);  // loaded once, not again
}

TEST(SettingsBindingMissing, DefaultLongerThanTheBufferIsCut) {
  ScratchDir empty;
  ScopedSystemDir system(empty.path());
  QsSettingsBinding binding;
  char buffer[8];
  char guard[8];
  std::memset(guard, 'g', sizeof guard);
  EXPECT_EQ(binding.ReadIniStringOr("k", buffer, "a default text", nullptr, 4), 0);
  // With size 4, the default is cut to three bytes plus the terminator, giving "a d".
  EXPECT_STREQ(buffer, "a d");
  EXPECT_EQ(binding.ReadIniStringOr("k", buffer, nullptr, nullptr, 8), 0);
  // A null default gives the empty text.
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(binding.ReadIniStringOr("k", guard, "x", nullptr, 0), 0);
  // The guard still holds 'g', so not even a terminator was written.
  EXPECT_EQ(guard[0], 'g');  // size 0: nothing written
}

TEST(SettingsBindingTearDown, AfterTearDownNothingIsLoaded) {
  ScopedSystemDir system(RealLibraries());
  struct Case {
    const char* what;
    bool useFirst;
  } cases[] = {{"torn down before first use", false}, {"torn down after use", true}};
  for (const auto& c : cases) {
    QsSettingsBinding binding;
    if (c.useFirst) ASSERT_EQ(binding.InitIni(), 1) << c.what;
    binding.TearDown();
    int32_t attempts = binding.LoadAttempts();
    EXPECT_TRUE(binding.IsShutDown()) << c.what;
    for (const auto& [name, call] : AllOperations()) EXPECT_EQ(call(binding), 0) << name;
    char buffer[25];
    EXPECT_EQ(binding.ReadIniStringOr("lang_code", buffer, "en", "", 25), 0);
    EXPECT_STREQ(buffer, "en");
    EXPECT_EQ(binding.LoadAttempts(), attempts) << c.what;
    EXPECT_FALSE(binding.IsLoaded()) << c.what;
  }
}

class SettingsBindingLoaded : public testing::Test {
 protected:
  ScopedSystemDir system_{RealLibraries()};
  ScratchDir dir_;
  QsSettingsBinding binding_;
};

TEST_F(SettingsBindingLoaded, RoundTripThroughAFreshLoad) {
  std::string path = dir_ / "app.ini";
  // Leading and trailing spaces, a backslash, a newline and a two-byte UTF-8 sequence must all
  // survive being written to and read back from the file.
  const char* text = "  spaces, \\ backslash, new\nline, caf\xC3\xA9 ";
  ASSERT_EQ(binding_.OpenIni("app", "app", path.c_str()), 1);
  ASSERT_EQ(binding_.StoreIniString("text", text), 1);
  // This is the smallest int32 value, written this way because -2147483648 would be the negation
  // of an out-of-range literal.
  ASSERT_EQ(binding_.StoreIniLong("number", -2147483647 - 1), 1);
  ASSERT_EQ(binding_.StoreIniDouble("ratio", 0.1), 1);
  ASSERT_EQ(binding_.CommitIni(), 1);
  binding_.TearDown();  // unloads the library: nothing survives in memory

  QsSettingsBinding again;
  ASSERT_EQ(again.OpenIni("app", "app", path.c_str()), 1);
  char buffer[64];
  ASSERT_EQ(again.ReadIniString("text", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, text);
  int32_t number = 0;
  ASSERT_EQ(again.ReadIniLong("number", &number), 1);
  EXPECT_EQ(number, -2147483647 - 1);
  double ratio = 0;
  ASSERT_EQ(again.ReadIniDouble("ratio", &ratio), 1);
  // The exact comparison requires that 0.1 comes back as the very same double.
  EXPECT_EQ(ratio, 0.1);
}

TEST_F(SettingsBindingLoaded, RoundTripThroughAnotherProcess) {
  std::string path = dir_ / "process.ini";
  // The child uses the process-wide binding, as the program does.
  EXPECT_EXIT(
      {
        OpenIni("app", "app", path.c_str());
        StoreIniString("written", "by the child");
        std::exit(CommitIni() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  ASSERT_EQ(binding_.OpenIni("app", "app", path.c_str()), 1);
  char buffer[32];
  ASSERT_EQ(binding_.ReadIniString("written", buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "by the child");
}

TEST_F(SettingsBindingLoaded, ACrashBeforeTheCommitLeavesTheOldFile) {
  std::string path = dir_ / "crash.ini";
  const std::string before = "; kept\n[app]\nk=old\n";
  Write(path, before);
  EXPECT_EXIT(
      {
        OpenIni("app", "app", path.c_str());
        StoreIniString("k", "new");
        StoreIniLong("other", 5);
        std::raise(SIGKILL);
      },
      testing::KilledBySignal(SIGKILL), "");
  // The child stored values but was killed before committing, so the file is unchanged byte for
  // byte.
  EXPECT_EQ(Contents(path), before);
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    others.push_back(entry.path().filename());
  // No temporary or partial file is left in the folder either.
  EXPECT_EQ(others, std::vector<std::string>{"crash.ini"});
}

TEST_F(SettingsBindingLoaded, AStoreWithoutCommitIsWrittenAtNormalExit) {
  // The directory-variable writer stores without committing.
  std::string path = dir_ / "morwick.ini";
  EXPECT_EXIT(
      {
        OpenIni("Morwick", "lisp", path.c_str());
        std::exit(StoreIniLong("osmode", 7) == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Contents(path), "[Morwick/lisp]\nosmode=7\n");
}

TEST_F(SettingsBindingLoaded, LanguageModeFromTheStartUpFile) {
  struct Case {
    const char* what;
    const char* file;  // null: no file
    int32_t result;
    const char* mode;
  } cases[] = {
      {"set", "[znjstart]\nlang_code=pt_BR\n", 1, "pt_BR"},
      {"no file", nullptr, 0, "en"},
      {"no key", "[znjstart]\nother=1\n", 0, "en"},
      {"other section", "[Morwick]\nlang_code=de\n", 0, "en"},
      {"24 bytes fit", "[znjstart]\nlang_code=abcdefghijklmnopqrstuvwx\n", 1,
       "abcdefghijklmnopqrstuvwx"},
      {"25 bytes do not", "[znjstart]\nlang_code=abcdefghijklmnopqrstuvwxy\n", 0, "en"},
  };
  for (const auto& c : cases) {
    // Each case gets its own subfolder. The "no file" case never creates it, so its path does not
    // exist, yet OpenIni still answers 1.
    std::string path = dir_ / (std::string(c.what) + "/znjstart.ini");
    if (c.file) {
      std::filesystem::create_directories(dir_ / c.what);
      Write(path, c.file);
    }
    ASSERT_EQ(binding_.OpenIni("znjstart", "znjstart", path.c_str()), 1) << c.what;
    char buffer[25];
    // A 25-byte buffer holds 24 characters plus the terminator. A 25-character value does not fit,
    // so the result is 0 and the buffer holds the default "en".
    EXPECT_EQ(binding_.ReadIniStringOr("lang_code", buffer, "en", "Language Mode", 25), c.result)
        << c.what;
    EXPECT_STREQ(buffer, c.mode) << c.what;
  }
}

TEST_F(SettingsBindingLoaded, DirectoryVariablesInMorwickIniOfTheCurrentFolder) {
  std::string previous = std::filesystem::current_path();
  // The relative name "morwick.ini" given to OpenIni is resolved against the current folder.
  std::filesystem::current_path(dir_.path());
  ASSERT_EQ(binding_.OpenIni("Morwick", "lisp", "morwick.ini"), 1);
  EXPECT_EQ(binding_.StoreIniString("exedir$", "/opt/morwick/bin/"), 1);
  EXPECT_EQ(binding_.StoreIniLong("osmode", 4133), 1);
  EXPECT_EQ(binding_.CommitIni(), 1);
  std::filesystem::current_path(previous);

  // The keys appear in the order they were stored.
  EXPECT_EQ(Contents(dir_ / "morwick.ini"),
            "[Morwick/lisp]\nexedir$=/opt/morwick/bin/\nosmode=4133\n");
  ASSERT_EQ(binding_.OpenIni("Morwick", "lisp", (dir_ / "morwick.ini").c_str()), 1);
  char buffer[260];
  // A value stored as a long reads back as its decimal text.
  EXPECT_EQ(binding_.ReadIniString("osmode", buffer, 260), 1);
  EXPECT_STREQ(buffer, "4133");
  // A key never stored reads as 0.
  EXPECT_EQ(binding_.ReadIniString("usrdir$", buffer, 260), 0);
}

TEST_F(SettingsBindingLoaded, ReadNeverWritesPastTheBuffer) {
  ASSERT_EQ(binding_.OpenIni("app", "app", (dir_ / "b.ini").c_str()), 1);
  ASSERT_EQ(binding_.StoreIniString("k", "abcdef"), 1);
  // The length counts the terminator: "abcdef" has 6 characters, so 7. A missing key gives 0.
  EXPECT_EQ(binding_.GetIniStringLength("k"), 7);
  EXPECT_EQ(binding_.GetIniStringLength("missing"), 0);
  struct Case {
    int32_t size;
    int32_t result;
    const char* text;
  } cases[] = {{7, 1, "abcdef"}, {100, 1, "abcdef"}, {6, 0, ""}, {1, 0, ""}};
  for (const auto& c : cases) {
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(binding_.ReadIniString("k", buffer, c.size), c.result) << c.size;
    EXPECT_STREQ(buffer, c.text) << c.size;
    for (int i = c.size; i < 128; ++i) ASSERT_EQ(buffer[i], '#') << c.size << " at " << i;
  }
  char untouched = '#';
  // With size 0, not even the terminator is written. A null buffer also answers 0.
  EXPECT_EQ(binding_.ReadIniString("k", &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
  EXPECT_EQ(binding_.ReadIniString("k", nullptr, 10), 0);
}

TEST_F(SettingsBindingLoaded, NumbersAreReadOnlyWhenTheWholeTextIsOne) {
  ASSERT_EQ(binding_.OpenIni("app", "app", (dir_ / "n.ini").c_str()), 1);
  struct Case {
    const char* text;
    bool isLong;
    bool isDouble;
  } cases[] = {
      {"42", true, true},      {"-2147483648", true, true}, {"2147483648", false, true},
      {"12abc", false, false}, {"", false, false},          {" 1", false, false},
      {"1.5", false, true},    {"1e999", false, false},     {"nan", false, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(binding_.StoreIniString("v", c.text), 1) << c.text;
    int32_t l = 0;
    double d = 0;
    EXPECT_EQ(binding_.ReadIniLong("v", &l), c.isLong ? 1 : 0) << c.text;
    EXPECT_EQ(binding_.ReadIniDouble("v", &d), c.isDouble ? 1 : 0) << c.text;
  }
  // Infinity can't be stored as a number, so the store fails.
  EXPECT_EQ(binding_.StoreIniDouble("v", std::numeric_limits<double>::infinity()), 0);
}

TEST_F(SettingsBindingLoaded, WithoutAnOpenStoreCallsFail) {
  ASSERT_EQ(binding_.InitIni(), 1);    // closes whatever an earlier test left open
  ASSERT_EQ(binding_.UnLoadIni(), 0);  // nothing open
  char buffer[8];
  EXPECT_EQ(binding_.ReadIniString("k", buffer, 8), 0);
  EXPECT_EQ(binding_.StoreIniString("k", "v"), 0);
  // With no store open, reads, stores and commits all answer 0.
  EXPECT_EQ(binding_.CommitIni(), 0);
  EXPECT_EQ(binding_.OpenIni("app", "app", (dir_ / "u.ini").c_str()), 1);
  EXPECT_EQ(binding_.StoreIniString("k", "v"), 1);
  EXPECT_EQ(binding_.UnLoadIni(), 1);  // commits
  // The value stored before UnLoadIni is in the file.
  EXPECT_EQ(Contents(dir_ / "u.ini"), "[app]\nk=v\n");
}

}  // namespace
