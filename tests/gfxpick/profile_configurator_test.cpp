/*
 * Runs ConfigureGraphicsProfile and RunFlow in this process against a fake driver that is loaded
 * once for the suite. Before each case SetUp resets the fake, empties the trace file and clears
 * the recorded message boxes. Cases that loop call SetUp again themselves. A case seeds the fake
 * with profiles and settings, may inject a fault for one operation, then checks the trace text,
 * the fake's call log, the save and profile counts and the recorded messages. Configure also
 * checks after every run that no driver session was left open. The last cases cover helpers alone:
 * the result texts, merging the chooser's answer into the flags, and copying into fixed driver
 * string fields.
 */
#include "gfxpick/profile_configurator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfxpick/run_flow.h"
#include "platform/message_box.h"
#include "tests/gfxpick/fake_driver_client.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

using nvapi::Op;

// Location values a seeded setting can carry: the profile's own setting, or one inherited from the
// base profile.
constexpr std::uint32_t kOwn = nvapi::NVDRS_CURRENT_PROFILE_LOCATION;
constexpr std::uint32_t kInherited = nvapi::NVDRS_BASE_PROFILE_LOCATION;
// The setting whose own value decides, in these tests, whether the processor rows are written.
constexpr std::uint32_t kRow2 = 0x10F9DC81;
// The same path as UTF-8 and as UTF-16. The fake is queried with the wide form, so the two must
// match.
const char* const kPath = "/opt/Some Game/game.exe";
const char16_t* const kWidePath = u"/opt/Some Game/game.exe";

std::vector<std::string> shownMessages;

int RecordMessage(platform::WindowHandle, const char* text, const char*, unsigned) {
  shownMessages.push_back(text);
  return platform::IDOK;
}

// Splits on newlines. A trailing newline adds no empty element, and empty text gives an empty
// vector, so Lines of the write constants compares directly with Writes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Only the lines of the call log that change the profile.
std::vector<std::string> Writes(const std::string& log) {
  std::vector<std::string> writes;
  for (const std::string& line : Lines(log))
    if (line.rfind("SetSetting", 0) == 0 || line.rfind("DeleteProfileSetting", 0) == 0)
      writes.push_back(line);
  return writes;
}

// One deletion per recommended id, in the order the configurator issues them. These are the same
// ids WriteRecommended sets.
std::string DeleteRecommended() {
  return "DeleteProfileSetting 005A375C\nDeleteProfileSetting 00A879CF\n"
         "DeleteProfileSetting 101AE763\nDeleteProfileSetting 107EFC5B\n"
         "DeleteProfileSetting 20C1221E\nDeleteProfileSetting 20FDD1F9\n";
}
// The log prints values in hex without leading zeros, so 0x08416747 appears as 8416747.
std::string WriteRecommended() {
  return "SetSetting 005A375C=96861077\nSetSetting 00A879CF=8416747\n"
         "SetSetting 101AE763=0\nSetSetting 107EFC5B=0\nSetSetting 20C1221E=1\n"
         "SetSetting 20FDD1F9=0\n";
}
const std::string kWriteNvidia =
    "SetSetting 10F9DC80=1\nSetSetting 10F9DC81=1\nSetSetting 10F9DC84=0\n";
const std::string kWriteIntegrated =
    "SetSetting 10F9DC80=0\nSetSetting 10F9DC81=0\nSetSetting 10F9DC84=2000\n";

// Mirrors the mode booleans of CommandLineInfo. All default to false, so {.power = true} sets
// exactly one flag.
struct Flags {
  bool power = false, integrated = false, optimize = false, removeProfile = false,
       interactive = false;
};

class ConfiguratorTest : public ::testing::Test {
 protected:
  // The trace variable is set before the fake is loaded, and the file is created empty so
  // TraceText can always open it.
  static void SetUpTestSuite() {
    traceFolder_ = MakeTemporaryFolder("gfxpick_trace");
    tracePath_ = traceFolder_ + "/trace.txt";
    std::ofstream(tracePath_).close();
    SetEnvironment("ZN_DEBUG_OUTPUT", tracePath_);
    fake_ = FakeDriver::Load();
    platform::SetMessageBoxHandler(&RecordMessage);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(traceFolder_);
    // Removes the recording handler so suites that run later do not record into shownMessages.
    platform::SetMessageBoxHandler(nullptr);
  }
  // Also called by hand inside case loops to reset between cases.
  void SetUp() override {
    fake_.fake_Reset();
    std::ofstream(tracePath_, std::ios::trunc).close();
    shownMessages.clear();
  }

  // Copies the flags into a CommandLineInfo for the given path; every other field keeps its
  // default.
  static CommandLineInfo Info(Flags flags, const char* path = kPath) {
    CommandLineInfo info;
    info.power = flags.power;
    info.integrated = flags.integrated;
    info.optimize = flags.optimize;
    info.removeProfile = flags.removeProfile;
    info.interactive = flags.interactive;
    info.executablePath = path;
    return info;
  }

  // Runs the configurator; every run must leave no session open.
  bool Configure(Flags flags, const char* path = kPath) {
    CommandLineInfo info = Info(flags, path);
    bool result = ConfigureGraphicsProfile(info);
    EXPECT_EQ(fake_.fake_OpenSessions(), 0) << "session left open";
    return result;
  }

  static std::string TraceText() {
    std::ifstream in(tracePath_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The fake's log of driver calls, one per line, kept until the next fake_Reset.
  std::string CallLog() const { return fake_.fake_CallLog(); }

  static inline std::string traceFolder_;
  static inline std::string tracePath_;
  static inline FakeDriver fake_;
};

// How a driver error appears in the trace, using the fake's error text. For example, Error(-102)
// gives " NVAPI error: fake status -102\n".
std::string Error(int status) {
  return " NVAPI error: fake status " + std::to_string(status) + "\n";
}

TEST_F(ConfiguratorTest, PowerOnNewExecutableTracesEveryStepInOrder) {
  // A profile named differently is present but must not match.
  fake_.fake_AddProfile(u"Base Profile");
  EXPECT_TRUE(Configure({.power = true}));
  std::string refusedDelete = Error(-102);
  std::string expected = "Nvidia profile is missing\nNvidia profile is created\n" +
                         std::string(kPath) +
                         "\nForcing Nvidia card\nChanging acceleration setting\n"
                         "Setting default values\n";
  // The new profile holds none of the six recommended ids, so each deletion is refused with -102
  // and traced. The run still succeeds.
  for (int i = 0; i < 6; ++i) expected += refusedDelete;
  expected += "Done updating profile\nStoring profile updates\nSession Closed\n";
  EXPECT_EQ(TraceText(), expected);

  int profile = fake_.fake_FindProfile(kWidePath);
  ASSERT_GE(profile, 0);
  // The created profile carries exactly one application entry, holding the full path.
  ASSERT_EQ(fake_.fake_ApplicationCount(profile), 1);
  EXPECT_EQ(std::u16string(fake_.fake_ApplicationName(profile, 0)), kWidePath);
  // Without optimize, power writes the processor rows and then deletes the recommended ones.
  EXPECT_EQ(Writes(CallLog()), Lines(kWriteNvidia + DeleteRecommended()));
  EXPECT_EQ(fake_.fake_SaveCount(), 1);
  EXPECT_TRUE(shownMessages.empty());
}

// The effect per mode on an existing profile, by what it holds in row 2.
TEST_F(ConfiguratorTest, ModesWriteProcessorRowsOnlyWhenTheSelectionChanges) {
  // Cases cover power, integrated, both, neither and optimize, each against row 2 absent, off, on,
  // or on only by inheritance.
  enum Row2 { kNone, kOwnOff, kOwnOn, kInheritedOn };
  struct Case {
    const char* name;
    Flags flags;
    Row2 row2;
    std::string writes;
  } cases[] = {
      {"power, no processor setting", {.power = true}, kNone, kWriteNvidia + DeleteRecommended()},
      {"power, already NVIDIA", {.power = true}, kOwnOn, DeleteRecommended()},
      {"power+optimize, already NVIDIA",
       {.power = true, .optimize = true},
       kOwnOn,
       WriteRecommended()},
      {"power, NVIDIA only inherited",
       {.power = true},
       kInheritedOn,
       kWriteNvidia + DeleteRecommended()},
      {"power, integrated selected", {.power = true}, kOwnOff, kWriteNvidia + DeleteRecommended()},
      {"integrated, NVIDIA selected",
       {.integrated = true},
       kOwnOn,
       kWriteIntegrated + DeleteRecommended()},
      {"integrated+optimize, NVIDIA selected",
       {.integrated = true, .optimize = true},
       kOwnOn,
       kWriteIntegrated + WriteRecommended()},
      {"integrated, row 2 off", {.integrated = true}, kOwnOff, DeleteRecommended()},
      {"integrated, no processor setting", {.integrated = true}, kNone, DeleteRecommended()},
      {"integrated, NVIDIA only inherited",
       {.integrated = true},
       kInheritedOn,
       DeleteRecommended()},
      {"power and integrated: power wins",
       {.power = true, .integrated = true},
       kOwnOff,
       kWriteNvidia + DeleteRecommended()},
      {"neither flag: NVIDIA", {}, kNone, kWriteNvidia + DeleteRecommended()},
  };
  // Rules the table encodes: power writes the processor rows unless row 2 is the profile's own and
  // on, and inherited values do not count. Integrated writes only when row 2 is its own and on.
  // Power wins over integrated, and no flag at all acts as power. Optimize writes the recommended
  // rows; otherwise they are deleted.
  for (const Case& c : cases) {
    SetUp();
    int profile = fake_.fake_AddProfile(kWidePath);
    if (c.row2 != kNone)
      fake_.fake_AddSetting(profile, kRow2, 0, c.row2 == kInheritedOn ? kInherited : kOwn,
                            c.row2 == kOwnOff ? 0 : 1, u"Rendering mode");
    EXPECT_TRUE(Configure(c.flags)) << c.name;
    EXPECT_EQ(Writes(CallLog()), Lines(c.writes)) << c.name;
    EXPECT_EQ(fake_.fake_SaveCount(), 1) << c.name;
    // The seeded profile is reused, never joined by a second one.
    EXPECT_EQ(fake_.fake_ProfileCount(), 1) << c.name << ": no new profile";
  }
}

TEST_F(ConfiguratorTest, ProfileIsFoundByItsNameWithAsciiCaseIgnored) {
  fake_.fake_AddProfile(u"Other");
  // The upper-case name must match the mixed-case path, so no profile is created.
  fake_.fake_AddProfile(u"/OPT/SOME GAME/GAME.EXE");
  EXPECT_TRUE(Configure({.power = true}));
  EXPECT_EQ(fake_.fake_ProfileCount(), 2);
  EXPECT_EQ(TraceText().find("Nvidia profile is missing"), std::string::npos);
  // The search stops at the match.
  EXPECT_EQ(CallLog().find("EnumProfiles 2"), std::string::npos);
}

// Matching is by profile name only. A profile with another name is passed over and a new one is
// created.
TEST_F(ConfiguratorTest, ProfileOfTheSameExecutableUnderAnotherNameIsNotReused) {
  int predefined = fake_.fake_AddProfile(u"Some Game");
  (void)predefined;
  EXPECT_TRUE(Configure({.power = true}));
  EXPECT_EQ(fake_.fake_ProfileCount(), 2);
  EXPECT_GE(fake_.fake_FindProfile(kWidePath), 0);
}

TEST_F(ConfiguratorTest, NonAsciiPathIsCreatedAndFoundAgain) {
  const char* path = "/opt/caf\xC3\xA9/\xE2\x82\xAC.exe";
  EXPECT_TRUE(Configure({.power = true}, path));
  // The second run must find the profile the first run created from the same UTF-8 bytes.
  EXPECT_TRUE(Configure({.power = true}, path));
  EXPECT_EQ(fake_.fake_ProfileCount(), 1);
  // The UTF-8 path is converted to UTF-16 before it becomes the profile name.
  EXPECT_GE(fake_.fake_FindProfile(u"/opt/caf\u00e9/\u20ac.exe"), 0);
}

TEST_F(ConfiguratorTest, DefaultDeletesAnExistingProfileAndSaves) {
  fake_.fake_AddProfile(kWidePath);
  // removeProfile decides alone, so the power beside it adds no writes.
  EXPECT_TRUE(Configure({.power = true, .removeProfile = true}));
  EXPECT_EQ(TraceText(), "Profile Deleted\nStoring profile updates\nSession Closed\n");
  EXPECT_EQ(fake_.fake_ProfileCount(), 0);
  EXPECT_EQ(fake_.fake_SaveCount(), 1);
  EXPECT_TRUE(Writes(CallLog()).empty());
}

TEST_F(ConfiguratorTest, DefaultWithoutAProfileChangesAndSavesNothing) {
  fake_.fake_AddProfile(u"Other");
  // Nothing to delete counts as a failure. Only the session close is traced and nothing is saved.
  EXPECT_FALSE(Configure({.removeProfile = true}));
  EXPECT_EQ(TraceText(), "Session Closed\n");
  EXPECT_EQ(fake_.fake_SaveCount(), 0);
  EXPECT_EQ(CallLog().find("DeleteProfile"), std::string::npos);
  EXPECT_EQ(CallLog().find("CreateProfile"), std::string::npos);
}

// Every driver failure: which call fails, what is traced, the result, whether
// the save was attempted and what an interactive run tells the user. A run
// reports success only when every change it asked for was made and stored.
TEST_F(ConfiguratorTest, DriverFailuresAreReportedAndNeverShownAsSuccess) {
  const std::string kFailed = "Failed to apply settings";
  const std::string kApplied = "Settings applied successfully";
  // The trace of power with optimize on an existing profile that has no processor rows, starting
  // with the path's line ending.
  const std::string kApplyRecommended =
      "\nForcing Nvidia card\nChanging acceleration setting\nSetting recommended values\n"
      "Done updating profile\n";
  // Rules the table shows: a failure before any change ends the run unsaved. A failure after
  // changes began still saves, yet the result is false. A profile whose information cannot be read
  // during the search is skipped, so a new one is made. Any enumeration error other than the end
  // of the list also leads to a new profile. -102 from a 3D setting delete counts as already done.
  // A failed write does not stop the rows after it.
  struct Case {
    const char* name;
    Op op;
    int status;
    unsigned nthCall;  // 0: every call
    bool profileExists;
    Flags flags;
    bool result;
    // Whether SaveSettings appears in the call log at all, whatever it returned.
    bool saveAttempted;
    std::string trace;
    std::string message;
  } cases[] = {
      {"session cannot be created", Op::DRS_CreateSession, -1, 0, true, {.power = true},
       false, false, Error(-1), kFailed},
      {"settings cannot be loaded: nothing is changed or saved", Op::DRS_LoadSettings, -1, 0,
       true, {.power = true, .optimize = true}, false, false, Error(-1) + "Session Closed\n",
       kFailed},
      {"profile information unreadable during the search: skipped", Op::DRS_GetProfileInfo, -1,
       1, true, {.power = true, .optimize = true}, true, true,
       "Nvidia profile is missing\nNvidia profile is created\n" + std::string(kPath) +
           kApplyRecommended + "Storing profile updates\nSession Closed\n",
       kApplied},
      {"profile cannot be created", Op::DRS_CreateProfile, -1, 0, false, {.power = true}, false,
       false, "Nvidia profile is missing\n" + Error(-1) + "Session Closed\n", kFailed},
      {"application entry cannot be created: updated and saved, still a failure",
       Op::DRS_CreateApplication, -1, 0, false, {.power = true, .optimize = true}, false, true,
       "Nvidia profile is missing\n" + std::string(kPath) + kApplyRecommended + Error(-1) +
           "Storing profile updates\nSession Closed\n",
       kFailed},
      {"deletion fails", Op::DRS_DeleteProfile, -1, 0, true, {.removeProfile = true}, false,
       true, "Profile Deleted\n" + Error(-1) + Error(-1) + "Storing profile updates\nSession Closed\n",
       kFailed},
      {"existing profile unreadable when applying", Op::DRS_GetProfileInfo, -1, 2, true,
       {.power = true}, false, false, Error(-1) + "Session Closed\n", kFailed},
      {"new profile unreadable when applying: saved, still a failure", Op::DRS_GetProfileInfo,
       -1, 1, false, {.power = true}, false, true,
       "Nvidia profile is missing\nNvidia profile is created\n" + Error(-1) +
           "Storing profile updates\nSession Closed\n",
       kFailed},
      {"settings cannot be enumerated", Op::DRS_EnumSettings, -1, 0, true, {.power = true},
       false, false, std::string(kPath) + "\n" + Error(-1) + "Session Closed\n", kFailed},
      {"one processor write fails: the next row is tried", Op::DRS_SetSetting, -1, 2, true,
       {.power = true, .optimize = true}, false, true,
       std::string(kPath) + "\nForcing Nvidia card\nChanging acceleration setting\n" + Error(-1) +
           "Setting recommended values\nDone updating profile\nStoring profile updates\n"
           "Session Closed\n",
       kFailed},
      {"one recommended write fails", Op::DRS_SetSetting, -1, 5, true,
       {.power = true, .optimize = true}, false, true,
       std::string(kPath) + "\nForcing Nvidia card\nChanging acceleration setting\n"
           "Setting recommended values\n" + Error(-1) +
           "Done updating profile\nStoring profile updates\nSession Closed\n",
       kFailed},
      {"a 3D setting delete fails", Op::DRS_DeleteProfileSetting, -1, 3, true,
       {.integrated = true}, false, true,
       std::string(kPath) + "\nForcing integrated card\nSetting default values\n" +
           Error(-102) + Error(-102) + Error(-1) + Error(-102) + Error(-102) + Error(-102) +
           "Done updating profile\nStoring profile updates\nSession Closed\n",
       kFailed},
      {"3D settings that are not there: already as asked", Op::DRS_DeleteProfileSetting, -102,
       0, true, {.integrated = true}, true, true,
       std::string(kPath) + "\nForcing integrated card\nSetting default values\n" +
           Error(-102) + Error(-102) + Error(-102) + Error(-102) + Error(-102) + Error(-102) +
           "Done updating profile\nStoring profile updates\nSession Closed\n",
       kApplied},
      {"saving fails", Op::DRS_SaveSettings, -1, 0, true, {.power = true, .optimize = true},
       false, true,
       std::string(kPath) + kApplyRecommended + "Storing profile updates\n" + Error(-1) +
           "Session Closed\n",
       kFailed},
      {"enumeration fails with another error: a profile is created", Op::DRS_EnumProfiles, -5,
       0, true, {.power = true, .optimize = true}, true, true,
       "Nvidia profile is missing\nNvidia profile is created\n" + std::string(kPath) +
           kApplyRecommended + "Storing profile updates\nSession Closed\n",
       kApplied},
  };
  for (const Case& c : cases) {
    // Runs twice per case, so the interactive run starts from the same fake state and fault as the
    // plain one.
    auto prepare = [&] {
      SetUp();
      if (c.profileExists) {
        int profile = fake_.fake_AddProfile(kWidePath);
        // Gives the existing profile one inherited setting to enumerate.
        fake_.fake_AddSetting(profile, 0x12345678, 0, kInherited, 7, u"Inherited");
      }
      fake_.fake_SetFault(std::uint32_t(c.op), c.status, c.nthCall);
    };
    prepare();
    EXPECT_EQ(Configure(c.flags), c.result) << c.name;
    EXPECT_EQ(TraceText(), c.trace) << c.name;
    // Checked through the call log, since a failed save leaves the save count unchanged.
    EXPECT_EQ(CallLog().find("SaveSettings") != std::string::npos, c.saveAttempted) << c.name;
    // Only RunFlow reports to the user; ConfigureGraphicsProfile shows no box even when it fails.
    EXPECT_TRUE(shownMessages.empty()) << c.name << ": the configurator shows nothing itself";

    // The same failure in an interactive run: the user is told the result.
    prepare();
    CommandLineInfo info = Info(c.flags);
    info.interactive = true;
    // No chooser: "default" decides alone, so "power" beside it changes nothing.
    if (!info.power && !info.integrated) info.power = true;
    // RunFlow runs the configuration and then reports. Exactly one message is expected: failure or
    // success, never both.
    RunFlow(info);
    EXPECT_EQ(shownMessages, std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(fake_.fake_OpenSessions(), 0) << c.name;
  }
}

TEST_F(ConfiguratorTest, AFailedLoadChangesNothing) {
  int profile = fake_.fake_AddProfile(kWidePath);
  fake_.fake_AddSetting(profile, kRow2, 0, kOwn, 0, u"Rendering mode");
  fake_.fake_SetFault(std::uint32_t(Op::DRS_LoadSettings), -1, 0);
  // No SetUp runs between the two flag sets, so the every-call load fault still applies. The call
  // log also keeps the first run's lines, and the absence checks cover both runs.
  for (Flags flags : {Flags{.power = true}, Flags{.removeProfile = true}}) {
    EXPECT_FALSE(Configure(flags));
    std::string log = CallLog();
    for (const char* call : {"EnumProfiles", "CreateProfile", "CreateApplication", "SetSetting",
                             "DeleteProfile", "SaveSettings"})
      EXPECT_EQ(log.find(call), std::string::npos) << call << " after a failed load:\n" << log;
    // The session is still destroyed after the failed load.
    EXPECT_NE(log.find("DestroySession"), std::string::npos) << log;
  }
  // The seeded profile survives the attempted removal.
  EXPECT_EQ(fake_.fake_ProfileCount(), 1);
}

TEST_F(ConfiguratorTest, ProfileSettingsAreTracedWithTheirValues) {
  int profile = fake_.fake_AddProfile(kWidePath);
  fake_.fake_AddSetting(profile, kRow2, 0, kOwn, 1, u"Rendering mode");
  fake_.fake_AddSetting(profile, 0x00A879CF, 0, kInherited, 5, u"Inherited vsync");
  const std::uint8_t bytes[] = {0x00, 0x7f, 0xab};
  fake_.fake_AddBinarySetting(profile, 0x2000AAAA, 3, bytes);
  fake_.fake_AddSetting(profile, 0x3000BBBB, 3, kOwn, 0, u"Text setting");
  EXPECT_TRUE(Configure({.power = true, .optimize = true}));
  // Only the profile's own settings are traced; the inherited one is not. Row 2 matches, so no
  // acceleration change is traced. Binary data is printed as hex bytes, and the third kind shows
  // no value.
  EXPECT_EQ(TraceText(), std::string(kPath) +
                             "\nRendering mode\nSetting ID: 10F9DC81\nfound setting\n"
                             "matched value\nPredefined? : 0\nSetting Value: 1\n"
                             "Binary setting\nSetting ID: 2000AAAA\nPredefined? : 0\n"
                             "Setting Binary (length=3) :\n 00 7f ab\n"
                             "Text setting\nSetting ID: 3000BBBB\nPredefined? : 0\n"
                             "Forcing Nvidia card\nSetting recommended values\n"
                             "Done updating profile\nStoring profile updates\nSession Closed\n");
}

TEST_F(ConfiguratorTest, PathsThatCannotBeADriverNameAreRefusedBeforeAnyDriverCall) {
  // The limit is 2047 UTF-16 units. "/" plus 2046 letters is exactly 2047; one more letter gives
  // 2048 and is refused.
  std::string longest = "/" + std::string(2046, 'a');
  std::string tooLong = "/" + std::string(2047, 'a');
  std::string longMultiByte = "/" + std::string(1024, 'a');
  // Each four-byte sequence is two UTF-16 units: 1 + 1024 + 1023 × 2 = 3071 units.
  for (int i = 0; i < 1023; ++i) longMultiByte += "\xF0\x9F\x98\x80";  // two units each
  struct Case {
    std::string path;
    bool accepted;
    const char* trace;
  } cases[] = {
      {longest, true, nullptr},
      {tooLong, false,
       "Executable path is too long for a driver profile (2048 UTF-16 units, at most 2047); "
       "nothing changed\n"},
      {longMultiByte, false,
       "Executable path is too long for a driver profile (3071 UTF-16 units, at most 2047); "
       "nothing changed\n"},
      {"/opt/bad\xC3(.exe", false, "Executable path is not valid UTF-8; nothing changed\n"},
      {"/opt/\xED\xA0\x80.exe", false, "Executable path is not valid UTF-8; nothing changed\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Configure({.power = true}, c.path.c_str()), c.accepted) << c.path.size();
    if (c.accepted) {
      EXPECT_EQ(fake_.fake_ProfileCount(), 1);
      // The accepted path is ASCII, so widening each byte gives its UTF-16 form.
      EXPECT_GE(fake_.fake_FindProfile(std::u16string(c.path.begin(), c.path.end()).c_str()), 0);
    } else {
      // A refused path must not touch the driver at all, not even to open a session.
      EXPECT_EQ(CallLog(), "") << "no driver call at all";
      EXPECT_EQ(TraceText(), c.trace);
    }
  }
}

// Records a faulty driver could hand back: the run still ends with a defined
// result and no read past a record.
TEST_F(ConfiguratorTest, MalformedDriverRecordsAreSurvived) {
  struct Case {
    const char* name;
    unsigned malformed;
    bool result;
  } cases[] = {
      {"inflated settings count", kFakeInflatedSettingsCount, true},
      {"unterminated names", kFakeUnterminatedNames, true},
      {"huge settings count", kFakeHugeSettingsCount, false},
      {"endless profile list", kFakeEndlessProfiles, false},
      {"unterminated error text", kFakeUnterminatedErrorText, true},
      {"oversized binary length", kFakeOversizedBinaryLength, true},
  };
  for (const Case& c : cases) {
    SetUp();
    fake_.fake_AddProfile(u"Other");  // an endless list repeats this one
    int profile = fake_.fake_AddProfile(kWidePath);
    fake_.fake_AddSetting(profile, kRow2, 0, kOwn, 1, u"Rendering mode");
    const std::uint8_t bytes[] = {1, 2};
    fake_.fake_AddBinarySetting(profile, 0x2000AAAA, 2, bytes);
    fake_.fake_SetMalformed(c.malformed);
    // The huge settings count and the endless profile list give false; the other broken records
    // are survived with success.
    EXPECT_EQ(Configure({.power = true}), c.result) << c.name;
    // Every case, successful or not, must reach the session close.
    EXPECT_NE(TraceText().find("Session Closed\n"), std::string::npos) << c.name;
  }
}

TEST_F(ConfiguratorTest, CommandLineRunShowsNoMessageWhateverTheOutcome) {
  fake_.fake_SetFault(std::uint32_t(Op::DRS_CreateSession), -1, 0);
  CommandLineInfo failing = Info({.power = true});
  // Non-interactive runs, one failing and one succeeding; the second still creates its profile.
  RunFlow(failing);
  fake_.fake_Reset();
  CommandLineInfo succeeding = Info({.integrated = true});
  RunFlow(succeeding);
  EXPECT_EQ(fake_.fake_ProfileCount(), 1);
  // Without the interactive flag, neither outcome shows a message.
  EXPECT_TRUE(shownMessages.empty());
}

TEST_F(ConfiguratorTest, ResultReportTexts) {
  ReportResult(true);
  ReportResult(false);
  // Success and failure each map to their own text, shown through the message box handler.
  EXPECT_EQ(shownMessages, (std::vector<std::string>{"Settings applied successfully",
                                                     "Failed to apply settings"}));
}

TEST(ChooserResult, AddsTheChosenModeToTheCommandLineFlags) {
  struct Case {
    ChooserResult result;
    bool power, integrated, optimize, removeProfile;
  } cases[] = {
      {ChooserResult::Cancel, false, false, true, false},
      {ChooserResult::Integrated, false, true, true, false},
      {ChooserResult::Power, true, false, true, false},
      {ChooserResult::PowerOptimize, true, false, true, false},
      {ChooserResult::Delete, false, false, true, true},
  };
  // With optimize already set from the command line, every answer keeps it, Cancel included.
  // Integrated, Power and Delete each add only their own flag.
  for (const Case& c : cases) {
    CommandLineInfo info;
    info.optimize = true;  // from the command line
    ApplyChooserResult(info, c.result);
    EXPECT_EQ(info.power, c.power) << int(c.result);
    EXPECT_EQ(info.integrated, c.integrated) << int(c.result);
    EXPECT_EQ(info.optimize, c.optimize) << int(c.result);
    EXPECT_EQ(info.removeProfile, c.removeProfile) << int(c.result);
  }
  // Without a command-line optimize, PowerOptimize sets both power and optimize itself.
  CommandLineInfo info;
  ApplyChooserResult(info, ChooserResult::PowerOptimize);
  EXPECT_TRUE(info.power && info.optimize);
}

TEST(CopyDriverString, ZeroFillsAndKeepsTheFieldTerminated) {
  // The field starts filled with a non-zero character, so leftovers would show in the checks.
  std::vector<char16_t> field(nvapi::kUnicodeStringMax, u'x');
  EXPECT_TRUE(CopyDriverString(field.data(), u"ab"));
  EXPECT_EQ(std::u16string(field.data()), u"ab");
  // After "ab" every remaining unit is zero: kUnicodeStringMax - 2 of them.
  EXPECT_EQ(std::count(field.begin() + 2, field.end(), u'\0'), nvapi::kUnicodeStringMax - 2);

  // kUnicodeStringMax - 1 units plus the terminator fill the field exactly and are accepted.
  std::u16string fits(nvapi::kUnicodeStringMax - 1, u'a');
  EXPECT_TRUE(CopyDriverString(field.data(), fits.c_str()));
  EXPECT_EQ(std::u16string(field.data()), fits);

  std::u16string tooLong(nvapi::kUnicodeStringMax + 10, u'b');
  // A string that is too long is refused, but the field is still written.
  EXPECT_FALSE(CopyDriverString(field.data(), tooLong.c_str()));
  EXPECT_EQ(field.back(), u'\0');
  // The field holds the first kUnicodeStringMax - 1 units and stays terminated.
  EXPECT_EQ(std::u16string(field.data()).size(), std::size_t(nvapi::kUnicodeStringMax - 1));
}

}  // namespace
