// The start-up objects of the real program: their order on both ways out,
// and two instances sharing the named kernel objects.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace {

// ZN_BINARY_DIR is pasted in at compile time, so the test runs the built program itself.
const std::string kProgram = ZN_BINARY_DIR "/bin/gfxpick";

// One start-up table entry: its number and name as they appear in the trace, and whether a destroy
// line is expected for it.
struct Row {
  int order;
  const char* name;
  bool hasExitAction;
};

// The start-up table; rows without an exit action leave nothing to undo.
const Row kRows[] = {
    {1, "framework module state", true},
    {2, "application object", true},
    {3, "first global uni record", true},
    {4, "standard streams", false},
    {5, "settings-library binding", true},
    {6, "second global uni record", true},
    {7, "hook-library binding", true},
    {8, "library map", true},
    {9, "undo history", true},
    {10, "constant matrices", false},
    {11, "unnamed semaphores", true},
    {12, "optional library map", true},
    {13, "temporary-folder holder", true},
    {14, "render-object builders", true},
    {15, "3D-view mutex", true},
    {16, "3D-view timer semaphore", true},
    {17, "sky names", true},
    {18, "image list", true},
    {19, "integer array", true},
    {20, "menu-handle array", true},
    {21, "plane and axis constants", false},
};

// Splits on newlines; text after the last newline still becomes a line, but an empty tail after a
// final newline does not.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The start-up lines, with the detail of the named objects cut off.
std::vector<std::string> StartupLines(const std::string& trace) {
  // The created and opened suffixes differ between the first and a later instance; removing them
  // lets both traces compare equal to one expected list.
  std::vector<std::string> lines;
  for (std::string line : Lines(trace)) {
    // Lines that do not begin with "startup: " are program output and are dropped.
    if (line.rfind("startup: ", 0) != 0) continue;
    for (const char* detail : {" MorwickScene created", " MorwickScene opened",
                               " MorwickSceneTimer created", " MorwickSceneTimer opened"}) {
      std::size_t at = line.find(detail);
      // The suffix is cut only when it ends the line, so a name occurring earlier in the text is
      // left alone.
      if (at != std::string::npos && at + std::strlen(detail) == line.size()) line.resize(at);
    }
    lines.push_back(line);
  }
  return lines;
}

// Gives 21 construct lines in table order, then 18 destroy lines in reverse order, one for each
// row except 4, 10 and 21, starting with "destroy 20".
std::vector<std::string> ExpectedStartupLines() {
  std::vector<std::string> lines;
  for (const Row& row : kRows)
    lines.push_back("startup: construct " + std::to_string(row.order) + " " + row.name);
  for (auto row = std::rbegin(kRows); row != std::rend(kRows); ++row)
    if (row->hasExitAction)
      lines.push_back("startup: destroy " + std::to_string(row->order) + " " + row->name);
  return lines;
}

// Lists the "obj-" entries of the kernel folder, sorted so the comparison does not depend on
// readdir order; a missing folder gives an empty list.
std::vector<std::string> NamedObjects(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name).rfind("obj-", 0) == 0) names.push_back(entry->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class StartupObjects : public ::testing::Test {
 protected:
  // "kernel" holds the named objects, and "nolibs" stays empty so that the program finds no
  // run-time libraries.
  void SetUp() override {
    folder_ = MakeTemporaryFolder("zn-startup");
    ASSERT_FALSE(folder_.empty());
    ASSERT_EQ(::mkdir((folder_ + "/kernel").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder_ + "/nolibs").c_str(), 0700), 0);
  }
  void TearDown() override { platform::RemoveFolderTree(folder_.c_str()); }

  // The program runs without any run-time library (no driver, no
  // settings), with its kernel objects in a folder of the test's own.
  // No display and no user-interface backend: the usage text goes to
  // standard error and nothing waits for a person.
  std::map<std::string, std::optional<std::string>> Environment(const std::string& trace) const {
    // An empty optional removes the variable from the child's environment, so the inherited UI and
    // display settings do not reach it.
    return {{"ZN_STARTUP_TRACE", "1"},         {"ZN_DEBUG_OUTPUT", trace},
            {"ZN_KERNEL_DIR", kernel()},       {"ZN_SYSTEM_DIR", folder_ + "/nolibs"},
            {"ZN_UI", std::nullopt},           {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt}, {"GFXPICK_DRIVER_DB", folder_ + "/driver.db"}};
  }
  std::string kernel() const { return folder_ + "/kernel"; }
  std::string file(const char* name) const { return folder_ + "/" + name; }

  std::string folder_;
};

// The help run ends with status 255 and still traces every destroy step, and afterwards no named
// object is left in the kernel folder.
TEST_F(StartupObjects, HelpEndsTheProcessThroughEveryExitActionInReverseOrder) {
  std::string trace = file("help.trace");
  ChildProcess gfxpick(kProgram, {"help"}, Environment(trace));
  ASSERT_TRUE(gfxpick.started());
  EXPECT_EQ(gfxpick.Wait(), 255);
  EXPECT_EQ(StartupLines(ReadWholeFile(trace)), ExpectedStartupLines()) << ReadWholeFile(trace);
  EXPECT_EQ(NamedObjects(kernel()), std::vector<std::string>{});
}

// The exit status is not checked here; the test needs only the trace and the empty kernel folder.
TEST_F(StartupObjects, OrdinaryEndUndoesTheObjectsInReverseOrderAroundTheRun) {
  std::string trace = file("run.trace");
  ChildProcess gfxpick(kProgram, {"executable=/nowhere/app.exe", "power"}, Environment(trace));
  ASSERT_TRUE(gfxpick.started());
  gfxpick.Wait();
  std::string text = ReadWholeFile(trace);
  EXPECT_EQ(StartupLines(text), ExpectedStartupLines()) << text;
  // The run happens between the last construction and the first destruction.
  std::size_t built = text.find("startup: construct 21");
  std::size_t undone = text.find("startup: destroy 20");
  ASSERT_NE(built, std::string::npos);
  ASSERT_NE(undone, std::string::npos);
  // The slice runs from the "construct 21" line up to "destroy 20", so that line alone gives a
  // count of 1; more than one means the run wrote something in between.
  std::string run = text.substr(built, undone - built);
  EXPECT_GT(Lines(run).size(), 1u) << "no run between start-up and shut-down:\n" << text;
  EXPECT_EQ(NamedObjects(kernel()), std::vector<std::string>{});
}

TEST_F(StartupObjects, WithoutTheTraceSwitchNoStartupLineIsWritten) {
  std::string trace = file("quiet.trace");
  auto environment = Environment(trace);
  environment["ZN_STARTUP_TRACE"] = "0";
  ChildProcess gfxpick(kProgram, {"help"}, environment);
  EXPECT_EQ(gfxpick.Wait(), 255);
  EXPECT_EQ(StartupLines(ReadWholeFile(trace)), std::vector<std::string>{});
}

// The first instance holds its objects while paused after start-up; the
// second starts, finds them, runs to its end and leaves them to the first.
TEST_F(StartupObjects, TwoInstancesShareTheNamedObjectsWithoutBlocking) {
  std::string traceA = file("a.trace"), traceB = file("b.trace"), release = file("release");
  auto environmentA = Environment(traceA);
  // The first instance waits after start-up until this file exists; it is written further down.
  environmentA["ZN_STARTUP_PAUSE_UNTIL"] = release;
  ChildProcess first(kProgram, {"help"}, environmentA);
  ASSERT_TRUE(first.started());
  // Polls for up to 3000 × 10 ms, about 30 seconds, and stops early if the child has ended.
  for (int i = 0; i < 3000 && first.Running() &&
                  ReadWholeFile(traceA).find("startup: construct 21") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(first.Running()) << ReadWholeFile(traceA);
  ASSERT_NE(ReadWholeFile(traceA).find("startup: construct 21"), std::string::npos);
  const std::vector<std::string> shared{"obj-MorwickScene", "obj-MorwickSceneTimer"};
  EXPECT_EQ(NamedObjects(kernel()), shared);

  // Started while the first one holds the objects, so it must open them, not create them.
  ChildProcess second(kProgram, {"help"}, Environment(traceB));
  EXPECT_EQ(second.Wait(), 255);
  // The second ended while the first still holds the objects.
  EXPECT_TRUE(first.Running());
  std::string textB = ReadWholeFile(traceB);
  EXPECT_NE(textB.find("startup: construct 15 3D-view mutex MorwickScene opened"),
            std::string::npos)
      << textB;
  EXPECT_NE(textB.find("startup: construct 16 3D-view timer semaphore MorwickSceneTimer opened"),
            std::string::npos)
      << textB;
  EXPECT_EQ(StartupLines(textB), ExpectedStartupLines());
  // The objects survive the second instance's exit because the first still holds them.
  EXPECT_EQ(NamedObjects(kernel()), shared);

  // Writing the release file lets the paused first instance go on and shut down.
  std::ofstream(release) << "go";
  EXPECT_EQ(first.Wait(), 255);
  std::string textA = ReadWholeFile(traceA);
  EXPECT_NE(textA.find("MorwickScene created"), std::string::npos) << textA;
  EXPECT_NE(textA.find("MorwickSceneTimer created"), std::string::npos) << textA;
  EXPECT_EQ(StartupLines(textA), ExpectedStartupLines());
  // Gone with their last holder.
  EXPECT_EQ(NamedObjects(kernel()), std::vector<std::string>{});
}

}  // namespace
