// The desktop backend on a real (virtual) X display: a private Xvfb, the
// demo program built with the framework classes, xdotool for the person and
// import for screenshots, kept under the build folder in
// gtk_backend_artifacts/. Skipped when Xvfb, xdotool or ImageMagick is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/process.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;
using x_session::Program;

const std::string kArtifacts = std::string(ZN_BINARY_DIR) + "/gtk_backend_artifacts";

struct Button {
  int id = 0, x = 0, y = 0, width = 0, height = 0, textWidth = 0, textHeight = 0;
};

// "button ID at X,Y size WxH text CXxCY" lines of the demo.
std::vector<Button> ButtonsOf(const std::string& output) {
  std::vector<Button> out;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    Button b;
    if (std::sscanf(line.c_str(), "button %d at %d,%d size %dx%d text %dx%d", &b.id, &b.x, &b.y,
                    &b.width, &b.height, &b.textWidth, &b.textHeight) == 7)
      out.push_back(b);
  }
  return out;
}

class Desktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skip_ = x_session::MissingTools();
    if (!skip_.empty()) return;
    display_ = new x_session::VirtualDisplay;
    if (!display_->Start(&skip_)) return;
    std::filesystem::create_directories(kArtifacts);
    // The programs' outputs go to a folder of this process (tests may run
    // in parallel processes), removed at the end.
    outputs_ = MakeTemporaryFolder("gtk_backend_programs");
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
    std::error_code ignored;
    if (!outputs_.empty()) std::filesystem::remove_all(outputs_, ignored);
    outputs_.clear();
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << "no virtual desktop: " << skip_;
  }

  // The demo on the private display; ZN_UI is unset, so the backend is the
  // default choice for a program with a display.
  std::unique_ptr<Program> Start(std::vector<std::string> args,
                                 std::map<std::string, std::string> environment = {}) {
    args.insert(args.begin(), GTK_BACKEND_DEMO);
    environment.emplace("ZN_UI", "");  // kept when the caller set it
    // No session bus here: settings stay in memory, no accessibility bridge.
    environment.emplace("GSETTINGS_BACKEND", "memory");
    environment.emplace("NO_AT_BRIDGE", "1");
    auto program = std::make_unique<Program>(args, Display(), environment, outputs_);
    EXPECT_TRUE(program->Started());
    return program;
  }
  const std::string& Display() const { return display_->Name(); }
  std::string Window(const std::string& title) {
    return x_session::FindWindowByName(Display(), title, 20s);
  }

  static x_session::VirtualDisplay* display_;
  static std::string skip_;
  static std::string outputs_;
};
x_session::VirtualDisplay* Desktop::display_ = nullptr;
std::string Desktop::skip_;
std::string Desktop::outputs_;

TEST_F(Desktop, AClickOnAButtonReachesTheDialogAndEscapeCancels) {
  auto demo = Start({"dialog"});
  ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
  EXPECT_TRUE(demo->WaitForLine("backend gtk dpi 96", 0ms)) << demo->Output();
  std::string window = Window("Three Buttons");
  ASSERT_FALSE(window.empty());
  std::vector<Button> buttons = ButtonsOf(demo->Output());
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_TRUE(x_session::Screenshot(Display(), kArtifacts + "/three-buttons-96.png"));

  const Button& second = buttons[1];
  ASSERT_TRUE(x_session::ClickAt(Display(), window, second.x + second.width / 2,
                                 second.y + second.height / 2));
  EXPECT_TRUE(demo->WaitForLine("command 1002", 10s)) << demo->Output();

  ASSERT_TRUE(x_session::PressKeys(Display(), window, "Escape"));
  EXPECT_TRUE(demo->WaitForLine("cancel", 10s)) << demo->Output();
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
  EXPECT_EQ(demo->Output().find("close box"), std::string::npos);
}

TEST_F(Desktop, KeysGoThroughTheDialogManager) {
  auto demo = Start({"dialog"});
  ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
  std::string window = Window("Three Buttons");
  ASSERT_FALSE(window.empty());
  // Tab moves the focus from the first button to the second; Space clicks
  // the focused button.
  ASSERT_TRUE(x_session::PressKeys(Display(), window, "Tab"));
  ASSERT_TRUE(x_session::PressKeys(Display(), window, "space"));
  EXPECT_TRUE(demo->WaitForLine("command 1002", 10s)) << demo->Output();
  // Alt with a letter arrives as a system key, as mnemonics need.
  ASSERT_TRUE(x_session::PressKeys(Display(), window, "alt+i"));
  EXPECT_TRUE(demo->WaitForLine("alt+I", 10s)) << demo->Output();
  ASSERT_TRUE(x_session::PressKeys(Display(), window, "Escape"));
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

TEST_F(Desktop, AltF4AndTheCloseRequestTakeTheCancelPath) {
  struct Case {
    const char* how;
    bool (*act)(const std::string& display, const std::string& window);
  };
  const Case cases[] = {
      {"alt+F4",
       [](const std::string& display, const std::string& window) {
         return x_session::PressKeys(display, window, "alt+F4");
       }},
      {"close request", x_session::SendCloseRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto demo = Start({"dialog"});
    ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
    std::string window = Window("Three Buttons");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(c.act(Display(), window));
    EXPECT_TRUE(demo->WaitForLine("close box", 10s)) << demo->Output();
    EXPECT_TRUE(demo->WaitForLine("cancel", 10s)) << demo->Output();
    EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
  }
}

TEST_F(Desktop, ARestingPointerGetsADescriptionAndTheWheelTurns) {
  auto demo = Start({"dialog"});
  ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
  std::string window = Window("Three Buttons");
  ASSERT_FALSE(window.empty());
  std::vector<Button> buttons = ButtonsOf(demo->Output());
  ASSERT_EQ(buttons.size(), 3u);
  // Across the dialog's background, then onto the first button: the timer
  // the background's pointer move started fires while the program waits.
  const Button& first = buttons[0];
  EXPECT_EQ(x_session::RunTool({"xdotool", "mousemove", "--window", window, "3", "3"}, Display()),
            0);
  EXPECT_EQ(x_session::RunTool({"xdotool", "mousemove", "--window", window,
                                std::to_string(first.x + first.width / 2),
                                std::to_string(first.y + first.height / 2)},
                               Display()),
            0);
  int x = 0, y = 0;
  for (auto end = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < end && !x;) {
    std::istringstream lines(demo->Output());
    std::string line;
    while (std::getline(lines, line))
      if (std::sscanf(line.c_str(), "described 1001 at %d,%d", &x, &y) == 2) break;
  }
  ASSERT_GT(x, 0) << demo->Output();
  // The popup shows on the screen where the window system put it, in the
  // colour the program painted it with.
  const std::string shot = kArtifacts + "/described.png";
  std::string colour;
  for (auto end = std::chrono::steady_clock::now() + 10s;
       std::chrono::steady_clock::now() < end && colour != "255,255,225";)
    if (x_session::Screenshot(Display(), shot)) colour = x_session::PixelAt(shot, x + 1, y + 1);
  EXPECT_EQ(colour, "255,255,225");
  // Wheel up and down (buttons 4 and 5) reach the dialog through the
  // focused button.
  EXPECT_EQ(x_session::RunTool({"xdotool", "click", "4"}, Display()), 0);
  EXPECT_TRUE(demo->WaitForLine("wheel 120", 10s)) << demo->Output();
  EXPECT_EQ(x_session::RunTool({"xdotool", "click", "5"}, Display()), 0);
  EXPECT_TRUE(demo->WaitForLine("wheel -120", 10s)) << demo->Output();
  ASSERT_TRUE(x_session::PressKeys(Display(), window, "Escape"));
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

TEST_F(Desktop, AnOwnedMessageBoxHoldsTheDialogUntilAnswered) {
  auto demo = Start({"dialog"});
  ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
  std::string window = Window("Three Buttons");
  ASSERT_FALSE(window.empty());
  std::vector<Button> buttons = ButtonsOf(demo->Output());
  ASSERT_EQ(buttons.size(), 3u);
  const Button& third = buttons[2];
  ASSERT_TRUE(
      x_session::ClickAt(Display(), window, third.x + third.width / 2, third.y + third.height / 2));
  std::string box = Window("Demo Question");
  ASSERT_FALSE(box.empty()) << demo->Output();
  EXPECT_TRUE(x_session::Screenshot(Display(), kArtifacts + "/owned-question.png"));
  // While the box shows, a click on the dialog does nothing.
  const Button& second = buttons[1];
  EXPECT_TRUE(x_session::ClickAt(Display(), window, second.x + second.width / 2,
                                 second.y + second.height / 2));
  ASSERT_TRUE(x_session::PressKeys(Display(), box, "Return"));  // the default: Yes
  EXPECT_TRUE(demo->WaitForLine("answer 6", 10s)) << demo->Output();
  EXPECT_EQ(demo->Output().find("command 1002"), std::string::npos) << demo->Output();
  // The dialog takes input again.
  ASSERT_TRUE(x_session::ClickAt(Display(), window, second.x + second.width / 2,
                                 second.y + second.height / 2));
  EXPECT_TRUE(demo->WaitForLine("command 1002", 10s)) << demo->Output();
  // The keyboard went back to the dialog: with the pointer away from every
  // window, Escape still reaches it.
  EXPECT_EQ(x_session::RunTool({"xdotool", "mousemove", "1", "1"}, Display()), 0);
  EXPECT_EQ(x_session::RunTool({"xdotool", "key", "Escape"}, Display()), 0);
  EXPECT_TRUE(demo->WaitForLine("cancel", 10s)) << demo->Output();
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

// How many lines of `output` are exactly `line`.
int CountLines(const std::string& output, const std::string& line) {
  std::istringstream lines(output);
  std::string each;
  int count = 0;
  while (std::getline(lines, each)) count += each == line;
  return count;
}

TEST_F(Desktop, TheDesktopsFocusActivatesAndTheKeyboardFollows) {
  auto demo = Start({"pair"});
  ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
  std::string first = Window("First Window");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(Window("Second Window").empty());
  // The second one shown is active; the desktop now focuses the first (as a
  // window switcher would), again should the program still be settling.
  int before = CountLines(demo->Output(), "activate First Window");
  bool activated = false;
  for (int attempt = 0; attempt < 5 && !activated; ++attempt) {
    ASSERT_TRUE(x_session::FocusWindow(Display(), first));
    for (auto end = std::chrono::steady_clock::now() + 1s;
         std::chrono::steady_clock::now() < end && !activated;)
      activated = CountLines(demo->Output(), "activate First Window") > before;
  }
  EXPECT_TRUE(activated) << demo->Output();
  EXPECT_EQ(x_session::RunTool({"xdotool", "key", "Escape"}, Display()), 0);
  EXPECT_TRUE(demo->WaitForLine("cancel First Window", 10s)) << demo->Output();
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

TEST_F(Desktop, CaptionsFitTheirButtonsAtEveryDotsPerInch) {
  std::map<int, std::vector<Button>> layouts;
  for (int dpi : {96, 144}) {
    SCOPED_TRACE(dpi);
    auto demo = Start({"dialog"}, {{"ZN_UI_DPI", std::to_string(dpi)}});
    ASSERT_TRUE(demo->WaitForLine("shown", 20s)) << demo->Output() << demo->Errors();
    EXPECT_TRUE(demo->WaitForLine("backend gtk dpi " + std::to_string(dpi), 0ms));
    std::string window = Window("Three Buttons");
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(x_session::Screenshot(
        Display(), kArtifacts + "/three-buttons-" + std::to_string(dpi) + ".png"));
    layouts[dpi] = ButtonsOf(demo->Output());
    ASSERT_EQ(layouts[dpi].size(), 3u);
    for (const Button& b : layouts[dpi]) {
      // The caption and the raised edge (a pixel each side) fit.
      EXPECT_LE(b.textWidth + 2, b.width) << "button " << b.id;
      EXPECT_LE(b.textHeight + 2, b.height) << "button " << b.id;
    }
    ASSERT_TRUE(x_session::PressKeys(Display(), window, "Escape"));
    EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
  }
  // Buttons in dialog units grow with the font: about half as big again.
  ASSERT_EQ(layouts.size(), 2u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(layouts[144][i].width * 10, layouts[96][i].width * 13);
    EXPECT_GT(layouts[144][i].height * 10, layouts[96][i].height * 13);
  }
}

TEST_F(Desktop, TheMessageBoxIsTheDesktopsAndItsKeysAnswerIt) {
  struct Case {
    const char* kind;
    std::vector<const char*> keys;
    int result;
  };
  const Case cases[] = {
      {"ok", {"Return"}, 1},
      {"ok", {"Escape"}, 1},        // the only button
      {"okcancel", {"Escape"}, 2},  // cancels
      {"okcancel", {"Tab", "Return"}, 2},
      {"yesno", {"Return"}, 6},
      // Escape cannot dismiss a question: the answer is the later key's.
      {"yesno", {"Escape", "Return"}, 6},
      {"yesno", {"Escape", "Tab", "Return"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.keys.front());
    // Forcing the desktop backend works like the default choice.
    auto demo = Start({"messagebox", c.kind}, {{"ZN_UI", "gtk"}});
    std::string window = Window("Demo Message");
    ASSERT_FALSE(window.empty()) << demo->Output() << demo->Errors();
    if (std::string(c.kind) == "ok")
      EXPECT_TRUE(x_session::Screenshot(Display(), kArtifacts + "/message-box.png"));
    for (const char* key : c.keys) ASSERT_TRUE(x_session::PressKeys(Display(), window, key));
    EXPECT_TRUE(demo->WaitForLine("result " + std::to_string(c.result), 10s)) << demo->Output();
    EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
  }
}

class FileChooser : public Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    if (IsSkipped()) return;
    // In the build folder, not the shared /tmp: paths are typed into the
    // file chooser, whose completion stops taking keys where it meets a
    // sibling folder of the same name from another run.
    folder_ = std::filesystem::path(ZN_BINARY_DIR) / "desktop-test-folders" /
              ("gtk_backend_files_" + std::to_string(platform::GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "game.exe") << "x";
  }
  void TearDown() override {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  // Return on the chooser, again while it still shows: the chooser enables
  // its accept button a moment after the typing, and a Return before that
  // is lost, as for a person who then presses it once more.
  void Accept(Program& demo, const std::string& window, const std::string& line) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!x_session::PressKeys(Display(), window, "Return")) break;  // gone already
      if (demo.WaitForLine(line, 3s)) return;
    }
    EXPECT_TRUE(demo.WaitForLine(line, 3s)) << demo.Output();
  }
  std::filesystem::path folder_;
};

TEST_F(FileChooser, ATypedPathIsTheResult) {
  auto demo = Start({"open", folder_.string()});
  std::string window = Window("Select Executable");
  ASSERT_FALSE(window.empty()) << demo->Output() << demo->Errors();
  std::string path = (folder_ / "game.exe").string();
  ASSERT_TRUE(x_session::TypeText(Display(), window, path));
  EXPECT_TRUE(x_session::Screenshot(Display(), kArtifacts + "/file-chooser.png"));
  Accept(*demo, window, "path " + path);
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

TEST_F(FileChooser, EscapeCancels) {
  auto demo = Start({"open", folder_.string()});
  std::string window = Window("Select Executable");
  ASSERT_FALSE(window.empty()) << demo->Output() << demo->Errors();
  ASSERT_TRUE(x_session::PressKeys(Display(), window, "Escape"));
  EXPECT_TRUE(demo->WaitForLine("cancelled", 10s)) << demo->Output();
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

TEST_F(FileChooser, ASavedNameGetsTheDefaultExtension) {
  auto demo = Start({"save", folder_.string()});
  std::string window = Window("Save Settings");
  ASSERT_FALSE(window.empty()) << demo->Output() << demo->Errors();
  // A bare name is taken in the initial folder.
  std::string path = (folder_ / "profile").string();
  ASSERT_TRUE(x_session::TypeText(Display(), window, "profile"));
  EXPECT_TRUE(x_session::Screenshot(Display(), kArtifacts + "/save-chooser.png"));
  Accept(*demo, window, "path " + path + ".txt");
  EXPECT_EQ(demo->Wait(10s), 0) << demo->Errors();
}

// Selection without a usable display: no server is needed for these.
TEST(Selection, ForcedGtkWithoutADisplayEndsWithOneLine) {
  const std::string out = ::testing::TempDir();
  Program demo({GTK_BACKEND_DEMO, "messagebox"}, ":4242", {{"ZN_UI", "gtk"}}, out);
  EXPECT_EQ(demo.Wait(20s), 3);
  EXPECT_EQ(demo.Errors(), "ZN_UI=gtk: cannot open the display \":4242\"\n");
}

TEST(Selection, WithoutZnUiAnUnopenableDisplayMeansNoDisplay) {
  const std::string out = ::testing::TempDir();
  Program demo({GTK_BACKEND_DEMO, "messagebox"}, ":4242", {{"ZN_UI", ""}}, out);
  EXPECT_EQ(demo.Wait(20s), 0);
  EXPECT_EQ(demo.Output(), "backend none dpi 96\nresult 1\n");
  EXPECT_EQ(demo.Errors(), "Settings applied successfully\n");
}

}  // namespace
