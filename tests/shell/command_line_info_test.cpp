/*
 * Tests how ParseWideCommandLine fills a CCommandLineInfoW from the process arguments that SetArgs
 * installs through platform::InitProcess. FlagTable checks each flag's effect on the command,
 * register, embedded, automated and splash fields and on the framework's user-control flag. The
 * other tests cover the restart identifier's length, how plain words fill the file and printer
 * names, and empty arguments. Each case installs its arguments before it constructs and parses a
 * fresh info object.
 */
#include "shell/command_line_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/user_control.h"
#include "platform/process.h"

namespace {

// Puts "program" in front as argv[0], so every given string becomes a parameter; the argv pointers
// point into this local copy's strings.
void SetArgs(std::vector<std::string> args) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  platform::InitProcess(int(argv.size()), argv.data());
}

// One row of expected results: the four ints mirror CCommandLineInfoW fields, and userControl is
// the framework flag read after parsing.
struct Expected {
  int shellCommand;
  int registerPerUser, runEmbedded, runAutomated, showSplash;
  bool userControl;
};

// In this table "/p" gives 2 but "/P" gives 0, and "/power" keeps the defaults, so a word that
// only begins with a known flag is not matched as that flag.
TEST(CCommandLineInfoW, FlagTable) {
  struct Case {
    std::vector<std::string> args;
    Expected e;
  } cases[] = {
      {{"/pt"}, {3, 0, 0, 0, 1, true}},
      {{"/p"}, {2, 0, 0, 0, 1, true}},
      {{"/P"}, {0, 0, 0, 0, 1, true}},  // exact group
      {{"-register"}, {6, 0, 0, 0, 1, true}},
      {{"/regserverperuser"}, {6, 1, 0, 0, 1, true}},
      {{"/unregserver"}, {7, 0, 0, 0, 1, true}},
      {{"/UnRegisterPerUser"}, {7, 1, 0, 0, 1, true}},
      {{"/dde"}, {4, 0, 0, 0, 1, false}},
      {{"/ddenoshow"}, {5, 0, 0, 0, 1, false}},
      {{"-Embedding"}, {0, 0, 1, 0, 0, false}},
      {{"/AUTOMATION"}, {0, 0, 0, 1, 0, false}},
      {{"/unknown"}, {0, 0, 0, 0, 1, true}},
      {{"/power"}, {0, 0, 0, 0, 1, true}},
  };
  for (const auto& c : cases) {
    // The user-control flag is framework state that outlives each info object, and the dde,
    // embedding and automation rows clear it, so each row starts from true.
    framework::AfxOleSetUserCtrl(true);
    SetArgs(c.args);
    CCommandLineInfoW info;
    ParseWideCommandLine(info);
    EXPECT_EQ(info.shellCommand, c.e.shellCommand) << c.args[0];
    EXPECT_EQ(info.registerPerUser, c.e.registerPerUser) << c.args[0];
    EXPECT_EQ(info.runEmbedded, c.e.runEmbedded) << c.args[0];
    EXPECT_EQ(info.runAutomated, c.e.runAutomated) << c.args[0];
    EXPECT_EQ(info.showSplash, c.e.showSplash) << c.args[0];
    EXPECT_EQ(framework::AfxOleGetUserCtrl(), c.e.userControl) << c.args[0];
  }
  // Leaves the flag at true so that later tests do not inherit the last row's value.
  framework::AfxOleSetUserCtrl(true);
}

// "RestartByRestartManager:" has 24 characters and the identifier 36, so the switch is 60 long
// after its slash; appending "x" makes 61, which leaves command 0 and the identifier empty.
TEST(CCommandLineInfoW, RestartFlagNeedsExactlySixtyCharacters) {
  std::string id = "0123456789abcdef0123456789abcdef0123";  // 36
  SetArgs({"/RestartByRestartManager:" + id});
  CCommandLineInfoW info;
  ParseWideCommandLine(info);
  EXPECT_EQ(info.shellCommand, 8);
  EXPECT_STREQ(info.restartIdentifier.GetText(), id.c_str());

  SetArgs({"/restartbyrestartmanager:" + id + "x"});
  CCommandLineInfoW longer;
  ParseWideCommandLine(longer);
  EXPECT_EQ(longer.shellCommand, 0);
  EXPECT_TRUE(longer.restartIdentifier.IsEmpty());
}

// Without "/pt", the second word does not fill printerName, as the second half shows.
TEST(CCommandLineInfoW, WordsFillFileNameThenPrintToNames) {
  SetArgs({"/pt", "doc.txt", "printer", "driver", "port", "extra"});
  CCommandLineInfoW info;
  ParseWideCommandLine(info);
  EXPECT_STREQ(info.fileName.GetText(), "doc.txt");
  EXPECT_STREQ(info.printerName.GetText(), "printer");
  EXPECT_STREQ(info.driverName.GetText(), "driver");
  EXPECT_STREQ(info.portName.GetText(), "port");

  SetArgs({"first", "second"});
  CCommandLineInfoW plain;
  ParseWideCommandLine(plain);
  EXPECT_STREQ(plain.fileName.GetText(), "first");
  EXPECT_TRUE(plain.printerName.IsEmpty());
  EXPECT_EQ(plain.shellCommand, 1);  // a file name makes "new" into "open"
}

// Neither the empty word nor "-" leaves a file name, so the command stays "new" (0) instead of
// becoming "open".
TEST(CCommandLineInfoW, EmptyArgumentIsAWordNotAFlag) {
  SetArgs({"", "-"});
  CCommandLineInfoW info;
  ParseWideCommandLine(info);
  EXPECT_TRUE(info.fileName.IsEmpty());
  EXPECT_EQ(info.shellCommand, 0);
}

}  // namespace
