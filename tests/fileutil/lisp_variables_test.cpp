#include "fileutil/lisp_variables.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_system.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test works in a folder of its own ("morwick.ini" is found relative to
// the current folder) with the settings library from the build.
class LispVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    SetEnvironment("ZN_SYSTEM_DIR", ZN_BINARY_DIR "/lib/gfxpick");
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(LispVariables, StoredIntegerReadsBackAsTextAndIsInTheFile) {
  SetLispVariable("count", 42);
  char out[32] = "stale";
  EXPECT_NE(GetLispVariable(out, sizeof out, "count"), 0);
  EXPECT_STREQ(out, "42");
  std::string ini = ReadWholeFile(folder_ / "morwick.ini");
  EXPECT_NE(ini.find("count"), std::string::npos) << ini;
}

TEST_F(LispVariables, MissingVariableGivesZeroAndEmptyText) {
  char out[32] = "stale";
  EXPECT_EQ(GetLispVariable(out, sizeof out, "exedir$"), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(LispVariables, LongTextsAreCutToTheCallersBuffer) {
  const std::string longText(259, 'p');  // the longest text a read returns
  folder_.Write("morwick.ini",
                "[Morwick/lisp]\nprjdir$=" + longText + "\nhuge=" + std::string(5000, 'h') + "\n");
  char big[400];
  EXPECT_NE(GetLispVariable(big, sizeof big, "prjdir$"), 0);
  EXPECT_EQ(std::string(big), longText);

  char small[8 + 2];
  std::memset(small, '#', sizeof small);
  EXPECT_NE(GetLispVariable(small, 8, "prjdir$"), 0);
  EXPECT_EQ(std::string(small), std::string(7, 'p'));
  EXPECT_EQ(small[8], '#');
  EXPECT_EQ(small[9], '#');

  // Longer than the read buffer: the settings library refuses it.
  char out[32] = "stale";
  EXPECT_EQ(GetLispVariable(out, sizeof out, "huge"), 0);
  EXPECT_STREQ(out, "");
}

TEST_F(LispVariables, ReadingIntoTheUserFolderTextItselfIsRefused) {
  folder_.Write("morwick.ini", "[Morwick/lisp]\nusrdir$=/somewhere/\n");
  char* user = UserDirectoryBuffer();
  EXPECT_EQ(GetLispVariable(user, kUserDirectorySize, "usrdir$"), 0);
  EXPECT_STREQ(user, "");
  char out[64];
  EXPECT_NE(GetLispVariable(out, sizeof out, "usrdir$"), 0);
  EXPECT_STREQ(out, "/somewhere/");
}

// Without the settings library nothing is read and a failed store is
// traced. Runs in a child process: the binding of the test process may
// already have the library loaded, so the child starts afresh.
TEST_F(LispVariables, WithoutTheSettingsLibraryReadsFailAndStoresAreTraced) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string trace = folder_ / "trace.txt";
  std::string empty = folder_ / "nolibs";
  ASSERT_TRUE(std::filesystem::create_directory(empty));
  EXPECT_EXIT(
      {
        SetEnvironment("ZN_SYSTEM_DIR", empty.c_str());
        SetEnvironment("ZN_DEBUG_OUTPUT", trace.c_str());
        char out[16] = "stale";
        int read = GetLispVariable(out, sizeof out, "exedir$");
        SetLispVariable("count", 1);
        bool ok = read == 0 && out[0] == 0 && ReadWholeFile(trace) == "Unable to set AutoLisp variable\n";
        // The child ends without running the fixture's destructor: its own
        // folder (the child runs the test from the start) goes here.
        std::error_code moved;
        std::filesystem::current_path(previous_, moved);
        ok = !moved && platform::RemoveFolderTree(folder_.path().c_str()) && ok;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
