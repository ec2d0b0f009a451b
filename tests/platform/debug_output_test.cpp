/*
 * Tests the debug-output sink. When ZN_DEBUG_OUTPUT names a file, each OutputDebugStringA or
 * OutputDebugStringW call appends one line to it; when the variable is unset, nothing is written.
 * The fixture gives each process its own file and deletes it before and after each test.
 */
#include "platform/debug_output.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "tests/support/environment.h"

namespace {

class DebugOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("zn_debug_" + std::to_string(platform::GetCurrentProcessId()) + ".txt");
    std::filesystem::remove(path_);
    SetEnvironment("ZN_DEBUG_OUTPUT", path_.string());
  }
  void TearDown() override {
    UnsetEnvironment("ZN_DEBUG_OUTPUT");
    std::filesystem::remove(path_);
  }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path path_;
};

TEST_F(DebugOutput, EachCallIsOneLine) {
  platform::OutputDebugStringA("first");
  platform::OutputDebugStringA("second\n");
  platform::OutputDebugStringA("");
  platform::OutputDebugStringW(u"wide \u00E9");
  // A trailing newline is not doubled, empty text still gives an empty line, and wide text arrives
  // as UTF-8.
  EXPECT_EQ(Read(), "first\nsecond\n\nwide \xC3\xA9\n");
}

TEST_F(DebugOutput, UnsetDropsText) {
  UnsetEnvironment("ZN_DEBUG_OUTPUT");
  platform::OutputDebugStringA("dropped");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(DebugOutput, BadWideUnitsAreReplacedNotLost) {
  const char16_t text[] = {u'a', char16_t(0xD800), u'b', 0};
  platform::OutputDebugStringW(text);
  // The lone 0xD800 unit becomes the three UTF-8 bytes of U+FFFD, and the text on either side is
  // kept.
  EXPECT_EQ(Read(), "a\xEF\xBF\xBD" "b\n");
}

}  // namespace
