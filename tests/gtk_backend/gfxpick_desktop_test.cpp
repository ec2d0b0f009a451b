// The real gfxpick on a private virtual desktop: the chooser and the system
// dialogs are real GTK windows, driven with synthetic input; the result is
// read back from the driver's database.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;
using x_session::Program;

const std::string kGfxpick = ZN_BINARY_DIR "/bin/gfxpick";
const std::string kInspect = ZN_BINARY_DIR "/bin/drs-inspect";
const std::string kArtifacts = ZN_BINARY_DIR "/gtk_backend_artifacts";
const std::string kChooserTitle = "Select Graphics Processor Mode";

class GfxpickDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = x_session::MissingTools();
    if (!skip_.empty()) return;
    display_ = new x_session::VirtualDisplay;
    if (!display_->Start(&skip_)) return;
    std::filesystem::create_directories(kArtifacts);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << "no virtual desktop: " << skip_;
    // In the build folder, not the shared /tmp: the path is typed into the
    // file chooser, whose completion stops taking keys where it meets a
    // sibling folder of the same name from another run.
    const std::string base = std::string(ZN_BINARY_DIR) + "/desktop-test-folders";
    std::filesystem::create_directories(base);
    dir_ = MakeTemporaryFolder("gfxpick_desktop", base);
    ASSERT_FALSE(dir_.empty());
    exe_ = dir_ + "/Desk Game/game.exe";
    std::filesystem::create_directories(dir_ + "/Desk Game");
    std::ofstream(exe_) << "MZ";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }

  std::unique_ptr<Program> Start(const std::vector<std::string>& words,
                                 const std::string& workingDir = "",
                                 const std::map<std::string, std::string>& more = {}) {
    std::vector<std::string> argv{kGfxpick};
    argv.insert(argv.end(), words.begin(), words.end());
    std::map<std::string, std::string> environment{
        {"ZN_UI", ""},
        {"GFXPICK_DRIVER_DB", dir_ + "/driver.db"},
        {"ZN_DEBUG_OUTPUT", dir_ + "/trace.txt"},
        {"GSETTINGS_BACKEND", "memory"},
        {"NO_AT_BRIDGE", "1"},
    };
    for (const auto& [name, value] : more) environment[name] = value;
    auto program =
        std::make_unique<Program>(argv, display_->Name(), environment, dir_, workingDir);
    EXPECT_TRUE(program->Started());
    return program;
  }

  std::string Window(const std::string& title) {
    return x_session::FindWindowByName(display_->Name(), title, 20s);
  }

  // drs-inspect's JSON for the executable, or "" when it has no profile.
  std::string Profile() {
    std::string command = "GFXPICK_DRIVER_DB='" + dir_ + "/driver.db' " + kInspect +
                          " --json show '" + exe_ + "' 2>/dev/null";
    int status = -1;
    std::string out = RunShellCommand(command, &status);
    return status == 0 ? out : "";
  }

  // Clicks the first button of the chooser: it starts one gap below and
  // right of the client corner, whatever the font, and is at least a line
  // high, so a point 14 pixels down and 40 across lies on it.
  void ClickFirstModeButton(const std::string& window) {
    ASSERT_TRUE(x_session::ClickAt(display_->Name(), window, 40, 14));
  }

  // Return on the system dialog until it is gone (GTK may drop a key that
  // arrives before it is ready, as for a person who then presses again).
  void Answer(const std::string& title) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::string box = x_session::FindWindowByName(display_->Name(), title, 2s);
      if (box.empty()) return;
      x_session::PressKeys(display_->Name(), box, "Return");
      SleepMilliseconds(500);
    }
  }

  static x_session::VirtualDisplay* display_;
  static std::string skip_;
  std::string dir_, exe_;
};
x_session::VirtualDisplay* GfxpickDesktop::display_ = nullptr;
std::string GfxpickDesktop::skip_;

TEST_F(GfxpickDesktop, ChooserClickAppliesTheRecommendedSettings) {
  auto gfxpick = Start({"executable=" + exe_});
  std::string chooser = Window(kChooserTitle);
  ASSERT_FALSE(chooser.empty()) << gfxpick->Errors();
  EXPECT_TRUE(x_session::Screenshot(display_->Name(), kArtifacts + "/gfxpick-chooser.png"));
  ClickFirstModeButton(chooser);
  std::string box = Window(" Message");
  ASSERT_FALSE(box.empty()) << gfxpick->Errors();
  EXPECT_TRUE(x_session::Screenshot(display_->Name(), kArtifacts + "/gfxpick-applied.png"));
  Answer(" Message");
  EXPECT_EQ(gfxpick->Wait(20s), 0) << gfxpick->Errors();
  std::string profile = Profile();
  EXPECT_NE(profile.find("\"name\": \"VSYNCTEARCONTROL_ID\", \"type\": \"dword\", \"value\": "
                         "2525368439, \"location\": \"profile\""),
            std::string::npos)
      << profile;
  EXPECT_NE(profile.find("\"name\": \"SHIM_RENDERING_MODE_ID\", \"type\": \"dword\", \"value\": "
                         "1, \"location\": \"profile\""),
            std::string::npos)
      << profile;
}

TEST_F(GfxpickDesktop, ChooserAtBothDensitiesWithItsDescription) {
  for (const char* dpi : {"96", "144"}) {
    auto gfxpick = Start({"executable=" + exe_}, "", {{"ZN_UI_DPI", dpi}});
    std::string chooser = Window(kChooserTitle);
    ASSERT_FALSE(chooser.empty()) << gfxpick->Errors();
    // The pointer crosses the dialog's margin and rests on the first button:
    // its description shows after half a second, next to the pointer.
    ASSERT_EQ(x_session::RunTool({"xdotool", "mousemove", "--window", chooser, "2", "2"},
                                 display_->Name()),
              0);
    SleepMilliseconds(100);
    ASSERT_EQ(x_session::RunTool({"xdotool", "mousemove", "--window", chooser, "40", "14"},
                                 display_->Name()),
              0);
    SleepMilliseconds(1200);
    EXPECT_TRUE(x_session::Screenshot(
        display_->Name(), kArtifacts + "/gfxpick-chooser-" + dpi + "dpi-description.png"));
    ASSERT_TRUE(x_session::PressKeys(display_->Name(), chooser, "Escape"));
    EXPECT_EQ(gfxpick->Wait(20s), 0) << gfxpick->Errors();
  }
}

TEST_F(GfxpickDesktop, EscapeOnTheChooserChangesNothing) {
  auto gfxpick = Start({"executable=" + exe_});
  std::string chooser = Window(kChooserTitle);
  ASSERT_FALSE(chooser.empty()) << gfxpick->Errors();
  ASSERT_TRUE(x_session::PressKeys(display_->Name(), chooser, "Escape"));
  EXPECT_EQ(gfxpick->Wait(20s), 0) << gfxpick->Errors();
  // No driver session was opened, so the database was never even created.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/driver.db"));
}

TEST_F(GfxpickDesktop, NoArgumentsAsksForTheFileThenTheMode) {
  // Started in the executable's folder, which the file chooser opens.
  auto gfxpick = Start({}, dir_ + "/Desk Game");
  std::string fileDialog = Window("Select Executable to Configure Graphics");
  ASSERT_FALSE(fileDialog.empty()) << gfxpick->Errors();
  // Until it has filled its folder view the file chooser may drop keys: a
  // path it missed in part is typed again over the location entry's text
  // (Ctrl+L shows and focuses it, Ctrl+A selects what is there), and a
  // Return it missed is pressed again, as a person would. The mode chooser
  // appearing is the sign that the file was taken.
  ASSERT_TRUE(x_session::TypeText(display_->Name(), fileDialog, exe_));
  x_session::Screenshot(display_->Name(), kArtifacts + "/gfxpick-file-chooser.png");
  std::string chooser;
  for (int attempt = 0; attempt < 6 && chooser.empty(); ++attempt) {
    if (attempt > 0 && attempt % 2 == 0) {
      x_session::PressKeys(display_->Name(), fileDialog, "ctrl+l");
      x_session::PressKeys(display_->Name(), fileDialog, "ctrl+a");
      x_session::TypeText(display_->Name(), fileDialog, exe_);
    }
    x_session::PressKeys(display_->Name(), fileDialog, "Return");
    chooser = x_session::FindWindowByName(display_->Name(), kChooserTitle, 3s);
  }
  if (chooser.empty())
    x_session::Screenshot(display_->Name(), kArtifacts + "/gfxpick-file-chooser-stuck.png");
  ASSERT_FALSE(chooser.empty()) << gfxpick->Errors();
  ClickFirstModeButton(chooser);
  ASSERT_FALSE(Window(" Message").empty()) << gfxpick->Errors();
  Answer(" Message");
  EXPECT_EQ(gfxpick->Wait(20s), 0) << gfxpick->Errors();
  EXPECT_NE(Profile(), "");
}

}  // namespace
