// Sessions: snapshots, changes kept until saved, merging saves, and
// injected faults.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "driver_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"

namespace nvapi::testing {
namespace {

using DriverSessionsTest = DriverTest;

// The writer session creates a profile with an application and a setting, and deletes the seeded
// Video Player profile. QueryInt reads the stored database directly, so none of this shows there
// until SaveSettings.
TEST_F(DriverSessionsTest, ChangesStayInTheSessionUntilSaved) {
  NvDRSSessionHandle writer = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(writer, "/usr/bin/isolated", &p), NVAPI_OK);
  ASSERT_EQ(CreateApplication(writer, p, "/usr/bin/isolated"), NVAPI_OK);
  ASSERT_EQ(SetDword(writer, p, kRenderingMode, 0), NVAPI_OK);
  ASSERT_EQ(Driver().DeleteProfile(writer, FindProfile(writer, "Video Player")), NVAPI_OK);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/isolated'"), 0);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = 'Video Player'"), 1);

  NvDRSSessionHandle before = OpenSession();  // loaded before the save
  EXPECT_EQ(FindProfile(before, "/usr/bin/isolated"), nullptr);
  // One save carries all three kinds of change at once: the new profile, its application row and
  // the deletion.
  ASSERT_EQ(Driver().SaveSettings(writer), NVAPI_OK);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/isolated'"), 1);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM application WHERE name = '/usr/bin/isolated'"), 1);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = 'Video Player'"), 0);

  // The earlier session keeps its snapshot, even for details it reads only now.
  EXPECT_EQ(FindProfile(before, "/usr/bin/isolated"), nullptr);
  ASSERT_NE(FindProfile(before, "Video Player"), nullptr);
  // Video Player's rows are already gone from the database here, so these 8 settings can only come
  // from what `before` has held since it loaded.
  EXPECT_EQ(Settings(before, FindProfile(before, "Video Player")).size(), 8u);

  // A session opened after the save loads the stored state: the new profile with rendering mode 0,
  // and no Video Player.
  NvDRSSessionHandle after = OpenSession();
  NvDRSProfileHandle q = FindProfile(after, "/usr/bin/isolated");
  ASSERT_NE(q, nullptr);
  auto own = Settings(after, q);
  ASSERT_NE(FindSetting(own, kRenderingMode), nullptr);
  EXPECT_EQ(FindSetting(own, kRenderingMode)->currentValue.u32Value, 0u);
  EXPECT_EQ(FindProfile(after, "Video Player"), nullptr);

  // Reloading drops unsaved changes.
  ASSERT_EQ(SetDword(after, q, kRenderingMode, 1), NVAPI_OK);
  // LoadSettings rereads the database, which drops the unsaved value 1. The profile is then looked
  // up again in the reloaded session rather than through the old handle.
  ASSERT_EQ(Driver().LoadSettings(after), NVAPI_OK);
  q = FindProfile(after, "/usr/bin/isolated");
  EXPECT_EQ(FindSetting(Settings(after, q), kRenderingMode)->currentValue.u32Value, 0u);
}

// Each session changes only profiles the other leaves alone. A adds a profile and changes Office
// Viewer, while B adds one and deletes Video Player. B loaded before A saved, yet both saves
// succeed and session c sees all of it.
TEST_F(DriverSessionsTest, SavesOfTwoSessionsOnDifferentProfilesMerge) {
  NvDRSSessionHandle a = OpenSession();
  NvDRSSessionHandle b = OpenSession();
  NvDRSProfileHandle pa = nullptr, pb = nullptr;
  ASSERT_EQ(CreateProfile(a, "/usr/bin/first", &pa), NVAPI_OK);
  ASSERT_EQ(CreateApplication(a, pa, "/usr/bin/first"), NVAPI_OK);
  ASSERT_EQ(SetDword(a, FindProfile(a, "Office Viewer"), kVsyncMode, 3), NVAPI_OK);
  ASSERT_EQ(CreateProfile(b, "/usr/bin/second", &pb), NVAPI_OK);
  ASSERT_EQ(CreateApplication(b, pb, "/usr/bin/second"), NVAPI_OK);
  ASSERT_EQ(Driver().DeleteProfile(b, FindProfile(b, "Video Player")), NVAPI_OK);

  ASSERT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  // B's snapshot predates A's save, so this save must add B's changes without writing back B's
  // stale copies of the profiles A changed.
  ASSERT_EQ(Driver().SaveSettings(b), NVAPI_OK);

  NvDRSSessionHandle c = OpenSession();
  EXPECT_NE(FindProfile(c, "/usr/bin/first"), nullptr);
  EXPECT_NE(FindProfile(c, "/usr/bin/second"), nullptr);
  EXPECT_EQ(FindProfile(c, "Video Player"), nullptr);
  NvDRSProfileHandle office = FindProfile(c, "Office Viewer");
  ASSERT_NE(office, nullptr);
  // A's value 3 survives B's later save, so B wrote nothing for Office Viewer.
  EXPECT_EQ(FindSetting(Settings(c, office), kVsyncMode)->currentValue.u32Value, 3u);
}

// Session B loaded before session A saved a change to a profile B changes
// too: B's save is refused as a whole (a merge could give a profile that
// neither order of the two gives), and B can load again and redo its work.
TEST_F(DriverSessionsTest, SaveOverAProfileChangedSinceLoadIsRefused) {
  using Step = std::function<NvAPI_Status(NvDRSSessionHandle)>;
  // Builds a step that finds the profile by name in the given session, creates it when absent and
  // sets its vsync value. A failed create returns NVAPI_ERROR, so the case's assertion reports it.
  auto set = [this](const char* name, NvU32 value) -> Step {
    return [=, this](NvDRSSessionHandle s) {
      NvDRSProfileHandle p = FindProfile(s, name);
      if (!p && CreateProfile(s, name, &p) != NVAPI_OK) return NVAPI_ERROR;
      return SetDword(s, p, kVsyncMode, value);
    };
  };
  // Builds a step that deletes the named profile as the given session sees it.
  auto remove = [this](const char* name) -> Step {
    return [=, this](NvDRSSessionHandle s) { return Driver().DeleteProfile(s, FindProfile(s, name)); };
  };
  // One conflict: step a runs in session A and step b in session B, then the stored vsync value of
  // `profile` is checked. In the first case B's upper-case name reaches A's profile, since stored
  // profiles are matched through the lower-cased name_key.
  struct Case {
    const char* name;
    Step a, b;
    const char* profile;
    long long storedAfter;  // VSYNCMODE_ID of the profile after both saves; -1: no profile
  } cases[] = {
      {"both create the same new profile", set("/usr/bin/shared", 1), set("/USR/BIN/SHARED", 2),
       "/usr/bin/shared", 1},
      {"both change one stored profile", set("Office Viewer", 1), set("Office Viewer", 2),
       "Office Viewer", 1},
      {"B changes a profile A deleted", remove("Office Viewer"), set("Office Viewer", 2),
       "Office Viewer", -1},
      {"B deletes a profile A changed", set("Office Viewer", 1), remove("Office Viewer"),
       "Office Viewer", 1},
  };
  // TearDown then SetUp gives each case a freshly seeded database, because the previous case's
  // saves changed it.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // Both sessions load before either step runs, so B's snapshot predates A's save.
    NvDRSSessionHandle a = OpenSession();
    NvDRSSessionHandle b = OpenSession();
    ASSERT_EQ(c.a(a), NVAPI_OK) << c.name;
    ASSERT_EQ(c.b(b), NVAPI_OK) << c.name;
    // B also changes a profile nobody else touches: nothing of B is saved.
    ASSERT_EQ(SetDword(b, FindProfile(b, "Some Game"), kVsyncMode, 9), NVAPI_OK) << c.name;
    ASSERT_EQ(Driver().SaveSettings(a), NVAPI_OK) << c.name;
    // A refused save leaves B's snapshot and pending changes as they were, so trying again without
    // reloading is refused the same way.
    EXPECT_EQ(Driver().SaveSettings(b), NVAPI_PROFILE_CHANGED_SINCE_LOAD) << c.name;
    EXPECT_EQ(Driver().SaveSettings(b), NVAPI_PROFILE_CHANGED_SINCE_LOAD) << c.name << ": again";

    // Shared tail of the queries below: vsync rows joined to their profile and matched on the
    // lower-cased name_key. Each use appends a name plus the closing quote and bracket, e.g. Some
    // Game').
    std::string where = "FROM setting s JOIN profile p ON p.id = s.profile_id WHERE s.setting_id = " +
                        std::to_string(kVsyncMode) + " AND p.name_key = lower('";
    // Zero rows for Some Game show that the refusal was whole: B's change to a profile nobody else
    // touched was not saved either.
    EXPECT_EQ(QueryInt("SELECT count(*) " + where + "Some Game')"), 0) << c.name;
    // A storedAfter of -1 is the case where A deleted the profile, so its row must be gone.
    // Otherwise the stored value must be A's, never B's 2.
    if (c.storedAfter < 0)
      EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '" + std::string(c.profile) +
                         "'"),
                0)
          << c.name;
    else
      EXPECT_EQ(QueryInt("SELECT s.value " + where + c.profile + "')"), c.storedAfter) << c.name;

    // Loaded afresh, B's work saves.
    ASSERT_EQ(Driver().LoadSettings(b), NVAPI_OK) << c.name;
    // After the reload B's step works on the current state. In the third case `set` creates Office
    // Viewer anew because A deleted it; in the fourth, `remove` deletes the profile A changed.
    ASSERT_EQ(c.b(b), NVAPI_OK) << c.name;
    EXPECT_EQ(Driver().SaveSettings(b), NVAPI_OK) << c.name;
  }
}

// A session's own save moves its snapshot forward, so its second save over the same profile
// succeeds. Only after `other` saves a change to that profile is `a` behind, and its next save is
// refused.
TEST_F(DriverSessionsTest, ASessionSavesAgainOverItsOwnSave) {
  NvDRSSessionHandle a = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(a, "/usr/bin/again", &p), NVAPI_OK);
  ASSERT_EQ(SetDword(a, p, kVsyncMode, 1), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  ASSERT_EQ(SetDword(a, p, kVsyncMode, 2), NVAPI_OK);
  ASSERT_EQ(SetDword(a, FindProfile(a, "Office Viewer"), kVsyncMode, 2), NVAPI_OK);
  EXPECT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  NvDRSSessionHandle other = OpenSession();
  ASSERT_EQ(SetDword(other, FindProfile(other, "/usr/bin/again"), kVsyncMode, 3), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(other), NVAPI_OK);
  // Now `a` is the one behind.
  ASSERT_EQ(SetDword(a, p, kVsyncMode, 4), NVAPI_OK);
  EXPECT_EQ(Driver().SaveSettings(a), NVAPI_PROFILE_CHANGED_SINCE_LOAD);
}

// Two sessions attach the same executable path to different new profiles. After A saves, B's save
// fails as a whole: neither Tool B nor its application is stored, and the path stays with Tool A.
TEST_F(DriverSessionsTest, ConflictingApplicationFailsTheWholeSave) {
  NvDRSSessionHandle a = OpenSession();
  NvDRSSessionHandle b = OpenSession();
  NvDRSProfileHandle pa = nullptr, pb = nullptr;
  ASSERT_EQ(CreateProfile(a, "Tool A", &pa), NVAPI_OK);
  ASSERT_EQ(CreateApplication(a, pa, "/usr/bin/tool"), NVAPI_OK);
  ASSERT_EQ(CreateProfile(b, "Tool B", &pb), NVAPI_OK);
  ASSERT_EQ(CreateApplication(b, pb, "/usr/bin/tool"), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  EXPECT_EQ(Driver().SaveSettings(b), NVAPI_EXECUTABLE_ALREADY_IN_USE);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = 'Tool B'"), 0);
  EXPECT_EQ(QueryText("SELECT p.name FROM application a JOIN profile p ON p.id = a.profile_id "
                      "WHERE a.name = '/usr/bin/tool'"),
            "Tool A");
}

// A's profile was never stored, so deleting it and saving must not remove the same-named profile
// that B saved; one row remains.
TEST_F(DriverSessionsTest, DeletingAnUnsavedProfileLeavesOthersAlone) {
  NvDRSSessionHandle a = OpenSession();
  NvDRSSessionHandle b = OpenSession();
  NvDRSProfileHandle pa = nullptr, pb = nullptr;
  ASSERT_EQ(CreateProfile(a, "/usr/bin/twice", &pa), NVAPI_OK);
  ASSERT_EQ(CreateProfile(b, "/usr/bin/twice", &pb), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(b), NVAPI_OK);
  ASSERT_EQ(Driver().DeleteProfile(a, pa), NVAPI_OK);  // never stored by A
  ASSERT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/twice'"), 1);
}

// One fault-injection scenario. `name` names the test instance, `faults` goes into
// GFXPICK_DRIVER_FAULTS, and the vector holds the expected status of each SetSetting call in turn.
struct FaultCase {
  const char* name;
  const char* faults;
  std::vector<NvAPI_Status> setSettingResults;  // of consecutive SetSetting calls
  NvAPI_Status createApplication;
};

// Lets gtest print a case as its quoted fault list.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << '"' << c.faults << '"'; }

class DriverFaultsTest : public DriverTest, public ::testing::WithParamInterface<FaultCase> {};

// Faults are switched on only after CreateProfile, so that call is unaffected. Each SetSetting
// uses a fresh setting id, so an earlier success cannot hide a failed call, and the check after
// each call requires a failed call to leave no setting behind.
TEST_P(DriverFaultsTest, ChosenCallsFailWithoutActing) {
  const FaultCase& c = GetParam();
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/faulty", &p), NVAPI_OK);
  SetEnvironment("GFXPICK_DRIVER_FAULTS", c.faults);
  for (std::size_t i = 0; i < c.setSettingResults.size(); ++i) {
    NvAPI_Status st = SetDword(s, p, 0x00E00000 + static_cast<NvU32>(i), 1);
    EXPECT_EQ(st, c.setSettingResults[i]) << "call " << i + 1;
    bool held = FindSetting(Settings(s, p), 0x00E00000 + static_cast<NvU32>(i)) != nullptr;
    EXPECT_EQ(held, st == NVAPI_OK) << "call " << i + 1;
  }
  // numOfApps must follow whether CreateApplication succeeded, so a failed call adds no
  // application either.
  EXPECT_EQ(CreateApplication(s, p, "/usr/bin/faulty"), c.createApplication);
  EXPECT_EQ(Info(s, p)->numOfApps, c.createApplication == NVAPI_OK ? 1u : 0u);
}

// Entries read name=status, optionally with @n to fail only the nth call counting from 1; without
// it, every call fails. In SecondCall, calls 1, 3 and 4 return 0 and call 2 returns -1. In
// Malformed, entries without '=' or a name, with a non-numeric or overlong status, with @0 or with
// an empty @ change nothing. The spaced CreateApplication entry still applies.
INSTANTIATE_TEST_SUITE_P(
    Lists, DriverFaultsTest,
    ::testing::Values(FaultCase{"None", "", {0, 0, 0}, NVAPI_OK},
                      FaultCase{"SecondCall", "NvAPI_DRS_SetSetting=-1@2", {0, -1, 0, 0}, NVAPI_OK},
                      FaultCase{"FirstAndThird",
                                "NvAPI_DRS_SetSetting=-1@1,NvAPI_DRS_SetSetting=-5@3",
                                {-1, 0, -5, 0},
                                NVAPI_OK},
                      FaultCase{"EveryCall", "NvAPI_DRS_CreateApplication=-1", {0}, NVAPI_ERROR},
                      FaultCase{"AnyStatus", "NvAPI_DRS_SetSetting=-8", {-8, -8}, NVAPI_OK},
                      // Malformed entries are skipped one by one; the good one still applies.
                      FaultCase{"Malformed",
                                "garbage,=1,NvAPI_DRS_SetSetting=x,NvAPI_DRS_SetSetting=-1@0,"
                                "NvAPI_DRS_SetSetting=-1@,NvAPI_DRS_SetSetting=99999999999,"
                                " NvAPI_DRS_CreateApplication = -3 ,",
                                {0, 0},
                                NVAPI_NO_IMPLEMENTATION}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A save chosen to fail returns the injected status and stores nothing of the session. The fault
// counts calls, so the next save goes through and stores the profile.
TEST_F(DriverTest, FaultsOnSessionCallsLeaveTheDatabaseAlone) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/unsaved", &p), NVAPI_OK);
  SetEnvironment("GFXPICK_DRIVER_FAULTS", "NvAPI_DRS_SaveSettings=-1@1");
  EXPECT_EQ(Driver().SaveSettings(s), NVAPI_ERROR);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/unsaved'"), 0);
  EXPECT_EQ(Driver().SaveSettings(s), NVAPI_OK);  // the second call is not chosen
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/unsaved'"), 1);

  // A failed CreateSession must leave the output handle null rather than hand out a session.
  SetEnvironment("GFXPICK_DRIVER_FAULTS", "NvAPI_DRS_CreateSession=-1");
  NvDRSSessionHandle none = nullptr;
  EXPECT_EQ(Driver().CreateSession(&none), NVAPI_ERROR);
  EXPECT_EQ(none, nullptr);
}

// Files that are not a settings database of ours are refused at once, named,
// and left byte for byte as they were.
TEST_F(DriverTest, FilesThatAreNotASettingsDatabaseAreRefusedAndLeftAlone) {
  // A driver session opened on other.db creates the driver's tables there. A copy of that file is
  // the base for the cases that drop those tables.
  std::string other = dir_ + "/other.db";
  {
    // Another program's SQLite database.
    SetEnvironment("GFXPICK_DRIVER_DB", other.c_str());
    NvDRSSessionHandle s = OpenSession(false);
    ASSERT_NE(s, nullptr);
    CloseSession(s);
  }
  // foreign.db is copied once, so each SQL case starts from the same file.
  const std::string otherProgram = [&] {
    std::string path = dir_ + "/foreign.db";
    std::filesystem::copy_file(other, path);
    return path;
  }();
  // Either the raw `bytes` are written as the file, or, when `sql` is set, a copy of foreign.db
  // has the driver's four tables dropped and `sql` run on it.
  struct Case {
    const char* name;
    std::string bytes;  // empty: use `otherProgram` changed by `sql`
    const char* sql;
  } cases[] = {
      {"text", "this is not a database file, but it is long enough to look like a header....\n",
       nullptr},
      {"bare magic", std::string("SQLite format 3\0", 16), nullptr},
      {"another program's tables", "", "CREATE TABLE notes(x); PRAGMA user_version=0;"},
      {"a newer version", "", "PRAGMA user_version=99;"},
  };
  for (const Case& c : cases) {
    std::string path = dir_ + "/case.db";
    std::filesystem::remove(path);
    // Execute works on the fixture's db_ path, so db_ is pointed at the case file and then
    // restored for the fixture's later queries.
    if (c.sql) {
      std::filesystem::copy_file(otherProgram, path);
      std::string saved = db_;
      db_ = path;
      Execute(std::string("DROP TABLE setting; DROP TABLE application; DROP TABLE profile; "
                          "DROP TABLE store_state; ") +
              c.sql);
      db_ = saved;
    } else {
      std::ofstream(path, std::ios::binary) << c.bytes;
    }
    // These are the file's bytes before the attempt; the refusal must leave them unchanged.
    std::string before = ReadWholeFile(path);
    SetEnvironment("GFXPICK_DRIVER_DB", path.c_str());
    NvDRSSessionHandle s = nullptr;
    EXPECT_EQ(Driver().CreateSession(&s), NVAPI_NOT_A_SETTINGS_DATABASE) << c.name;
    EXPECT_EQ(s, nullptr) << c.name;
    char text[4096] = {};
    // GetLastFileError describes the refusal as the file's path followed by a fixed reason.
    ASSERT_EQ(Driver().GetLastFileError(text, sizeof text), NVAPI_OK);
    EXPECT_EQ(std::string(text), path + ": not a driver settings database") << c.name;
    EXPECT_EQ(ReadWholeFile(path), before) << c.name << ": the file was changed";
  }
  // A path that cannot be created fails with plain NVAPI_ERROR rather than the not-a-database
  // status.
  SetEnvironment("GFXPICK_DRIVER_DB", "/proc/forbidden/driver.db");
  NvDRSSessionHandle s = nullptr;
  EXPECT_EQ(Driver().CreateSession(&s), NVAPI_ERROR);
  // An 8-byte buffer takes the first 7 characters of the message plus a terminator. A null buffer
  // or a zero size is rejected.
  char small[8] = {};
  ASSERT_EQ(Driver().GetLastFileError(small, sizeof small), NVAPI_OK);
  EXPECT_EQ(std::string(small), "/proc/f") << "cut, and terminated";
  EXPECT_EQ(Driver().GetLastFileError(nullptr, 8), NVAPI_INVALID_ARGUMENT);
  EXPECT_EQ(Driver().GetLastFileError(small, 0), NVAPI_INVALID_ARGUMENT);
}

// A saved database is taken back to user_version 1 by dropping the revision column and the
// store_state table. The next session brings it to version 2 and keeps the stored profile.
// Conflicting saves are detected again: A saves and B is refused.
TEST_F(DriverTest, AnEarlierVersionOfTheDatabaseIsBroughtUpToDate) {
  NvDRSSessionHandle first = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(first, "/usr/bin/kept", &p), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(first), NVAPI_OK);
  CloseSession(first);
  Execute("ALTER TABLE profile DROP COLUMN revision; DROP TABLE store_state; "
          "PRAGMA user_version=1;");
  NvDRSSessionHandle a = OpenSession();
  NvDRSSessionHandle b = OpenSession();
  EXPECT_EQ(QueryInt("PRAGMA user_version"), 2);
  ASSERT_NE(FindProfile(a, "/usr/bin/kept"), nullptr);
  ASSERT_EQ(SetDword(a, FindProfile(a, "/usr/bin/kept"), kVsyncMode, 1), NVAPI_OK);
  ASSERT_EQ(SetDword(b, FindProfile(b, "/usr/bin/kept"), kVsyncMode, 2), NVAPI_OK);
  EXPECT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  EXPECT_EQ(Driver().SaveSettings(b), NVAPI_PROFILE_CHANGED_SINCE_LOAD);
}

}  // namespace
}  // namespace nvapi::testing
