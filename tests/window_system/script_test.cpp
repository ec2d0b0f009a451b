// The headless script reader.
#include "platform/headless/script.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace {

using platform::headless::ParseScript;
using platform::headless::ScriptStep;
using Kind = ScriptStep::Kind;

TEST(HeadlessScript, ReadsEveryStepKind) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(
      ParseScript("# a comment\r\n"
                  "file /tmp/some file.exe\r\n"
                  "file cancel\n"
                  "\n"
                  "message yes\n"
                  "click High-Performance Processor  \n"
                  "key Shift+Tab\n"
                  "key alt+a\n"
                  "close\n"
                  "hover Cancel\n"
                  "wait 600",
                  &steps, &error))
      << error;
  ASSERT_EQ(steps.size(), 9u);
  EXPECT_EQ(steps[0].kind, Kind::File);
  EXPECT_EQ(steps[0].text, "/tmp/some file.exe");
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[1].kind, Kind::FileCancel);
  EXPECT_EQ(steps[2].button, platform::IDYES);
  EXPECT_EQ(steps[3].text, "High-Performance Processor");
  EXPECT_EQ(steps[4].key.virtualKey, platform::VK_TAB);
  EXPECT_TRUE(steps[4].key.shift);
  EXPECT_EQ(steps[5].key.virtualKey, unsigned('A'));
  EXPECT_TRUE(steps[5].key.alt);
  EXPECT_EQ(steps[6].kind, Kind::Close);
  EXPECT_EQ(steps[7].kind, Kind::Hover);
  EXPECT_EQ(steps[8].milliseconds, 600u);
}

TEST(HeadlessScript, RejectsMalformedLinesNamingTheLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"jump 3", "line 1: unknown step 'jump'"},
      {"wait\n", "line 1: 'wait' needs milliseconds"},
      {"\nwait -5", "line 2: 'wait' needs milliseconds as digits"},
      {"wait 99999999999999999999999", "line 1: 'wait' longer than a day"},
      {"message maybe", "line 1: 'message' needs ok, yes, no or cancel"},
      {"key Hyper+Q", "line 1: unknown key 'Hyper+Q'"},
      {"key Shift+", "line 1: unknown key 'Shift+'"},
      {"key Shift+Shift+Tab", "line 1: unknown key 'Shift+Shift+Tab'"},
      {"key F13", "line 1: unknown key 'F13'"},
      {"click", "line 1: 'click' needs a button caption"},
      {"file", "line 1: 'file' needs a path or 'cancel'"},
      {"close now", "line 1: 'close' takes nothing after it"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseScript(c.script, &steps, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
  std::vector<ScriptStep> steps;
  std::string error;
  EXPECT_FALSE(ParseScript(std::string_view("click A\0B", 9), &steps, &error));
  EXPECT_EQ(error, "line 1: contains a zero byte");
  EXPECT_FALSE(ParseScript(std::string(5000, 'x'), &steps, &error));
  EXPECT_EQ(error, "line 1: longer than 4096 bytes");
}

TEST(HeadlessScript, TranscriptEscapes) {
  EXPECT_EQ(platform::headless::EscapeForTranscript("a\"b\\c\nd\te\x01\xC3\xA9"),
            "a\\\"b\\\\c\\nd\\te\\x01\xC3\xA9");
}

}  // namespace
