// The real program against the real stand-in driver library: a temporary
// database, injected driver faults and the debugger output in a temporary
// file; the database is then read back with drs-inspect and sqlite3.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "gfxpick_process.h"
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

const std::string kNotFound = " NVAPI error: NVAPI_SETTING_NOT_FOUND\n";
const std::string kError = " NVAPI error: NVAPI_ERROR\n";

TEST_F(GfxpickDriverTest, PowerOnANewExecutableTracesEveryStepInOrder) {
  const std::string exe = "/opt/New Tool/tool.exe";
  EXPECT_EQ(Gfxpick({"executable=" + exe, "power"}), 0);
  EXPECT_EQ(output_, "") << "no window, no message";
  EXPECT_EQ(TakeTrace(), "Nvidia profile is missing\nNvidia profile is created\n" + exe +
                             "\nForcing Nvidia card\nChanging acceleration setting\n"
                             "Setting default values\n" +
                             Repeat(kNotFound, 6) +
                             "Done updating profile\nStoring profile updates\nSession Closed\n");
  std::string shown = Inspect({"--json", "show", exe});
  EXPECT_NE(shown.find("\"name\": \"" + exe + "\", \"predefined\": false"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("{\"name\": \"" + exe + "\", \"friendlyName\": \"" + exe), std::string::npos)
      << shown;
  for (const char* row : {"\"id\": \"0x10F9DC80\", \"name\": \"SHIM_MCCOMPAT_ID\", \"type\": "
                          "\"dword\", \"value\": 1, \"location\": \"profile\"",
                          "\"id\": \"0x10F9DC81\", \"name\": \"SHIM_RENDERING_MODE_ID\", \"type\": "
                          "\"dword\", \"value\": 1, \"location\": \"profile\"",
                          "\"id\": \"0x10F9DC84\", \"name\": \"SHIM_RENDERING_OPTIONS_ID\", "
                          "\"type\": \"dword\", \"value\": 0, \"location\": \"profile\""})
    EXPECT_NE(shown.find(row), std::string::npos) << row;
}

TEST_F(GfxpickDriverTest, SecondPowerRunLeavesTheProcessorRowsAlone) {
  const std::string exe = "/opt/tool.exe";
  ASSERT_EQ(Gfxpick({"executable=" + exe, "power", "optimize"}), 0);
  TakeTrace();
  // Other letter case: the same profile.
  ASSERT_EQ(Gfxpick({"EXECUTABLE=/OPT/Tool.EXE", "power"}), 0);
  std::string trace = TakeTrace();
  EXPECT_EQ(trace.find("Nvidia profile is missing"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("Changing acceleration setting"), std::string::npos) << trace;
  EXPECT_NE(trace.find("found setting\nmatched value\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("Setting default values\nDone updating profile\nStoring profile updates\n"),
            std::string::npos)
      << "the recommended rows were there to delete: " << trace;
  std::string shown = Inspect({"--json", "show", exe});
  EXPECT_EQ(shown.find("VSYNCMODE_ID\", \"type\": \"dword\", \"value\": 138504007, \"location\": "
                       "\"profile\""),
            std::string::npos)
      << shown;
}

TEST_F(GfxpickDriverTest, IntegratedOnANewExecutableWritesNoProcessorRow) {
  const std::string exe = "/opt/quiet.exe";
  ASSERT_EQ(Gfxpick({"executable=" + exe, "integrated"}), 0);
  EXPECT_EQ(TakeTrace(), "Nvidia profile is missing\nNvidia profile is created\n" + exe +
                             "\nForcing integrated card\nSetting default values\n" +
                             Repeat(kNotFound, 6) +
                             "Done updating profile\nStoring profile updates\nSession Closed\n");
  std::string shown = Inspect({"--json", "show", exe});
  EXPECT_NE(shown.find("\"settings\": [\n  {"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\"location\": \"profile\""), std::string::npos)
      << "only inherited settings: " << shown;
}

TEST_F(GfxpickDriverTest, PredefinedProfileOfTheExecutableIsNotReused) {
  // The seed holds a predefined profile "Some Game" for this executable.
  const std::string exe = "/opt/Some Game/game.exe";
  ASSERT_EQ(Gfxpick({"executable=" + exe, "power", "optimize"}), 0);
  std::string trace = TakeTrace();
  EXPECT_NE(trace.find("Nvidia profile is missing\n"), std::string::npos) << trace;
  // The driver gives an executable to one profile only, so the entry is
  // refused; the new profile is still updated and saved.
  EXPECT_NE(trace.find("Done updating profile\n NVAPI error: NVAPI_EXECUTABLE_ALREADY_IN_USE\n"
                       "Storing profile updates\n"),
            std::string::npos)
      << trace;
  EXPECT_TRUE(HasProfile("Some Game"));
  EXPECT_TRUE(HasProfile(exe));
}

TEST_F(GfxpickDriverTest, DefaultDeletesTheProfileOrDoesNothing) {
  const std::string exe = "/opt/gone.exe";
  ASSERT_EQ(Gfxpick({"executable=" + exe, "power", "default"}), 0);
  EXPECT_EQ(TakeTrace(), "Session Closed\n");
  EXPECT_FALSE(HasProfile(exe));
  ASSERT_EQ(Gfxpick({"executable=" + exe, "integrated"}), 0);
  TakeTrace();
  ASSERT_TRUE(HasProfile(exe));
  ASSERT_EQ(Gfxpick({"default", "executable=" + exe, "integrated"}), 0);
  EXPECT_EQ(TakeTrace(), "Profile Deleted\nStoring profile updates\nSession Closed\n");
  EXPECT_FALSE(HasProfile(exe));
}

// One row per situation of the failure table, made with injected faults.
TEST_F(GfxpickDriverTest, DriverFailuresAreTracedAndHandled) {
  const std::string existing = "/opt/existing.exe";
  const std::string exe = "/opt/target.exe";
  struct Case {
    const char* name;
    std::string target;
    std::vector<std::string> words;
    std::string faults;
    std::string trace;
    bool profileAfterwards;
  } cases[] = {
      {"session cannot be created", exe, {"power"}, "NvAPI_DRS_CreateSession=-1", kError, false},
      {"settings cannot be loaded: the run continues",
       exe,
       {"power", "optimize"},
       "NvAPI_DRS_LoadSettings=-1",
       kError + "Nvidia profile is missing\nNvidia profile is created\n" + exe +
           "\nForcing Nvidia card\nChanging acceleration setting\nSetting recommended values\n"
           "Done updating profile\nStoring profile updates\nSession Closed\n",
       true},
      {"one profile unreadable during the search: skipped",
       existing,
       {"power", "optimize"},
       "NvAPI_DRS_GetProfileInfo=-1@1",
       "",
       true},
      {"profile cannot be created",
       exe,
       {"power"},
       "NvAPI_DRS_CreateProfile=-1",
       "Nvidia profile is missing\n" + kError + "Session Closed\n",
       false},
      {"application entry cannot be created",
       exe,
       {"power", "optimize"},
       "NvAPI_DRS_CreateApplication=-1",
       "Nvidia profile is missing\n" + exe +
           "\nForcing Nvidia card\nChanging acceleration setting\nSetting recommended values\n"
           "Done updating profile\n" +
           kError + "Storing profile updates\nSession Closed\n",
       true},
      {"default without a profile", exe, {"power", "default"}, "", "Session Closed\n", false},
      {"deletion fails",
       existing,
       {"power", "default"},
       "NvAPI_DRS_DeleteProfile=-1",
       "Profile Deleted\n" + kError + kError + "Storing profile updates\nSession Closed\n",
       true},
      {"profile unreadable when applying",
       existing,
       {"power"},
       "NvAPI_DRS_GetProfileInfo=-1@6",
       "",
       true},
      {"settings cannot be enumerated",
       existing,
       {"power"},
       "NvAPI_DRS_EnumSettings=-1",
       existing + "\n" + kError + "Session Closed\n",
       true},
      {"one setting write fails",
       exe,
       {"power", "optimize"},
       "NvAPI_DRS_SetSetting=-1@2",
       "Nvidia profile is missing\nNvidia profile is created\n" + exe +
           "\nForcing Nvidia card\nChanging acceleration setting\n" + kError +
           "Setting recommended values\nDone updating profile\nStoring profile updates\n"
           "Session Closed\n",
       true},
      {"saving fails",
       exe,
       {"power", "optimize"},
       "NvAPI_DRS_SaveSettings=-1",
       "Nvidia profile is missing\nNvidia profile is created\n" + exe +
           "\nForcing Nvidia card\nChanging acceleration setting\nSetting recommended values\n"
           "Done updating profile\nStoring profile updates\n" +
           kError + "Session Closed\n",
       false},
  };
  for (const Case& c : cases) {
    TearDown();  // a fresh database for every case
    SetUp();
    ASSERT_EQ(Gfxpick({"executable=" + existing, "power", "optimize"}), 0);
    TakeTrace();
    std::vector<std::string> words{"executable=" + c.target};
    words.insert(words.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(Gfxpick(words, c.faults), 0) << c.name;
    EXPECT_EQ(output_, "") << c.name;
    std::string trace = TakeTrace();
    if (!c.trace.empty()) EXPECT_EQ(trace, c.trace) << c.name;
    EXPECT_EQ(HasProfile(c.target), c.profileAfterwards) << c.name;
  }
}

TEST_F(GfxpickDriverTest, SkippedAndUnreadableProfilesFollowTheirRules) {
  const std::string existing = "/opt/existing.exe";
  ASSERT_EQ(Gfxpick({"executable=" + existing, "power", "optimize"}), 0);
  TakeTrace();
  // The first information read is the first profile of the search: skipped,
  // the search goes on and still finds the executable's profile.
  ASSERT_EQ(Gfxpick({"executable=" + existing, "power"}, "NvAPI_DRS_GetProfileInfo=-1@1"), 0);
  std::string trace = TakeTrace();
  EXPECT_EQ(trace.rfind(existing + "\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("Storing profile updates\n"), std::string::npos) << trace;

  // The list holds the four seeded profiles and this one: the sixth read is
  // the one made when applying. Nothing is saved.
  ASSERT_EQ(Gfxpick({"executable=" + existing, "power"}, "NvAPI_DRS_GetProfileInfo=-1@6"), 0);
  EXPECT_EQ(TakeTrace(), kError + "Session Closed\n");
}

TEST_F(GfxpickDriverTest, UnreachableDriverIsReportedWithoutAMessage) {
  // A failed initialisation unloads the driver library; the run still ends
  // cleanly (under the leak checker too).
  int status = Gfxpick({"executable=/opt/x.exe", "power"}, "NvAPI_Initialize=-6");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output_, "") << "no message on the command-line path";
  EXPECT_EQ(TakeTrace(), " NVAPI error: \n");
}

TEST_F(GfxpickDriverTest, EightSimultaneousRunsKeepEveryProfile) {
  ASSERT_EQ(Gfxpick({"executable=/opt/first.exe", "power"}), 0);  // the database exists
  std::vector<pid_t> pids;
  for (int i = 0; i < 8; ++i)
    pids.push_back(Spawn({kGfxpick, "executable=/opt/parallel/tool" + std::to_string(i) + ".exe",
                          i % 2 ? "power" : "integrated", "optimize"}));
  for (pid_t pid : pids) EXPECT_EQ(Wait(pid), 0);
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(HasProfile("/opt/parallel/tool" + std::to_string(i) + ".exe")) << i;
  std::string shown = Inspect({"--json", "show", "/opt/parallel/tool3.exe"});
  EXPECT_NE(shown.find("\"id\": \"0x00A879CF\", \"name\": \"VSYNCMODE_ID\", \"type\": \"dword\", "
                       "\"value\": 138504007, \"location\": \"profile\""),
            std::string::npos)
      << shown;
}

// Kills gfxpick right when it starts saving (its trace says so through a
// pipe) and a little later; the database must stay intact every time.
TEST_F(GfxpickDriverTest, KilledWhileSavingLeavesTheDatabaseIntact) {
  ASSERT_NE(Inspect({"add-profiles", "3000", "/opt/many/tool"}), "");
  std::string fifo = dir_ + "/trace.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing too, so that reads wait for the next entry.
  int reader = ::open(fifo.c_str(), O_RDWR);
  ASSERT_GE(reader, 0);
  int killedDuringRun = 0;
  for (int delayUs : {0, 200, 1000, 3000, 10000}) {
    std::string exe = "/opt/killed" + std::to_string(delayUs) + ".exe";
    pid_t pid = Spawn({kGfxpick, "executable=" + exe, "power", "optimize"}, "", "/dev/null", fifo);
    std::string seen;
    char buffer[4096];
    while (seen.find("Storing profile updates\n") == std::string::npos) {
      // A run that dies early never writes the line: give up rather than hang.
      pollfd ready{reader, POLLIN, 0};
      ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "no save seen; trace so far: " << seen;
      ssize_t n = ::read(reader, buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      seen.append(buffer, std::size_t(n));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
    if (Wait(pid) == 128 + SIGKILL) ++killedDuringRun;
    // Drain what it wrote before dying.
    ::fcntl(reader, F_SETFL, O_NONBLOCK);
    while (::read(reader, buffer, sizeof buffer) > 0) {
    }
    ::fcntl(reader, F_SETFL, 0);

    std::string check = dir_ + "/integrity.txt";
    int status = Wait(Spawn({"/usr/bin/sqlite3", db_, "PRAGMA integrity_check;"}, "", check));
    EXPECT_EQ(status, 0) << delayUs;
    EXPECT_EQ(ReadFile(check), "ok\n") << delayUs;
    std::string list = Inspect({"list"});
    EXPECT_NE(list.find("Base Profile\n"), std::string::npos) << delayUs;
    EXPECT_NE(list.find("/opt/many/tool2999.exe\n"), std::string::npos) << delayUs;
  }
  ::close(reader);
  EXPECT_GT(killedDuringRun, 0) << "no run was killed before it ended";
  // The database still takes changes.
  EXPECT_EQ(Gfxpick({"executable=/opt/after.exe", "power"}), 0);
  EXPECT_TRUE(HasProfile("/opt/after.exe"));
}

}  // namespace
