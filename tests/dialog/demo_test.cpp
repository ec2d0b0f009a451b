// The demo program end to end on the headless backend: the chooser from a
// script, a described dialog, and refused descriptions.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"
#include "tests/support/processes.h"
#include "tools/popdialog-demo/dialog_description.h"

namespace {

struct Outcome {
  // -1 stays if the command never reports a status.
  int status = -1;
  std::string output;
  std::string transcript;
};

// Wraps a word in single quotes for the shell. An embedded quote closes the quoted part, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

Outcome RunDemo(const std::string& script, const std::vector<std::string>& words) {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised tests
  // The process id and test name make the paths unique per test, so concurrent runs do not share
  // files.
  std::string stem = std::filesystem::temp_directory_path() /
                     ("zn_demo_" + std::to_string(platform::GetCurrentProcessId()) + "_" + name);
  std::ofstream(stem + ".script") << script;
  // Removes any transcript left by an earlier run, so an old file is not read if the demo writes
  // none.
  std::filesystem::remove(stem + ".transcript");
  // The environment variables pick the headless backend and give it the script to play and the
  // transcript file to write.
  std::string command = "ZN_UI=headless ZN_UI_SCRIPT=" + Quote(stem + ".script") +
                        " ZN_UI_TRANSCRIPT=" + Quote(stem + ".transcript") + " " +
                        Quote(std::string(ZN_BINARY_DIR) + "/bin/popdialog-demo");
  for (const std::string& word : words) command += " " + Quote(word);
  // Merges stderr into the captured output, so error messages are checked as well.
  command += " 2>&1";
  Outcome outcome;
  outcome.output = RunShellCommand(command, &outcome.status);
  // If no transcript was written, the stream fails and the transcript is empty.
  std::ifstream in(stem + ".transcript");
  std::stringstream all;
  all << in.rdbuf();
  outcome.transcript = all.str();
  std::filesystem::remove(stem + ".script");
  std::filesystem::remove(stem + ".transcript");
  return outcome;
}

struct ChooserScript {
  const char* script;
  const char* output;
};

class DemoChooserTest : public ::testing::TestWithParam<ChooserScript> {};

TEST_P(DemoChooserTest, ScriptEndsTheChooser) {
  // Each script drives the chooser to one button; the output names the pressed button and the
  // result.
  Outcome outcome = RunDemo(GetParam().script, {"chooser"});
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_EQ(outcome.output, GetParam().output);
  EXPECT_NE(outcome.transcript.find("dialog title=\"Select Graphics Processor Mode\""),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, DemoChooserTest,
    ::testing::Values(ChooserScript{"click Remove per Application Settings, use defaults\n",
                                    "pressed delete reason 2\nresult 4\n"},
                      ChooserScript{"key Escape\n", "pressed cancel reason 2\nresult 0\n"},
                      ChooserScript{"close\n", "pressed cancel reason 2\nresult 0\n"},
                      ChooserScript{"key Enter\n", "pressed power_opt reason 4\nresult 3\n"},
                      ChooserScript{"key Tab\nkey Tab\nkey Enter\n",
                                    "pressed integrated reason 4\nresult 1\n"}));

TEST(DemoTest, UsedUpScriptEndsWithOneLine) {
  Outcome outcome = RunDemo("", {"chooser"});
  // With an empty script the demo stops with status 3 and one explanatory line.
  EXPECT_EQ(outcome.status, 3);
  EXPECT_NE(outcome.output.find("the input script is used up"), std::string::npos);
}

TEST(DemoTest, DescribedDialogWithMnemonicAndDescription) {
  // Hovering and waiting 600 brings up the tooltip. Alt+T then presses the button whose caption
  // marks T with &.
  Outcome outcome = RunDemo("hover Two\nwait 600\nkey Alt+T\n",
                            {"title=Demo", "button=one|10|&One", "row",
                             "button=two|10|&Two|Second choice", "button=cancel|8|Cancel"});
  EXPECT_EQ(outcome.output, "pressed two reason 2\nresult 2\n");
  EXPECT_NE(outcome.transcript.find("tooltip text=\"Second choice\""), std::string::npos);
  EXPECT_NE(outcome.transcript.find("button caption=\"&Two\" rect=4,29,84,50"), std::string::npos)
      << outcome.transcript;
}

TEST(DemoTest, MalformedDescriptionsAreRefused) {
  // A negative width is refused with status 2, and the message quotes the offending word.
  Outcome outcome = RunDemo("", {"button=a|-3|A"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.output.find("word 'button=a|-3|A'"), std::string::npos);
}

TEST(DialogDescriptionTest, ParserAcceptsAndRefuses) {
  struct Case {
    std::vector<std::string> words;
    bool accepted;
  } cases[] = {
      {{"chooser"}, true},
      {{"button=a|0|A|d"}, true},
      {{"button=a|1000|A"}, true},
      {{"button=a|1001|A"}, false},
      {{"button=a|99999999999|A"}, false},
      {{"button=a|A"}, false},
      {{"button=a|1|A|d|e"}, false},
      {{"size=10"}, false},
      {{"size=10,20"}, true},
      {{"font=201"}, false},
      {{"rows"}, false},
      {{std::string("title=") + std::string(2000, 't')}, false},
  };
  for (const Case& c : cases) {
    DialogDescription description;
    std::string error;
    EXPECT_EQ(ParseDialogDescription(c.words, &description, &error), c.accepted) << c.words[0];
    // An error message is set exactly when the words are refused.
    EXPECT_EQ(error.empty(), c.accepted) << c.words[0];
  }
  DialogDescription chooser;
  std::string error;
  ASSERT_TRUE(ParseDialogDescription({"chooser"}, &chooser, &error));
  // The chooser expands to ten entries, and the tenth is the cancel button.
  EXPECT_EQ(chooser.entries.size(), 10u);  // 4 x (button, row), row, cancel
  EXPECT_TRUE(chooser.entries[9].button.name == "cancel");
}

}  // namespace
