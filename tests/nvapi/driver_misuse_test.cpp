// Statuses for misuse: calls before initialisation, wrong version words,
// missing pointers, unknown handles, end of enumeration, refused records.
#include <climits>
#include <cstring>
#include <filesystem>

#include "driver_fixture.h"
#include "tests/support/environment.h"

namespace nvapi::testing {
namespace {

// Each test starts with a loaded session and a user profile created in it but not saved.
class DriverMisuseTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    s_ = OpenSession();
    user_ = nullptr;
    // user_ is reset first, so a failed create leaves it null.
    ASSERT_EQ(CreateProfile(s_, "/usr/bin/user-app", &user_), NVAPI_OK);
  }
  NvDRSSessionHandle s_ = nullptr;
  NvDRSProfileHandle user_ = nullptr;
};

TEST_F(DriverMisuseTest, CallsBeforeInitializeAreRefusedUntilItSucceeds) {
  // A copy under another name is a second, uninitialised instance.
  std::filesystem::create_directories(dir_ + "/fresh");
  // The copy is given the driver library's file name while Load is given the Windows-style name in
  // the same folder; the test expects Load to find the copied file.
  std::filesystem::copy_file(ZN_BINARY_DIR "/lib/gfxpick/libnvapi64.so", dir_ + "/fresh/libnvapi.so");
  DriverClient fresh;
  ASSERT_TRUE(fresh.Load((dir_ + "/fresh/nvapi.dll").c_str()));
  NvDRSSessionHandle s = nullptr;
  NvDRSProfileHandle p = nullptr;
  // Before a successful Initialize every call is refused with this status, even when the session
  // handle is null.
  EXPECT_EQ(fresh.CreateSession(&s), NVAPI_API_NOT_INITIALIZED);
  EXPECT_EQ(fresh.LoadSettings(s), NVAPI_API_NOT_INITIALIZED);
  EXPECT_EQ(fresh.EnumProfiles(s, 0, &p), NVAPI_API_NOT_INITIALIZED);
  EXPECT_EQ(fresh.SaveSettings(s), NVAPI_API_NOT_INITIALIZED);
  char text[kShortStringMax] = {};
  // The error-message call works before initialisation.
  EXPECT_EQ(fresh.GetErrorMessage(NVAPI_API_NOT_INITIALIZED, text), NVAPI_OK);
  EXPECT_STREQ(text, "NVAPI_API_NOT_INITIALIZED");

  // A failed Initialize leaves the instance uninitialised; once the fault is removed, a second
  // Initialize succeeds.
  SetEnvironment("GFXPICK_DRIVER_FAULTS", "NvAPI_Initialize=-6");  // no NVIDIA processor
  EXPECT_EQ(fresh.Initialize(), NVAPI_NVIDIA_DEVICE_NOT_FOUND);
  EXPECT_EQ(fresh.CreateSession(&s), NVAPI_API_NOT_INITIALIZED);
  UnsetEnvironment("GFXPICK_DRIVER_FAULTS");
  EXPECT_EQ(fresh.Initialize(), NVAPI_OK);
  ASSERT_EQ(fresh.CreateSession(&s), NVAPI_OK);
  // Destroyed here because this session belongs to the separate client, not to the fixture's
  // tracked list.
  EXPECT_EQ(fresh.DestroySession(s), NVAPI_OK);
}

TEST_F(DriverMisuseTest, AnIncompleteLibraryIsRefusedOnEveryLoad) {
  // Another of the project's libraries under the driver's name: it loads but
  // has no query export. A second Load must not report success.
  std::filesystem::create_directories(dir_ + "/incomplete");
  std::filesystem::copy_file(ZN_BINARY_DIR "/lib/gfxpick/libQsSettings.so",
                             dir_ + "/incomplete/libnvapi.so");
  DriverClient client;
  // The second attempt must fail the same way and again leave all three pointers null.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_FALSE(client.Load((dir_ + "/incomplete/nvapi.dll").c_str()));
    EXPECT_EQ(client.library, nullptr);
    EXPECT_EQ(client.query, nullptr);
    EXPECT_EQ(client.Initialize, nullptr);
  }
}

TEST_F(DriverMisuseTest, WrongVersionWordsAreIncompatible) {
  // Zero, the right size with version 2, a wrong size, the other two record types' version words,
  // and all ones.
  const NvU32 badVersions[] = {0,
                               MakeVersion(sizeof(NVDRS_PROFILE_V1), 2),
                               NVDRS_PROFILE_VER1 + 4,
                               NVDRS_APPLICATION_VER_V1,
                               NVDRS_SETTING_VER1,
                               0xFFFFFFFF};
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  auto app = std::make_unique<NVDRS_APPLICATION_V1>();
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  for (NvU32 v : badVersions) {
    SCOPED_TRACE(v);
    *info = {};
    CopyName(info->profileName, "/new/profile");
    *app = {};
    CopyName(app->appName, "/new/app");
    *setting = {};
    setting->settingId = kVsyncMode;
    NvU32 count = 1;
    NvDRSProfileHandle p = nullptr;
    // Each record type skips only the one value that is its own valid version.
    if (v != NVDRS_PROFILE_VER1) {
      info->version = v;
      EXPECT_EQ(Driver().GetProfileInfo(s_, user_, info.get()), NVAPI_INCOMPATIBLE_STRUCT_VERSION);
      info->version = v;
      EXPECT_EQ(Driver().CreateProfile(s_, info.get(), &p), NVAPI_INCOMPATIBLE_STRUCT_VERSION);
    }
    if (v != NVDRS_APPLICATION_VER_V1) {
      app->version = v;
      EXPECT_EQ(Driver().CreateApplication(s_, user_, app.get()),
                NVAPI_INCOMPATIBLE_STRUCT_VERSION);
      // count is reset before each enumeration because the previous call may have changed it.
      count = 1;
      EXPECT_EQ(Driver().EnumApplications(s_, user_, 0, &count, app.get()),
                NVAPI_INCOMPATIBLE_STRUCT_VERSION);
    }
    if (v != NVDRS_SETTING_VER1) {
      setting->version = v;
      EXPECT_EQ(Driver().SetSetting(s_, user_, setting.get()), NVAPI_INCOMPATIBLE_STRUCT_VERSION);
      count = 1;
      EXPECT_EQ(Driver().EnumSettings(s_, user_, 0, &count, setting.get()),
                NVAPI_INCOMPATIBLE_STRUCT_VERSION);
    }
  }
  // Four starting profiles plus user_ make five; a refused CreateProfile that still added a
  // profile would raise the count.
  EXPECT_EQ(ProfileNames(s_).size(), 5u) << "a refused record must not create anything";
}

TEST_F(DriverMisuseTest, MissingPointersAreInvalidArguments) {
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  *info = {};
  info->version = NVDRS_PROFILE_VER1;
  CopyName(info->profileName, "/x");
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  *setting = {};
  setting->version = NVDRS_SETTING_VER1;
  NvU32 count = 1;
  NvDRSProfileHandle p = nullptr;
  // The braced list evaluates every call in the order written before any check runs; each status
  // is then reported under its name.
  const struct {
    const char* what;
    NvAPI_Status status;
  } cases[] = {
      {"CreateSession", Driver().CreateSession(nullptr)},
      {"EnumProfiles", Driver().EnumProfiles(s_, 0, nullptr)},
      {"GetProfileInfo", Driver().GetProfileInfo(s_, user_, nullptr)},
      {"CreateProfile info", Driver().CreateProfile(s_, nullptr, &p)},
      {"CreateProfile out", Driver().CreateProfile(s_, info.get(), nullptr)},
      {"CreateApplication", Driver().CreateApplication(s_, user_, nullptr)},
      {"EnumSettings count", Driver().EnumSettings(s_, user_, 0, nullptr, setting.get())},
      {"EnumSettings array", Driver().EnumSettings(s_, user_, 0, &count, nullptr)},
      {"EnumApplications", Driver().EnumApplications(s_, user_, 0, &count, nullptr)},
      {"SetSetting", Driver().SetSetting(s_, user_, nullptr)},
      {"GetErrorMessage", Driver().GetErrorMessage(NVAPI_ERROR, nullptr)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status, NVAPI_INVALID_ARGUMENT) << c.what;
}

TEST_F(DriverMisuseTest, UnknownSessionHandlesAreInvalid) {
  NvDRSSessionHandle destroyed = OpenSession();
  CloseSession(destroyed);
  NvDRSSessionHandle other = OpenSession();
  NvDRSProfileHandle otherProfile = FindProfile(other, "Base Profile");
  // Null, a destroyed session, a value never issued, and a profile handle from another session
  // passed as a session.
  const NvDRSSessionHandle unknown[] = {nullptr, destroyed,
                                        reinterpret_cast<NvDRSSessionHandle>(0x1234),
                                        reinterpret_cast<NvDRSSessionHandle>(otherProfile)};
  auto info = Info(s_, user_);
  ASSERT_TRUE(info);
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  *setting = {};
  setting->version = NVDRS_SETTING_VER1;
  for (NvDRSSessionHandle h : unknown) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(h));
    NvDRSProfileHandle p = nullptr;
    NvU32 count = 1;
    EXPECT_EQ(Driver().LoadSettings(h), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().SaveSettings(h), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().EnumProfiles(h, 0, &p), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().GetProfileInfo(h, user_, info.get()), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().CreateProfile(h, info.get(), &p), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().DeleteProfile(h, user_), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().EnumSettings(h, user_, 0, &count, setting.get()), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().SetSetting(h, user_, setting.get()), NVAPI_INVALID_HANDLE);
    EXPECT_EQ(Driver().DeleteProfileSetting(h, user_, kVsyncMode), NVAPI_INVALID_HANDLE);
    // DestroySession is checked last so the other calls face the same handle.
    EXPECT_EQ(Driver().DestroySession(h), NVAPI_INVALID_HANDLE);
  }
}

TEST_F(DriverMisuseTest, UnknownProfileHandlesAreNotFound) {
  NvDRSSessionHandle other = OpenSession();
  NvDRSProfileHandle deleted = nullptr;
  ASSERT_EQ(CreateProfile(s_, "/usr/bin/short-lived", &deleted), NVAPI_OK);
  ASSERT_EQ(Driver().DeleteProfile(s_, deleted), NVAPI_OK);
  // Null, a profile deleted in this session, a profile from another session, a session handle
  // passed as a profile, and a value never issued.
  const NvDRSProfileHandle unknown[] = {nullptr, deleted, FindProfile(other, "Some Game"),
                                        reinterpret_cast<NvDRSProfileHandle>(s_),
                                        reinterpret_cast<NvDRSProfileHandle>(0x10)};
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  for (NvDRSProfileHandle p : unknown) {
    SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(p));
    *info = {};
    info->version = NVDRS_PROFILE_VER1;
    *setting = {};
    setting->version = NVDRS_SETTING_VER1;
    NvU32 count = 1;
    EXPECT_EQ(Driver().GetProfileInfo(s_, p, info.get()), NVAPI_PROFILE_NOT_FOUND);
    EXPECT_EQ(Driver().DeleteProfile(s_, p), NVAPI_PROFILE_NOT_FOUND);
    EXPECT_EQ(CreateApplication(s_, p, "/x"), NVAPI_PROFILE_NOT_FOUND);
    EXPECT_EQ(Driver().EnumSettings(s_, p, 0, &count, setting.get()), NVAPI_PROFILE_NOT_FOUND);
    EXPECT_EQ(SetDword(s_, p, kVsyncMode, 1), NVAPI_PROFILE_NOT_FOUND);
    EXPECT_EQ(Driver().DeleteProfileSetting(s_, p, kVsyncMode), NVAPI_PROFILE_NOT_FOUND);
  }
}

TEST_F(DriverMisuseTest, EnumerationsEnd) {
  NvDRSProfileHandle p = nullptr;
  std::size_t n = ProfileNames(s_).size();
  // An index equal to the profile count is one past the end; the largest index must end too, not
  // wrap.
  EXPECT_EQ(Driver().EnumProfiles(s_, static_cast<NvU32>(n), &p), NVAPI_END_ENUMERATION);
  EXPECT_EQ(Driver().EnumProfiles(s_, 0xFFFFFFFF, &p), NVAPI_END_ENUMERATION);
  // A session that never loaded holds nothing yet.
  EXPECT_EQ(Driver().EnumProfiles(OpenSession(false), 0, &p), NVAPI_END_ENUMERATION);

  auto info = Info(s_, user_);
  ASSERT_TRUE(info);
  // Two records with only the first one's version set, as in Settings.
  std::vector<NVDRS_SETTING_V1> all(2);
  all[0].version = NVDRS_SETTING_VER1;
  NvU32 count = 2;
  // Starting at numOfSettings means starting past the last setting, so the driver must also report
  // a count of zero.
  EXPECT_EQ(Driver().EnumSettings(s_, user_, info->numOfSettings, &count, all.data()),
            NVAPI_END_ENUMERATION);
  EXPECT_EQ(count, 0u);
  std::vector<NVDRS_APPLICATION_V1> apps(1);
  apps[0].version = NVDRS_APPLICATION_VER_V1;
  count = 1;
  // user_ has no applications yet, so even index 0 ends the enumeration.
  EXPECT_EQ(Driver().EnumApplications(s_, user_, 0, &count, apps.data()), NVAPI_END_ENUMERATION);
}

TEST_F(DriverMisuseTest, MalformedRecordsAreRefused) {
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  NvDRSProfileHandle p = nullptr;
  const struct {
    const char* what;
    void (*fill)(NVDRS_PROFILE_V1&);
    NvAPI_Status status;
  } profiles[] = {
      {"unterminated name",
       [](NVDRS_PROFILE_V1& r) {
         // Fills every code unit, including the last, so no terminator remains.
         std::fill(std::begin(r.profileName), std::end(r.profileName), u'A');
       },
       NVAPI_INVALID_ARGUMENT},
      {"empty name", [](NVDRS_PROFILE_V1&) {}, NVAPI_INVALID_ARGUMENT},
      {"lone surrogate", [](NVDRS_PROFILE_V1& r) { r.profileName[0] = 0xD800; },
       NVAPI_INVALID_ARGUMENT},
      {"name in use, other case", [](NVDRS_PROFILE_V1& r) { CopyName(r.profileName, "some GAME"); },
       NVAPI_PROFILE_NAME_IN_USE},
      {"longest name",
       [](NVDRS_PROFILE_V1& r) {
         // Leaves the last unit zero, giving the longest name that still ends in a terminator.
         std::fill(std::begin(r.profileName), std::end(r.profileName) - 1, u'B');
       },
       NVAPI_OK},
  };
  for (const auto& c : profiles) {
    *info = {};
    info->version = NVDRS_PROFILE_VER1;
    // Each case starts from a zeroed record with the right version, so only what the lambda fills
    // differs.
    c.fill(*info);
    EXPECT_EQ(Driver().CreateProfile(s_, info.get(), &p), c.status) << c.what;
  }

  auto app = std::make_unique<NVDRS_APPLICATION_V1>();
  const struct {
    const char* what;
    void (*fill)(NVDRS_APPLICATION_V1&);
    NvAPI_Status status;
  } apps[] = {
      {"unterminated app name",
       [](NVDRS_APPLICATION_V1& r) { std::fill(std::begin(r.appName), std::end(r.appName), u'a'); },
       NVAPI_INVALID_ARGUMENT},
      {"unterminated friendly name",
       [](NVDRS_APPLICATION_V1& r) {
         // A valid appName, so the unterminated friendly name is the only fault.
         CopyName(r.appName, "/a");
         std::fill(std::begin(r.userFriendlyName), std::end(r.userFriendlyName), u'a');
       },
       NVAPI_INVALID_ARGUMENT},
      {"unterminated launcher",
       [](NVDRS_APPLICATION_V1& r) {
         // A valid appName, so the unterminated launcher is the only fault.
         CopyName(r.appName, "/a");
         std::fill(std::begin(r.launcher), std::end(r.launcher), u'a');
       },
       NVAPI_INVALID_ARGUMENT},
      {"empty app name", [](NVDRS_APPLICATION_V1&) {}, NVAPI_INVALID_ARGUMENT},
      {"predefined profile's executable, other case",
       [](NVDRS_APPLICATION_V1& r) { CopyName(r.appName, "/OPT/some game/game.exe"); },
       NVAPI_EXECUTABLE_ALREADY_IN_USE},
      {"fine", [](NVDRS_APPLICATION_V1& r) { CopyName(r.appName, "/usr/bin/user-app"); }, NVAPI_OK},
      {"twice", [](NVDRS_APPLICATION_V1& r) { CopyName(r.appName, "/usr/bin/USER-app"); },
       NVAPI_EXECUTABLE_ALREADY_IN_USE},
  };
  for (const auto& c : apps) {
    *app = {};
    app->version = NVDRS_APPLICATION_VER_V1;
    c.fill(*app);
    // Order matters: "fine" binds /usr/bin/user-app to user_ so that "twice", in another case, is
    // refused.
    EXPECT_EQ(Driver().CreateApplication(s_, user_, app.get()), c.status) << c.what;
  }

  auto setting = std::make_unique<NVDRS_SETTING_V1>();
  const struct {
    const char* what;
    void (*fill)(NVDRS_SETTING_V1&);
    NvAPI_Status status;
  } settings[] = {
      {"unknown type", [](NVDRS_SETTING_V1& r) { r.settingType = 4; }, NVAPI_INVALID_ARGUMENT},
      {"binary too long",
       [](NVDRS_SETTING_V1& r) {
         r.settingType = NVDRS_BINARY_TYPE;
         // One byte over the maximum, which is refused; "longest binary" below uses exactly the
         // maximum, which is accepted.
         r.currentValue.binaryValue.valueLength = kBinaryDataMax + 1;
       },
       NVAPI_INVALID_ARGUMENT},
      {"unterminated text",
       [](NVDRS_SETTING_V1& r) {
         r.settingType = NVDRS_WSTRING_TYPE;
         std::fill(std::begin(r.currentValue.wszValue), std::end(r.currentValue.wszValue), u'x');
       },
       NVAPI_INVALID_ARGUMENT},
      {"known dword setting as binary",
       [](NVDRS_SETTING_V1& r) {
         // kRenderingMode is a known dword setting, so storing it as binary is a type mismatch.
         r.settingId = kRenderingMode;
         r.settingType = NVDRS_BINARY_TYPE;
       },
       NVAPI_SETTING_TYPE_MISMATCH},
      {"longest binary",
       [](NVDRS_SETTING_V1& r) {
         r.settingType = NVDRS_BINARY_TYPE;
         r.currentValue.binaryValue.valueLength = kBinaryDataMax;
       },
       NVAPI_OK},
      {"held binary set as dword", [](NVDRS_SETTING_V1&) {}, NVAPI_SETTING_TYPE_MISMATCH},
  };
  for (const auto& c : settings) {
    *setting = {};
    setting->version = NVDRS_SETTING_VER1;
    // Every case targets the same id; order matters, because "longest binary" stores it as binary
    // and the last case, left at type zero, then clashes with that.
    setting->settingId = 0x00E1E1E1;
    c.fill(*setting);
    EXPECT_EQ(Driver().SetSetting(s_, user_, setting.get()), c.status) << c.what;
  }

  EXPECT_EQ(Driver().DeleteProfileSetting(s_, user_, kVsyncMode), NVAPI_SETTING_NOT_FOUND)
      << "an inherited setting is not the profile's own";
  // The base profile is refused with its own status, not deleted.
  EXPECT_EQ(Driver().DeleteProfile(s_, FindProfile(s_, "Base Profile")),
            NVAPI_PROFILE_NOT_REMOVABLE);
}

TEST_F(DriverMisuseTest, ErrorMessagesAreShortTerminatedAscii) {
  // Known codes, unknown negative and positive ones, and both ends of int.
  const NvAPI_Status statuses[] = {0,   -1, -2,   -3,    -4,      -5,     -6,   -7,
                                   -8,  -9, -101, -102,  -103,    -104,   -105, -106,
                                   -10, 1,  -160, 12345, INT_MIN, INT_MAX};
  for (NvAPI_Status st : statuses) {
    char text[kShortStringMax + 8];
    // A 0x7F sentinel shows any write beyond kShortStringMax bytes; a zero must appear within
    // those bytes and the byte at index kShortStringMax must be untouched.
    std::memset(text, 0x7F, sizeof text);
    ASSERT_EQ(Driver().GetErrorMessage(st, text), NVAPI_OK);
    const void* end = std::memchr(text, 0, kShortStringMax);
    ASSERT_NE(end, nullptr) << st;
    std::string s(text);
    EXPECT_FALSE(s.empty()) << st;
    for (char c : s) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << st;
    EXPECT_EQ(static_cast<unsigned char>(text[kShortStringMax]), 0x7F) << "wrote past 64 bytes";
  }
  char a[kShortStringMax], b[kShortStringMax];
  // Two different codes must give different text.
  Driver().GetErrorMessage(NVAPI_END_ENUMERATION, a);
  Driver().GetErrorMessage(NVAPI_INVALID_HANDLE, b);
  EXPECT_STREQ(a, "NVAPI_END_ENUMERATION");
  EXPECT_STRNE(a, b);
}

}  // namespace
}  // namespace nvapi::testing
