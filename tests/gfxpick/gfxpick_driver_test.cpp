// The real program against the real stand-in driver library: a temporary
// database, injected driver faults and the debugger output in a temporary
// file; the database is then read back with drs-inspect and sqlite3.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gfxpick_process.h"
#include "tests/support/processes.h"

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
      {"settings cannot be loaded: nothing changed or saved",
       exe,
       {"power", "optimize"},
       "NvAPI_DRS_LoadSettings=-1",
       kError + "Session Closed\n",
       false},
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
  std::vector<ProcessId> pids;
  for (int i = 0; i < 8; ++i)
    pids.push_back(Spawn({kGfxpick, "executable=/opt/parallel/tool" + std::to_string(i) + ".exe",
                          i % 2 ? "power" : "integrated", "optimize"}));
  for (ProcessId pid : pids) EXPECT_EQ(Wait(pid), 0);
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
  TraceFifo fifo(dir_ + "/trace.fifo");
  ASSERT_TRUE(fifo.ok());
  int killedDuringRun = 0;
  for (int delayUs : {0, 200, 1000, 3000, 10000}) {
    std::string exe = "/opt/killed" + std::to_string(delayUs) + ".exe";
    ProcessId pid =
        Spawn({kGfxpick, "executable=" + exe, "power", "optimize"}, "", "/dev/null", fifo.path());
    std::string seen;
    // A run that dies early never writes the line: give up rather than hang.
    ASSERT_TRUE(fifo.ReadUntil("Storing profile updates\n", &seen, 60000))
        << "no save seen; trace so far: " << seen;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    KillProcess(pid);
    if (Wait(pid) == KilledStatus()) ++killedDuringRun;
    // Drain what it wrote before dying.
    fifo.Drain();

    std::string check = dir_ + "/integrity.txt";
    int status = Wait(Spawn({"/usr/bin/sqlite3", db_, "PRAGMA integrity_check;"}, "", check));
    EXPECT_EQ(status, 0) << delayUs;
    EXPECT_EQ(ReadWholeFile(check), "ok\n") << delayUs;
    std::string list = Inspect({"list"});
    EXPECT_NE(list.find("Base Profile\n"), std::string::npos) << delayUs;
    EXPECT_NE(list.find("/opt/many/tool2999.exe\n"), std::string::npos) << delayUs;
  }
  EXPECT_GT(killedDuringRun, 0) << "no run was killed before it ended";
  // The database still takes changes.
  EXPECT_EQ(Gfxpick({"executable=/opt/after.exe", "power"}), 0);
  EXPECT_TRUE(HasProfile("/opt/after.exe"));
}


TEST_F(GfxpickDriverTest, PathsThatAreNotUtf8AreRefusedRatherThanMerged) {
  const std::string seeded = "Base Profile\nSome Game\nOffice Viewer\nVideo Player\n";
  // Two different paths whose bytes are not UTF-8: with the bytes replaced
  // they would share one profile and the second run would switch the first.
  for (std::string words : {"executable=/bad/\xff\xfe.exe power",
                            "executable=/bad/\xfe\xff.exe integrated"}) {
    std::string path = words.substr(0, words.find(' '));
    std::string mode = words.substr(words.find(' ') + 1);
    EXPECT_EQ(Gfxpick({path, mode}), 0);
    EXPECT_EQ(output_, "");
    EXPECT_EQ(TakeTrace(), "Executable path is not valid UTF-8; nothing changed\n") << mode;
    EXPECT_FALSE(std::filesystem::exists(db_)) << "no session was opened";
  }
  EXPECT_EQ(Inspect({"list"}), seeded);
  // A path that holds U+FFFD itself (valid UTF-8) is an ordinary path.
  const std::string replacement = "/bad/\xEF\xBF\xBD.exe";
  EXPECT_EQ(Gfxpick({"executable=" + replacement, "power"}), 0);
  EXPECT_EQ(TakeTrace().find("Executable path is not valid UTF-8"), std::string::npos);
  EXPECT_TRUE(HasProfile(replacement));
}

TEST_F(GfxpickDriverTest, ClosedStandardErrorNeitherEndsNorChangesTheRun) {
  const std::string exe = "/opt/piped.exe";
  TestPipe pipe;
  ASSERT_TRUE(pipe.ok());
  pipe.CloseReader();  // the reader is gone before the first trace line
  ProcessStart start;
  start.args = {kGfxpick, "executable=" + exe, "power", "optimize"};
  start.environment = ChildEnvironment("", "-");
  start.ownEnvironment = true;
  start.outputDescriptor = pipe.writer();
  // The default action, whatever the test runner set: SIGPIPE would end it.
  start.defaultSignals = true;
  ProcessId pid = StartProcess(start);
  pipe.CloseWriter();
  EXPECT_EQ(Wait(pid), 0) << "128 + 13 would be SIGPIPE";
  std::string shown = Inspect({"--json", "show", exe});
  EXPECT_NE(shown.find("\"id\": \"0x00A879CF\", \"name\": \"VSYNCMODE_ID\", \"type\": \"dword\", "
                       "\"value\": 138504007, \"location\": \"profile\""),
            std::string::npos)
      << "the run saved its settings: " << shown;
}

// Damaged stores and files of other programs: every session and drs-inspect
// fail at once, saying which file is not a settings database, and the file
// keeps its bytes. (How soon is shown by bench_nvapi.)
TEST_F(GfxpickDriverTest, DamagedStoreIsRefusedNamingTheFileAndLeftAsItIs) {
  ASSERT_EQ(Gfxpick({"executable=/opt/first.exe", "power"}), 0);
  TakeTrace();
  const std::string good = ReadWholeFile(db_);
  ASSERT_GT(good.size(), 4096u);
  std::string random(8192, '\0');
  unsigned seed = 12345;
  for (char& c : random) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"random bytes", random},
      {"truncated", good.substr(0, good.size() / 2)},
      {"bare header", good.substr(0, 100)},
      {"bare magic", std::string("SQLite format 3\0", 16)},
  };
  const std::string message = db_ + ": not a driver settings database\n";
  for (const Case& c : cases) {
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(db_ + suffix);
    std::ofstream(db_, std::ios::binary | std::ios::trunc) << c.bytes;

    EXPECT_EQ(Gfxpick({"executable=/opt/second.exe", "power"}), 0) << c.name;
    EXPECT_EQ(TakeTrace(), message + " NVAPI error: NVAPI_NOT_A_SETTINGS_DATABASE\n") << c.name;

    std::vector<std::string> args{kInspect, "list"};
    EXPECT_EQ(Wait(Spawn(args, "", dir_ + "/inspect.txt")), 1) << c.name;
    EXPECT_EQ(ReadWholeFile(dir_ + "/inspect.txt"), "drs-inspect: " + message) << c.name;
    EXPECT_EQ(TakeTrace(), message) << c.name << ": the driver's own log line";

    EXPECT_EQ(ReadWholeFile(db_), c.bytes) << c.name << ": the file was changed";
  }
}

// Run B is stopped by the driver between its load and its save; run A for
// the same executable must wait for B's session to end, then apply on top.
TEST_F(GfxpickDriverTest, RunsForOneExecutableApplyOneAfterTheOther) {
  const std::string exe = "/opt/raced.exe";
  ASSERT_EQ(Gfxpick({"executable=" + exe, "power"}), 0);
  TakeTrace();
  const std::string traceA = dir_ + "/a.txt", traceB = dir_ + "/b.txt";
  extraEnvironment_ = {"GFXPICK_DRIVER_PAUSE=NvAPI_DRS_SaveSettings"};
  ProcessId b = Spawn({kGfxpick, "executable=" + exe, "integrated"}, "", "/dev/null", traceB);
  extraEnvironment_.clear();
  ASSERT_TRUE(WaitUntilStopped(b)) << "B did not stop before its save";
  ProcessId a = Spawn({kGfxpick, "executable=" + exe, "power", "optimize"}, "", "/dev/null", traceA);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(HasEnded(a)) << "A ended while B held its session";
  EXPECT_EQ(ReadWholeFile(traceA), "") << "A must not reach the driver's settings yet";
  ContinueProcess(b);
  EXPECT_EQ(Wait(b), 0);
  EXPECT_EQ(Wait(a), 0);
  // B switched to the integrated processor; A, after it, back to NVIDIA with
  // the recommended rows. Neither was refused.
  std::string tb = ReadWholeFile(traceB), ta = ReadWholeFile(traceA);
  EXPECT_NE(tb.find("Changing acceleration setting\n"), std::string::npos) << tb;
  EXPECT_NE(tb.find("Storing profile updates\nSession Closed\n"), std::string::npos) << tb;
  EXPECT_NE(ta.find("found setting\nPredefined? : 0\nSetting Value: 0\n"), std::string::npos)
      << "A saw B's integrated choice: " << ta;
  EXPECT_NE(ta.find("Setting recommended values\nDone updating profile\nStoring profile "
                    "updates\nSession Closed\n"),
            std::string::npos)
      << ta;
  std::string shown = Inspect({"--json", "show", exe});
  for (const char* row : {"\"SHIM_RENDERING_MODE_ID\", \"type\": \"dword\", \"value\": 1, "
                          "\"location\": \"profile\"",
                          "\"VSYNCMODE_ID\", \"type\": \"dword\", \"value\": 138504007, "
                          "\"location\": \"profile\""})
    EXPECT_NE(shown.find(row), std::string::npos) << row << "\n" << shown;
}

// A client that does not take gfxpick's lock changes the profile while a run
// is stopped between load and save: the driver refuses that run's save, the
// run says so, and the other client's profile stays whole.
TEST_F(GfxpickDriverTest, SaveOverAProfileChangedSinceLoadIsRefused) {
  const std::string exe = "/opt/race/tool0.exe";
  ASSERT_NE(Inspect({"list"}), "");
  const std::string traceB = dir_ + "/b.txt";
  extraEnvironment_ = {"GFXPICK_DRIVER_PAUSE=NvAPI_DRS_SaveSettings"};
  ProcessId b = Spawn({kGfxpick, "executable=" + exe, "integrated", "optimize"}, "", "/dev/null",
                  traceB);
  extraEnvironment_.clear();
  ASSERT_TRUE(WaitUntilStopped(b));
  // Creates "/opt/race/tool0.exe" with SHIM_RENDERING_MODE_ID 1.
  ASSERT_NE(Inspect({"add-profiles", "1", "/opt/race/tool"}), "");
  ASSERT_TRUE(HasProfile(exe));
  ContinueProcess(b);
  EXPECT_EQ(Wait(b), 0);
  std::string tb = ReadWholeFile(traceB);
  EXPECT_NE(tb.find("Done updating profile\nStoring profile updates\n NVAPI error: "
                    "NVAPI_PROFILE_CHANGED_SINCE_LOAD\nSession Closed\n"),
            std::string::npos)
      << tb;
  std::string shown = Inspect({"--json", "show", exe});
  EXPECT_NE(shown.find("\"SHIM_RENDERING_MODE_ID\", \"type\": \"dword\", \"value\": 1, "
                       "\"location\": \"profile\""),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("VSYNCMODE_ID\", \"type\": \"dword\", \"value\": 138504007, "
                       "\"location\": \"profile\""),
            std::string::npos)
      << "nothing of the refused run was saved: " << shown;
}

// The profile's own settings as drs-inspect shows them: id -> value.
using ProfileState = std::map<std::string, long long>;

ProfileState OwnSettings(const std::string& json) {
  ProfileState state;
  static const std::regex row(
      "\"id\": \"0x([0-9A-F]{8})\", \"name\": \"[^\"]*\", \"type\": \"dword\", \"value\": "
      "([0-9]+), \"location\": \"profile\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), row); it != std::sregex_iterator();
       ++it)
    state[(*it)[1]] = std::stoll((*it)[2]);
  return state;
}

struct RunFlags {
  bool integrated, optimize;
};

// What one run does to the profile, as the configurator does it; the empty
// state is that without a profile.
ProfileState ApplyRun(ProfileState state, RunFlags run) {
  bool selectsNvidia = state.count("10F9DC81") && state["10F9DC81"] == 1;
  if (selectsNvidia == run.integrated) {
    state["10F9DC80"] = run.integrated ? 0 : 1;
    state["10F9DC81"] = run.integrated ? 0 : 1;
    state["10F9DC84"] = run.integrated ? 0x2000 : 0;
  }
  const std::pair<const char*, long long> recommended[] = {
      {"005A375C", 0x96861077}, {"00A879CF", 0x08416747}, {"101AE763", 0},
      {"107EFC5B", 0},          {"20C1221E", 1},          {"20FDD1F9", 0}};
  for (const auto& [id, value] : recommended) {
    if (run.optimize)
      state[id] = value;
    else
      state.erase(id);
  }
  return state;
}

// Every final state some serial order of the runs gives.
std::set<ProfileState> SerialOutcomes(const std::vector<RunFlags>& runs) {
  std::vector<std::set<ProfileState>> reachable(std::size_t(1) << runs.size());
  reachable[0].insert(ProfileState{});
  for (std::size_t mask = 0; mask < reachable.size(); ++mask)
    for (const ProfileState& state : reachable[mask])
      for (std::size_t i = 0; i < runs.size(); ++i)
        if (!(mask & (std::size_t(1) << i)))
          reachable[mask | (std::size_t(1) << i)].insert(ApplyRun(state, runs[i]));
  return reachable.back();
}

// Many runs at once for one new executable, each stopped by the driver just
// before its save. With gfxpick's lock shared they apply one after the other
// (each is continued as soon as it stops) and all succeed. With the lock out
// of the way (each run its own kernel-object folder, like clients that take
// no lock) all of them load before any saves: the first one continued saves
// and the driver refuses the others, which say so. Either way the final
// profile is that of some serial order of the runs that succeeded.
TEST_F(GfxpickDriverTest, ManyConcurrentRunsEndInTheStateOfSomeSerialOrder) {
  const std::vector<RunFlags> runs = {{false, true}, {true, false}, {false, false},
                                      {true, true},  {false, true}, {true, false},
                                      {false, false}, {true, true}};
  for (bool sharedLock : {true, false}) {
    TearDown();
    SetUp();
    ASSERT_NE(Inspect({"list"}), "");  // the database exists
    const std::string exe = "/opt/contended.exe";
    std::vector<ProcessId> pids;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      extraEnvironment_ = {"GFXPICK_DRIVER_PAUSE=NvAPI_DRS_SaveSettings"};
      if (!sharedLock)
        extraEnvironment_.push_back("ZN_KERNEL_DIR=" + dir_ + "/kernel" + std::to_string(i));
      std::vector<std::string> args{kGfxpick, "executable=" + exe,
                                    runs[i].integrated ? "integrated" : "power"};
      if (runs[i].optimize) args.push_back("optimize");
      pids.push_back(Spawn(args, "", "/dev/null", dir_ + "/run" + std::to_string(i) + ".txt"));
    }
    extraEnvironment_.clear();
    if (sharedLock) {
      for (std::size_t ended = 0; ended < pids.size();) {
        bool stopped = false;
        int status = -1;
        ProcessId pid = WaitForAnyChild(&stopped, &status);
        ASSERT_GT(pid, 0);
        if (stopped) {
          ContinueProcess(pid);
        } else {
          EXPECT_EQ(status, 0);
          ++ended;
        }
      }
    } else {
      for (ProcessId pid : pids) ASSERT_TRUE(WaitUntilStopped(pid));
      for (ProcessId pid : pids) {
        ContinueProcess(pid);
        EXPECT_EQ(Wait(pid), 0);
      }
    }
    std::vector<RunFlags> succeeded;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      std::string trace = ReadWholeFile(dir_ + "/run" + std::to_string(i) + ".txt");
      if (trace.find("Storing profile updates\nSession Closed\n") != std::string::npos) {
        succeeded.push_back(runs[i]);
      } else {
        ++refused;
        EXPECT_NE(trace.find("Storing profile updates\n NVAPI error: "
                             "NVAPI_PROFILE_CHANGED_SINCE_LOAD\nSession Closed\n"),
                  std::string::npos)
            << "run " << i << " neither succeeded nor says it was refused:\n" << trace;
      }
    }
    EXPECT_EQ(refused, sharedLock ? 0 : runs.size() - 1) << "shared lock: " << sharedLock;
    ASSERT_FALSE(succeeded.empty());
    ProfileState final = OwnSettings(Inspect({"--json", "show", exe}));
    EXPECT_TRUE(SerialOutcomes(succeeded).count(final))
        << "shared lock: " << sharedLock << "; the final profile is no serial outcome";
  }
}

}  // namespace
