// A run held between its driver load and save (POSIX stop and continue).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "interactive_fixture.h"
#include "tests/support/processes.h"

namespace {

// The run is stopped between its load and its save while another client
// creates the profile: the driver refuses the save and the user is told.
TEST_F(InteractiveTest, ARefusedSaveIsShownAsAFailure) {
  const std::string exe = "/opt/race/tool0.exe";
  ASSERT_NE(Inspect({"list"}), "");
  {
    std::ofstream out(script_, std::ios::trunc);
    out << "click " << kPowerCaption << "\nmessage ok\n";
  }
  extraEnvironment_.push_back("GFXPICK_DRIVER_PAUSE=NvAPI_DRS_SaveSettings");
  ProcessId run = Spawn({kGfxpick, "executable=" + exe});
  extraEnvironment_.pop_back();
  ASSERT_TRUE(WaitUntilStopped(run));
  ASSERT_NE(Inspect({"add-profiles", "1", "/opt/race/tool"}), "");
  ContinueProcess(run);
  EXPECT_EQ(Wait(run), 0);
  EXPECT_NE(Transcript().find("text=\"Failed to apply settings\""), std::string::npos)
      << Transcript();
  EXPECT_NE(TakeTrace().find(" NVAPI error: NVAPI_PROFILE_CHANGED_SINCE_LOAD\n"),
            std::string::npos);
}

}  // namespace
