// Several processes against one database: simultaneous saves all land, and
// a process killed while saving leaves a database that is intact.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "driver_fixture.h"
#include "tests/support/environment.h"

namespace nvapi::testing {
namespace {

const std::string kClient = ZN_BINARY_DIR "/bin/drs_test_client";

class DriverProcessesTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    // Copies of the client live elsewhere; they find the driver here.
    SetEnvironment("ZN_SYSTEM_DIR", ZN_BINARY_DIR "/lib/gfxpick");
  }
  void TearDown() override {
    UnsetEnvironment("ZN_SYSTEM_DIR");
    DriverTest::TearDown();
  }

  std::size_t LinesIn(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::size_t n = 0;
    while (std::getline(in, line)) ++n;
    return n;
  }
};

TEST_F(DriverProcessesTest, EightSimultaneousProcessesAllKeepTheirProfile) {
  constexpr int kProcesses = 8;
  std::vector<std::string> exes;
  for (int i = 0; i < kProcesses; ++i) {
    std::string folder = dir_ + "/Program Files/Tool " + std::to_string(i);
    std::filesystem::create_directories(folder);
    exes.push_back(folder + "/tool.exe");
    std::filesystem::copy_file(kClient, exes.back());
  }
  // The database does not exist yet: the processes also race to create it.
  std::vector<ProcessId> pids;
  for (int i = 0; i < kProcesses; ++i)
    pids.push_back(Spawn({exes[i], "create"}, dir_ + "/client" + std::to_string(i) + ".out"));
  for (int i = 0; i < kProcesses; ++i) EXPECT_EQ(Wait(pids[i]), 0) << exes[i];

  NvDRSSessionHandle s = OpenSession();
  for (const std::string& exe : exes) {
    NvDRSProfileHandle p = FindProfile(s, exe);
    ASSERT_NE(p, nullptr) << exe;
    EXPECT_EQ(Info(s, p)->numOfApps, 1u);
    auto own = Settings(s, p);
    ASSERT_NE(FindSetting(own, kRenderingMode), nullptr);
    EXPECT_EQ(FindSetting(own, kRenderingMode)->settingLocation, NVDRS_CURRENT_PROFILE_LOCATION);
  }
  EXPECT_EQ(ProfileNames(s).size(), 4u + kProcesses);
}

TEST_F(DriverProcessesTest, KillingASavingProcessLeavesTheDatabaseIntact) {
  for (int round = 0; round < 6; ++round) {
    const std::string out = dir_ + "/loop" + std::to_string(round) + ".out";
    ProcessId pid = Spawn({kClient, "save-loop", "/usr/bin/looping"}, out);
    ASSERT_GT(pid, 0);
    // Let it reach its saving loop, then kill it at a moment that varies.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (LinesIn(out) < 3 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * round + 1));
    ASSERT_TRUE(KillProcess(pid));
    EXPECT_EQ(Wait(pid), KilledStatus());
    EXPECT_GE(LinesIn(out), 3u) << "the client never saved";

    EXPECT_EQ(QueryText("PRAGMA integrity_check"), "ok") << "round " << round;
    NvDRSSessionHandle s = OpenSession();
    NvDRSProfileHandle p = FindProfile(s, "/usr/bin/looping");
    ASSERT_NE(p, nullptr);
    auto own = Settings(s, p);
    EXPECT_NE(FindSetting(own, kVsyncMode), nullptr);
    EXPECT_EQ(ProfileNames(s).size(), 5u);
    CloseSession(s);
  }
}

}  // namespace
}  // namespace nvapi::testing
