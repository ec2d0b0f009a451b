// Sessions: snapshots, changes kept until saved, merging saves, and
// injected faults.
#include "driver_fixture.h"

namespace nvapi::testing {
namespace {

using DriverSessionsTest = DriverTest;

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
  ASSERT_EQ(Driver().SaveSettings(writer), NVAPI_OK);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/isolated'"), 1);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM application WHERE name = '/usr/bin/isolated'"), 1);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = 'Video Player'"), 0);

  // The earlier session keeps its snapshot, even for details it reads only now.
  EXPECT_EQ(FindProfile(before, "/usr/bin/isolated"), nullptr);
  ASSERT_NE(FindProfile(before, "Video Player"), nullptr);
  EXPECT_EQ(Settings(before, FindProfile(before, "Video Player")).size(), 8u);

  NvDRSSessionHandle after = OpenSession();
  NvDRSProfileHandle q = FindProfile(after, "/usr/bin/isolated");
  ASSERT_NE(q, nullptr);
  auto own = Settings(after, q);
  ASSERT_NE(FindSetting(own, kRenderingMode), nullptr);
  EXPECT_EQ(FindSetting(own, kRenderingMode)->currentValue.u32Value, 0u);
  EXPECT_EQ(FindProfile(after, "Video Player"), nullptr);

  // Reloading drops unsaved changes.
  ASSERT_EQ(SetDword(after, q, kRenderingMode, 1), NVAPI_OK);
  ASSERT_EQ(Driver().LoadSettings(after), NVAPI_OK);
  q = FindProfile(after, "/usr/bin/isolated");
  EXPECT_EQ(FindSetting(Settings(after, q), kRenderingMode)->currentValue.u32Value, 0u);
}

TEST_F(DriverSessionsTest, SavesOfTwoSessionsMerge) {
  NvDRSSessionHandle a = OpenSession();
  NvDRSSessionHandle b = OpenSession();
  NvDRSProfileHandle pa = nullptr, pb = nullptr, sameA = nullptr, sameB = nullptr;
  ASSERT_EQ(CreateProfile(a, "/usr/bin/first", &pa), NVAPI_OK);
  ASSERT_EQ(CreateApplication(a, pa, "/usr/bin/first"), NVAPI_OK);
  ASSERT_EQ(CreateProfile(b, "/usr/bin/second", &pb), NVAPI_OK);
  ASSERT_EQ(CreateApplication(b, pb, "/usr/bin/second"), NVAPI_OK);
  // Both configure the same executable: one profile, the last value wins.
  ASSERT_EQ(CreateProfile(a, "/usr/bin/shared", &sameA), NVAPI_OK);
  ASSERT_EQ(CreateApplication(a, sameA, "/usr/bin/shared"), NVAPI_OK);
  ASSERT_EQ(SetDword(a, sameA, kVsyncMode, 1), NVAPI_OK);
  ASSERT_EQ(CreateProfile(b, "/USR/BIN/SHARED", &sameB), NVAPI_OK);
  ASSERT_EQ(CreateApplication(b, sameB, "/usr/bin/shared"), NVAPI_OK);
  ASSERT_EQ(SetDword(b, sameB, kVsyncMode, 2), NVAPI_OK);
  // A changes a predefined profile that B deletes afterwards.
  ASSERT_EQ(SetDword(a, FindProfile(a, "Office Viewer"), kVsyncMode, 3), NVAPI_OK);
  ASSERT_EQ(Driver().DeleteProfile(b, FindProfile(b, "Office Viewer")), NVAPI_OK);

  ASSERT_EQ(Driver().SaveSettings(a), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(b), NVAPI_OK);

  NvDRSSessionHandle c = OpenSession();
  EXPECT_NE(FindProfile(c, "/usr/bin/first"), nullptr);
  EXPECT_NE(FindProfile(c, "/usr/bin/second"), nullptr);
  EXPECT_EQ(FindProfile(c, "Office Viewer"), nullptr);
  NvDRSProfileHandle shared = FindProfile(c, "/usr/bin/shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(Info(c, shared)->numOfApps, 1u);
  EXPECT_EQ(FindSetting(Settings(c, shared), kVsyncMode)->currentValue.u32Value, 2u);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name_key = '/usr/bin/shared'"), 1);
}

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

struct FaultCase {
  const char* name;
  const char* faults;
  std::vector<NvAPI_Status> setSettingResults;  // of consecutive SetSetting calls
  NvAPI_Status createApplication;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << '"' << c.faults << '"'; }

class DriverFaultsTest : public DriverTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DriverFaultsTest, ChosenCallsFailWithoutActing) {
  const FaultCase& c = GetParam();
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/faulty", &p), NVAPI_OK);
  ::setenv("GFXPICK_DRIVER_FAULTS", c.faults, 1);
  for (std::size_t i = 0; i < c.setSettingResults.size(); ++i) {
    NvAPI_Status st = SetDword(s, p, 0x00E00000 + static_cast<NvU32>(i), 1);
    EXPECT_EQ(st, c.setSettingResults[i]) << "call " << i + 1;
    bool held = FindSetting(Settings(s, p), 0x00E00000 + static_cast<NvU32>(i)) != nullptr;
    EXPECT_EQ(held, st == NVAPI_OK) << "call " << i + 1;
  }
  EXPECT_EQ(CreateApplication(s, p, "/usr/bin/faulty"), c.createApplication);
  EXPECT_EQ(Info(s, p)->numOfApps, c.createApplication == NVAPI_OK ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DriverFaultsTest,
    ::testing::Values(
        FaultCase{"None", "", {0, 0, 0}, NVAPI_OK},
        FaultCase{"SecondCall", "NvAPI_DRS_SetSetting=-1@2", {0, -1, 0, 0}, NVAPI_OK},
        FaultCase{"FirstAndThird", "NvAPI_DRS_SetSetting=-1@1,NvAPI_DRS_SetSetting=-5@3",
                  {-1, 0, -5, 0}, NVAPI_OK},
        FaultCase{"EveryCall", "NvAPI_DRS_CreateApplication=-1", {0}, NVAPI_ERROR},
        FaultCase{"AnyStatus", "NvAPI_DRS_SetSetting=-8", {-8, -8}, NVAPI_OK},
        // Malformed entries are skipped one by one; the good one still applies.
        FaultCase{"Malformed", "garbage,=1,NvAPI_DRS_SetSetting=x,NvAPI_DRS_SetSetting=-1@0,"
                  "NvAPI_DRS_SetSetting=-1@,NvAPI_DRS_SetSetting=99999999999,"
                  " NvAPI_DRS_CreateApplication = -3 ,",
                  {0, 0}, NVAPI_NO_IMPLEMENTATION}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(DriverTest, FaultsOnSessionCallsLeaveTheDatabaseAlone) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/unsaved", &p), NVAPI_OK);
  ::setenv("GFXPICK_DRIVER_FAULTS", "NvAPI_DRS_SaveSettings=-1@1", 1);
  EXPECT_EQ(Driver().SaveSettings(s), NVAPI_ERROR);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/unsaved'"), 0);
  EXPECT_EQ(Driver().SaveSettings(s), NVAPI_OK);  // the second call is not chosen
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile WHERE name = '/usr/bin/unsaved'"), 1);

  ::setenv("GFXPICK_DRIVER_FAULTS", "NvAPI_DRS_CreateSession=-1", 1);
  NvDRSSessionHandle none = nullptr;
  EXPECT_EQ(Driver().CreateSession(&none), NVAPI_ERROR);
  EXPECT_EQ(none, nullptr);
}

TEST_F(DriverTest, UnusableDatabaseFailsSessionCreation) {
  ::setenv("GFXPICK_DRIVER_DB", (dir_ + "/not-a-db").c_str(), 1);
  FILE* f = std::fopen((dir_ + "/not-a-db").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not a database file, but it is long enough to look like a header....\n", f);
  std::fclose(f);
  NvDRSSessionHandle s = nullptr;
  EXPECT_EQ(Driver().CreateSession(&s), NVAPI_ERROR);
  ::setenv("GFXPICK_DRIVER_DB", "/proc/forbidden/driver.db", 1);
  EXPECT_EQ(Driver().CreateSession(&s), NVAPI_ERROR);
}

}  // namespace
}  // namespace nvapi::testing
