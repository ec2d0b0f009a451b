// popdialog-demo on a private virtual desktop: with a display, the dialog it
// describes is a real window that answers real input.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"

namespace {

using namespace std::chrono_literals;

TEST(PopDialogDemoDesktop, ShowsTheDialogOnTheDesktopAndTakesAClick) {
  std::string skip = x_session::MissingTools();
  if (!skip.empty()) GTEST_SKIP() << "no virtual desktop: " << skip;
  x_session::VirtualDisplay display;
  if (!display.Start(&skip)) GTEST_SKIP() << "no virtual desktop: " << skip;
  std::string dir = MakeTemporaryFolder("popdialog_desktop");
  ASSERT_FALSE(dir.empty());
  // Removed however the test ends (a failed assertion returns early).
  struct RemoveAtEnd {
    std::string path;
    ~RemoveAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removeAtEnd{dir};
  {
    x_session::Program demo({ZN_BINARY_DIR "/bin/popdialog-demo", "title=Desk Demo",
                             "button=ok|10|&OK|Accepts", "row", "button=cancel|10|Cancel"},
                            display.Name(),
                            {{"ZN_UI", ""}, {"GSETTINGS_BACKEND", "memory"}, {"NO_AT_BRIDGE", "1"}},
                            dir);
    ASSERT_TRUE(demo.Started());
    std::string window = x_session::FindWindowByName(display.Name(), "Desk Demo", 20s);
    ASSERT_FALSE(window.empty()) << demo.Errors();
    // The first button starts one gap below and right of the client corner.
    ASSERT_TRUE(x_session::ClickAt(display.Name(), window, 20, 12));
    EXPECT_TRUE(demo.WaitForLine("result 1", 20s)) << demo.Output() << demo.Errors();
    EXPECT_EQ(demo.Wait(20s), 0) << demo.Errors();
  }
}

}  // namespace
