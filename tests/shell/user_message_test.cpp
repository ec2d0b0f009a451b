/*
 * Tests ShowMessage and GetDirectoryPart. The fixture routes every message box to RecordingBox,
 * which records each call and can fail a chosen number of times with a chosen last-error code, so
 * a test can count retries by the number of recorded calls. The GetDirectoryPart tables cover both
 * separator kinds, output size limits, paths longer than 260 bytes and output written over the
 * input.
 */
#include "shell/user_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/last_error.h"
#include "platform/message_box.h"

namespace {

// Arguments of one message-box call, kept so tests can check owner, text, caption and style.
struct Shown {
  platform::WindowHandle owner;
  std::string text, caption;
  unsigned style;
};
// Kept at namespace scope because the handler is a plain function with no context; SetUp clears it
// before each fixture test.
std::vector<Shown> shown;
// Count of upcoming calls that fail; each such call sets the last error to failureCode and returns
// 0 instead of IDOK.
int failuresLeft = 0;
unsigned long failureCode = 0;

int RecordingBox(platform::WindowHandle owner, const char* text, const char* caption,
                 unsigned style) {
  shown.push_back({owner, text, caption, style});
  if (failuresLeft > 0) {
    --failuresLeft;
    platform::SetLastError(failureCode);
    return 0;
  }
  return platform::IDOK;
}

// The handler is installed for every fixture test and reset to nullptr afterwards, so tests
// outside the fixture see the default box.
class ShowMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shown.clear();
    platform::SetMessageBoxHandler(RecordingBox);
  }
  void TearDown() override { platform::SetMessageBoxHandler(nullptr); }
};

// With an empty application title the caption is just the leading space plus "Message".
TEST_F(ShowMessageTest, TopMostTaskModalWithoutOwnerWhenNoWindowExists) {
  EXPECT_EQ(ShowMessage("Settings applied successfully"), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(shown[0].text, "Settings applied successfully");
  EXPECT_EQ(shown[0].caption, " Message");
  EXPECT_EQ(shown[0].style, 0x00042000u);
}

// One or two invalid-handle failures give one extra call each; five still give only three calls,
// so retries stop after two. Any other code gets no retry, and ShowMessage returns 1 in every row,
// even when every call failed.
TEST_F(ShowMessageTest, RetriesOnlyForAnInvalidOwner) {
  struct Case {
    int failures;
    unsigned long code;
    std::size_t calls;
  } cases[] = {{1, platform::ERROR_INVALID_WINDOW_HANDLE, 2},
               {2, platform::ERROR_INVALID_WINDOW_HANDLE, 3},
               {5, platform::ERROR_INVALID_WINDOW_HANDLE, 3},
               {1, platform::ERROR_FILE_NOT_FOUND, 1}};
  for (const auto& c : cases) {
    shown.clear();
    failuresLeft = c.failures;
    failureCode = c.code;
    EXPECT_EQ(ShowMessage("x"), 1);
    EXPECT_EQ(shown.size(), c.calls) << c.failures << " failures, code " << c.code;
  }
  // The five-failure row leaves two failures unused; clearing them keeps later tests from seeing
  // failures.
  failuresLeft = 0;
}

// The caption is the title followed by " Message"; the title is emptied again so that other tests
// get the bare caption.
TEST_F(ShowMessageTest, CaptionUsesTheApplicationTitle) {
  std::snprintf(applicationTitle, sizeof applicationTitle, "%s", "Morwick");
  ShowMessage("x");
  applicationTitle[0] = 0;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Morwick Message");
}

// The output keeps everything up to and including the last "/" or "\\"; no separator or too small
// a buffer gives false. Each output starts as "garbage", so the empty results show the function
// writes an empty string on failure.
TEST(GetDirectoryPart, Table) {
  struct Case {
    const char* path;
    std::size_t size;
    bool ok;
    const char* out;
  } cases[] = {
      {"vadi.exe", 260, false, ""},
      {"C:\\Games\\x\\game.exe", 260, true, "C:\\Games\\x\\"},
      {"/opt/Some Game/game.exe", 260, true, "/opt/Some Game/"},
      {"C:\\a/b\\c.txt", 260, true, "C:\\a/b\\"},
      {"C:/a\\b/c.txt", 260, true, "C:/a\\b/"},
      {"/dir/", 260, true, "/dir/"},
      {"/abc/def", 5, false, ""},  // "/abc/" and its zero need 6 bytes
      {"/abc/def", 6, true, "/abc/"},
  };
  for (const auto& c : cases) {
    char out[260] = "garbage";
    EXPECT_EQ(GetDirectoryPart(c.path, out, c.size), c.ok) << c.path;
    EXPECT_STREQ(out, c.out) << c.path;
  }
  // Longer than the 260 bytes a fixed work buffer would hold.
  std::string deep = "/" + std::string(400, 'd') + "/file";
  std::vector<char> out(500);
  EXPECT_TRUE(GetDirectoryPart(deep.c_str(), out.data(), out.size()));
  // 402 is the leading "/", the 400 "d" characters and the final "/".
  EXPECT_EQ(std::string(out.data()), deep.substr(0, 402));
}

// Output and input may be the same buffer; on failure it is still emptied.
TEST(GetDirectoryPart, OutputMayBeThePathItself) {
  char same[260] = "C:\\Games\\x\\game.exe";
  EXPECT_TRUE(GetDirectoryPart(same, same, sizeof same));
  EXPECT_STREQ(same, "C:\\Games\\x\\");
  char bare[260] = "game.exe";
  EXPECT_FALSE(GetDirectoryPart(bare, bare, sizeof bare));
  EXPECT_STREQ(bare, "");
}

}  // namespace
