/*
 * Tests how gfxpick turns its arguments into a CommandLineInfo. Parse adds the program name in
 * front of the arguments, hands argv to platform::InitProcess, and then runs ParseWideCommandLine,
 * so each case reads the process arguments the way the program does. The tables check that words
 * match without regard to case, but only as bare words, and that "executable=" sets the path, with
 * the last one winning. They also check that bytes kept by KeepRawArguments are used only when
 * they belong to the same arguments. RunGfxpick starts the built binary through the shell to check
 * the exact help text and exit status 255.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfxpick/command_line_info.h"
#include "gfxpick/raw_arguments.h"
#include "platform/process.h"
#include "tests/support/processes.h"

namespace {

CommandLineInfo Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "gfxpick");
  std::vector<char*> argv;
  // The argv pointers point into the strings of args, which stays alive until Parse returns.
  for (auto& a : args) argv.push_back(a.data());
  platform::InitProcess(int(argv.size()), argv.data());
  CommandLineInfo info;
  ParseWideCommandLine(info);
  return info;
}

TEST(CommandLineInfo, Words) {
  struct Case {
    std::vector<std::string> args;
    bool power, integrated, optimize, removeProfile;
    // The expected executablePath text; "" where no word sets a usable path.
    const char* path;
  } cases[] = {
      {{"power"}, true, false, false, false, ""},
      {{"POWER"}, true, false, false, false, ""},
      {{"PoWeR"}, true, false, false, false, ""},
      {{"-power"}, false, false, false, false, ""},
      {{"/power"}, false, false, false, false, ""},
      {{"integrated", "optimize", "default"}, false, true, true, true, ""},
      {{"EXECUTABLE=C:\\Games\\Game.EXE"}, false, false, false, false, "C:\\Games\\Game.EXE"},
      {{"executable=/opt/Some Game/game.exe"}, false, false, false, false,
       "/opt/Some Game/game.exe"},
      {{"executable="}, false, false, false, false, ""},
      {{"executable=/a", "executable=/b"}, false, false, false, false, "/b"},
      {{"xexecutable=/a"}, false, false, false, false, ""},
      {{"executable"}, false, false, false, false, ""},
      {{"executable=/caf\xC3\xA9/\xE2\x82\xAC.exe"}, false, false, false, false,
       "/caf\xC3\xA9/\xE2\x82\xAC.exe"},
      {{"powerful", "nothing", "-integrated"}, false, false, false, false, ""},
  };
  // A leading '-' or '/' turns a word off, "powerful" does not count as "power", and "executable="
  // with nothing after it, "xexecutable=" and a bare "executable" all leave the path empty.
  for (const auto& c : cases) {
    CommandLineInfo info = Parse(c.args);
    // Only the first argument labels a failing case.
    std::string what = c.args[0];
    EXPECT_EQ(info.power, c.power) << what;
    EXPECT_EQ(info.integrated, c.integrated) << what;
    EXPECT_EQ(info.optimize, c.optimize) << what;
    EXPECT_EQ(info.removeProfile, c.removeProfile) << what;
    EXPECT_STREQ(info.executablePath.GetText(), c.path) << what;
    // None of these words sets interactive.
    EXPECT_FALSE(info.interactive);
  }
}

// The program keeps its arguments' bytes: a path that is not UTF-8 arrives
// as given (and is then refused), never with the bad bytes replaced.
TEST(CommandLineInfo, PathBytesThatAreNotUtf8AreKeptAsGiven) {
  struct Case {
    std::vector<std::string> args;
    std::string path;
  } cases[] = {
      {{"power", "executable=/bad/\xff\xfe.exe"}, "/bad/\xff\xfe.exe"},
      {{"executable=/bad/\xfe\xff.exe", "-x"}, "/bad/\xfe\xff.exe"},
      {{"EXECUTABLE=/caf\xC3\xA9\xC3.exe"}, "/caf\xC3\xA9\xC3.exe"},
      {{"executable=/ok/\xEF\xBF\xBD.exe"}, "/ok/\xEF\xBF\xBD.exe"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "gfxpick");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The bytes are kept before Parse and from the same argv that Parse builds, with the program
    // name first; that match is what lets them be used.
    KeepRawArguments(int(argv.size()), argv.data());
    CommandLineInfo info = Parse(c.args);
    EXPECT_EQ(std::string(info.executablePath.GetText()), c.path) << c.args[0];
  }
  // Bytes kept for other arguments than those parsed are not taken.
  std::vector<std::string> other{"gfxpick", "executable=/other/\xff.exe"};
  std::vector<char*> argv{other[0].data(), other[1].data()};
  KeepRawArguments(2, argv.data());
  // The kept argv differs from the parsed one, so the path is taken from the converted text and
  // does not keep the given byte.
  CommandLineInfo info = Parse({"executable=/bad/\xff.exe"});
  EXPECT_EQ(std::string(info.executablePath.GetText()), "/bad/\xEF\xBF\xBD.exe");
  KeepRawArguments(0, nullptr);
}

TEST(CommandLineInfo, FirstWordAlsoLandsInFileName) {
  CommandLineInfo info = Parse({"power", "integrated"});
  // The first word both sets its flag and fills fileName.
  EXPECT_STREQ(info.fileName.GetText(), "power");
}

TEST(CommandLineInfoDeathTest, HelpShowsUsageAndExitsAtOnce) {
  // "help" ends the run with status 255 even when it comes after another word and before
  // "executable=", and the usage text appears on standard error.
  EXPECT_EXIT(Parse({"power", "help", "executable=/x"}), ::testing::ExitedWithCode(255),
              "Usage: gfxpick executable=");
}

// Runs the real program; returns its exit status and standard error.
std::pair<int, std::string> RunGfxpick(const std::string& args) {
  // Unsetting the display variables and ZN_UI keeps any window from opening. "2>&1" first points
  // standard error at the captured pipe, and ">/dev/null" then drops standard output; in the other
  // order standard error would be lost too.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u ZN_UI " + std::string(ZN_BINARY_DIR) +
                        "/bin/gfxpick " + args + " 2>&1 >/dev/null";
  int status = -1;
  std::string out = RunShellCommand(command, &status);
  return {status, out};
}

TEST(GfxpickProgram, HelpPrintsTheUsageTextExactlyAndExits255) {
  // Compared byte for byte, including the space at the end of the first line and the wording as
  // written.
  const std::string usage =
      "Usage: gfxpick executable=\"path_to_exe\" [default] [power] [integrated] [optimize] \n"
      " default - remove per application settigs\n"
      " power - use Nvidia\n"
      " integrated - use integrated\n"
      " optimize - apply recommended Nvidia setting\n";
  // Unknown words and flags around "help" do not stop it.
  for (const char* args : {"help", "HELP", "foo -power help bar", "executable=/x help power"}) {
    auto [code, text] = RunGfxpick(args);
    EXPECT_EQ(code, 255) << args;
    EXPECT_EQ(text, usage) << args;
  }
  // As flags the words select nothing: the run goes on and asks for the
  // executable (here without a display, so the question counts as cancelled).
  auto [code, text] = RunGfxpick("-help /help");
  EXPECT_NE(code, 255);
  EXPECT_EQ(text.find("Usage"), std::string::npos) << text;
}

}  // namespace
