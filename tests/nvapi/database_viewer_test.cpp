// drs-inspect, run as a real process against a temporary database.
#include <algorithm>

#include "driver_fixture.h"
#include "json_check.h"
#include "tests/support/environment.h"

namespace nvapi::testing {
namespace {

// The inspector runs as a separate program, so it reads only what the driver has saved to the
// database file, never a test's unsaved session.
const std::string kInspect = ZN_BINARY_DIR "/bin/drs-inspect";

class DrsInspectTest : public DriverTest {
 protected:
  // Whole-string membership over the strings ParseJson extracted, so a check passes only when one
  // JSON string equals s exactly, not when s merely appears inside a longer one.
  bool Holds(const std::vector<std::string>& strings, const std::string& s) {
    return std::find(strings.begin(), strings.end(), s) != strings.end();
  }
};

// Plain output must be exactly the four starting profile names, one per line in this order; the
// JSON form is only checked for one of them.
TEST_F(DrsInspectTest, ListsOneProfilePerLine) {
  ProcessResult r = Run({kInspect, "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Base Profile\nSome Game\nOffice Viewer\nVideo Player\n");

  r = Run({kInspect, "--json", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> strings;
  EXPECT_TRUE(ParseJson(r.out, &strings)) << r.out;
  EXPECT_TRUE(Holds(strings, "Video Player"));
}

TEST_F(DrsInspectTest, ShowsAProfileFoundByNameOrApplication) {
  // One lookup by profile name and one by application path, each in a different letter case than
  // stored; both must find the same profile.
  for (const char* name : {"some game", "/OPT/Some Game/GAME.exe"}) {
    ProcessResult r = Run({kInspect, "show", name});
    ASSERT_EQ(r.status, 0) << name << r.err;
    EXPECT_NE(r.out.find("Profile: Some Game\n"), std::string::npos) << r.out;
    // The application is printed as stored, in lower case, even when it was looked up in upper
    // case.
    EXPECT_NE(r.out.find("  /opt/Some Game/game.exe"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0x10F9DC81 SHIM_RENDERING_MODE_ID"), std::string::npos) << r.out;
    // Own and inherited settings, each with its location.
    EXPECT_NE(r.out.find("dword   0x00000001 profile\n"), std::string::npos) << r.out;
    // An inherited setting is printed with "base" as its location, where the profile's own setting
    // shows "profile".
    EXPECT_NE(r.out.find("OGL_TRIPLE_BUFFER_ID       dword   0x00000000 base\n"), std::string::npos)
        << r.out;
  }
}

TEST_F(DrsInspectTest, JsonEscapesNamesAndValues) {
  // Backslashes, double quotes and a tab all need escaping, so ParseJson can return this exact
  // string only if the JSON output escapes each of them.
  const std::string odd = "C:\\Games\\\"Quoted\"\tTab\\game.exe";
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, odd, &p), NVAPI_OK);
  ASSERT_EQ(CreateApplication(s, p, odd), NVAPI_OK);
  // The record is heap-allocated and zeroed before each setting, so nothing from the string
  // setting carries over into the binary one.
  auto rec = std::make_unique<NVDRS_SETTING_V1>();
  *rec = {};
  rec->version = NVDRS_SETTING_VER1;
  rec->settingId = 0x00E00010;
  rec->settingType = NVDRS_WSTRING_TYPE;
  std::u16string text = u"line\nbreak \"and\" \\";
  // No terminator is copied; the zeroing of *rec just above supplies it.
  std::copy(text.begin(), text.end(), rec->currentValue.wszValue);
  ASSERT_EQ(Driver().SetSetting(s, p, rec.get()), NVAPI_OK);
  *rec = {};
  rec->version = NVDRS_SETTING_VER1;
  rec->settingId = 0x00E00011;
  rec->settingType = NVDRS_BINARY_TYPE;
  // A two-byte value of 0xAB, 0x01, expected back in the JSON as the lower-case hex text "ab01".
  rec->currentValue.binaryValue.valueLength = 2;
  rec->currentValue.binaryValue.valueData[0] = 0xAB;
  rec->currentValue.binaryValue.valueData[1] = 0x01;
  ASSERT_EQ(Driver().SetSetting(s, p, rec.get()), NVAPI_OK);
  // Without saving, the inspector process would not see the new profile, application or settings.
  ASSERT_EQ(Driver().SaveSettings(s), NVAPI_OK);

  ProcessResult r = Run({kInspect, "--json", "show", odd});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> strings;
  ASSERT_TRUE(ParseJson(r.out, &strings)) << r.out;
  EXPECT_TRUE(Holds(strings, odd));
  EXPECT_TRUE(Holds(strings, "line\nbreak \"and\" \\"));
  EXPECT_TRUE(Holds(strings, "ab01"));
  EXPECT_TRUE(Holds(strings, "SHIM_RENDERING_MODE_ID"));
  EXPECT_TRUE(Holds(strings, "base"));

  r = Run({kInspect, "--json", "list"});
  strings.clear();
  ASSERT_TRUE(ParseJson(r.out, &strings)) << r.out;
  EXPECT_TRUE(Holds(strings, odd));
}

// Failures split by exit status: 1 when a name is unknown or the driver fails, with nothing on
// standard output, and 2 with usage text for a malformed command line.
TEST_F(DrsInspectTest, UnknownNamesAndBadUsageFail) {
  ProcessResult r = Run({kInspect, "show", "/no/such/thing"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no profile or application named \"/no/such/thing\""), std::string::npos)
      << r.err;
  for (std::vector<std::string> args : {std::vector<std::string>{kInspect},
                                        {kInspect, "show"},
                                        {kInspect, "frobnicate"},
                                        {kInspect, "add-profiles", "x"}}) {
    r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
  }
  // The fault makes NvAPI_Initialize return -6 inside the child, which the inspector reports by
  // its status name; the variable is removed right after the run.
  SetEnvironment("GFXPICK_DRIVER_FAULTS", "NvAPI_Initialize=-6");
  r = Run({kInspect, "list"});
  UnsetEnvironment("GFXPICK_DRIVER_FAULTS");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("NVAPI_NVIDIA_DEVICE_NOT_FOUND"), std::string::npos) << r.err;
}

TEST_F(DrsInspectTest, AddsProfilesForLargeDatabases) {
  ProcessResult r = Run({kInspect, "add-profiles", "50", "/bench/tool-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "added 50 profiles\n");
  // The prefix is already used by the first 50, so the next five take free numbers instead of
  // failing.
  r = Run({kInspect, "add-profiles", "5", "/bench/tool-"});  // names taken: next free ones
  EXPECT_EQ(r.out, "added 5 profiles\n");
  // Four starting profiles plus 50 and 5 added; a name reused from the first run would leave
  // tool-54.exe missing or counted twice.
  EXPECT_EQ(QueryInt("SELECT count(*) FROM profile"), 4 + 55);
  EXPECT_EQ(QueryInt("SELECT count(*) FROM application WHERE name = '/bench/tool-54.exe'"), 1);
}

}  // namespace
}  // namespace nvapi::testing
