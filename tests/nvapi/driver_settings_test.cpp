// The seeded database, inheritance from the base profile, enumeration
// windows, predefined values and the value types.
#include <cstring>

#include "driver_fixture.h"

namespace nvapi::testing {
namespace {

using DriverSettingsTest = DriverTest;

// A first session on an empty directory seeds four profiles in this order. Base Profile holds
// rendering mode 1 as its own predefined value. Profile lookup ignores case, as the lower-case
// "base profile" shows.
TEST_F(DriverSettingsTest, FirstUseCreatesFoldersAndSeed) {
  NvDRSSessionHandle s = OpenSession();
  EXPECT_EQ(ProfileNames(s),
            (std::vector<std::string>{"Base Profile", "Some Game", "Office Viewer", "Video Player"}));
  auto base = Info(s, FindProfile(s, "Base Profile"));
  ASSERT_TRUE(base);
  EXPECT_EQ(base->isPredefined, 1u);
  EXPECT_EQ(base->numOfApps, 0u);
  auto baseSettings = Settings(s, FindProfile(s, "base profile"));
  const NVDRS_SETTING_V1* mode = FindSetting(baseSettings, kRenderingMode);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->currentValue.u32Value, 1u);
  EXPECT_EQ(mode->settingLocation, NVDRS_CURRENT_PROFILE_LOCATION);
  EXPECT_EQ(Utf8(mode->settingName), "SHIM_RENDERING_MODE_ID");
  EXPECT_EQ(mode->isPredefinedValid, 1u);
  EXPECT_EQ(mode->isCurrentPredefined, 1u);

  // The game's profile is named after the game, its application after the path.
  NvDRSProfileHandle game = FindProfile(s, "Some Game");
  auto gameInfo = Info(s, game);
  ASSERT_TRUE(gameInfo);
  EXPECT_EQ(gameInfo->isPredefined, 1u);
  ASSERT_EQ(gameInfo->numOfApps, 1u);
  // EnumApplications fills the one record asked for, and the caller sets the record's version
  // first.
  NVDRS_APPLICATION_V1 app{};
  app.version = NVDRS_APPLICATION_VER_V1;
  NvU32 count = 1;
  ASSERT_EQ(Driver().EnumApplications(s, game, 0, &count, &app), NVAPI_OK);
  EXPECT_EQ(Utf8(app.appName), "/opt/Some Game/game.exe");
  EXPECT_EQ(app.isPredefined, 1u);
  // The application path does not name a profile, so looking it up by profile name finds nothing.
  EXPECT_EQ(FindProfile(s, "/opt/Some Game/game.exe"), nullptr);
  // The stored database runs in write-ahead-log mode.
  EXPECT_EQ(QueryText("PRAGMA journal_mode"), "wal");
}

// A new profile with no settings of its own reports every base setting, each marked as coming from
// the base profile.
TEST_F(DriverSettingsTest, OwnSettingsComeFirstThenInheritedOnes) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/app", &p), NVAPI_OK);
  auto base = Settings(s, FindProfile(s, "Base Profile"));
  auto fresh = Settings(s, p);
  ASSERT_EQ(fresh.size(), base.size()) << "a new profile inherits every base setting";
  for (const auto& rec : fresh) EXPECT_EQ(rec.settingLocation, NVDRS_BASE_PROFILE_LOCATION);
  ASSERT_NE(FindSetting(fresh, kRenderingMode), nullptr);
  EXPECT_EQ(FindSetting(fresh, kRenderingMode)->currentValue.u32Value, 1u);

  ASSERT_EQ(SetDword(s, p, kRenderingMode, 0), NVAPI_OK);  // overrides a base setting
  ASSERT_EQ(SetDword(s, p, kVsyncMode, 0x08416747), NVAPI_OK);  // one the base lacks
  // One override plus one new setting gives base+1 records, because the override replaces the
  // inherited entry instead of sitting beside it. Own settings come first, vsync ahead of
  // rendering mode, then the inherited rest.
  auto all = Settings(s, p);
  ASSERT_EQ(all.size(), base.size() + 1);
  EXPECT_EQ(all[0].settingId, kVsyncMode);
  EXPECT_EQ(all[0].settingLocation, NVDRS_CURRENT_PROFILE_LOCATION);
  EXPECT_EQ(all[1].settingId, kRenderingMode);
  EXPECT_EQ(all[1].settingLocation, NVDRS_CURRENT_PROFILE_LOCATION);
  EXPECT_EQ(all[1].currentValue.u32Value, 0u);
  // An override on a user-made profile is reported as not predefined.
  EXPECT_EQ(all[1].isCurrentPredefined, 0u);
  for (std::size_t i = 2; i < all.size(); ++i) {
    EXPECT_EQ(all[i].settingLocation, NVDRS_BASE_PROFILE_LOCATION);
    EXPECT_NE(all[i].settingId, kRenderingMode);
  }

  // Deleting the override brings the inherited value back.
  ASSERT_EQ(Driver().DeleteProfileSetting(s, p, kRenderingMode), NVAPI_OK);
  auto after = Settings(s, p);
  ASSERT_NE(FindSetting(after, kRenderingMode), nullptr);
  EXPECT_EQ(FindSetting(after, kRenderingMode)->settingLocation, NVDRS_BASE_PROFILE_LOCATION);
  EXPECT_EQ(FindSetting(after, kRenderingMode)->currentValue.u32Value, 1u);
}

// EnumSettings copies a window of *count records starting at `start` and writes each record's
// version itself. It lowers *count when fewer records remain.
TEST_F(DriverSettingsTest, EnumerationWindowsFollowStartAndCount) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle game = FindProfile(s, "Some Game");
  auto all = Settings(s, game);
  ASSERT_GE(all.size(), 4u);
  // Only the first record's version is set; the rest is garbage to overwrite.
  std::vector<NVDRS_SETTING_V1> window(3);
  // The 0xAB fill shows which records the call wrote.
  std::memset(window.data(), 0xAB, window.size() * sizeof(NVDRS_SETTING_V1));
  window[0].version = NVDRS_SETTING_VER1;
  NvU32 count = 2;
  ASSERT_EQ(Driver().EnumSettings(s, game, 1, &count, window.data()), NVAPI_OK);
  EXPECT_EQ(count, 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(window[i].version, NVDRS_SETTING_VER1);
    EXPECT_EQ(window[i].settingId, all[1 + i].settingId);
    EXPECT_EQ(window[i].settingLocation, all[1 + i].settingLocation);
  }
  EXPECT_EQ(window[2].version, 0xABABABABu) << "wrote past *count records";

  count = 3;  // asks for more than remain
  ASSERT_EQ(Driver().EnumSettings(s, game, static_cast<NvU32>(all.size()) - 1, &count,
                                  window.data()),
            NVAPI_OK);
  // Starting at the last index, only one record remains, so count drops from 3 to 1.
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(window[0].settingId, all.back().settingId);
}

// Some Game ships rendering mode 1. An override reports predefinedValue 1 with isCurrentPredefined
// 0. Deleting the override on this predefined profile brings back the shipped value in the profile
// itself, not the base value that a user profile falls back to.
TEST_F(DriverSettingsTest, PredefinedSettingsReturnToTheirShippedValue) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle game = FindProfile(s, "Some Game");
  ASSERT_EQ(SetDword(s, game, kRenderingMode, 0), NVAPI_OK);
  const NVDRS_SETTING_V1* rec;
  auto changed = Settings(s, game);
  ASSERT_NE(rec = FindSetting(changed, kRenderingMode), nullptr);
  EXPECT_EQ(rec->currentValue.u32Value, 0u);
  EXPECT_EQ(rec->isCurrentPredefined, 0u);
  EXPECT_EQ(rec->isPredefinedValid, 1u);
  EXPECT_EQ(rec->predefinedValue.u32Value, 1u);

  ASSERT_EQ(Driver().DeleteProfileSetting(s, game, kRenderingMode), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(s), NVAPI_OK);
  NvDRSSessionHandle later = OpenSession();
  auto restored = Settings(later, FindProfile(later, "Some Game"));
  ASSERT_NE(rec = FindSetting(restored, kRenderingMode), nullptr);
  EXPECT_EQ(rec->currentValue.u32Value, 1u);
  EXPECT_EQ(rec->isCurrentPredefined, 1u);
  EXPECT_EQ(rec->settingLocation, NVDRS_CURRENT_PROFILE_LOCATION);
}

// Each value type is written once, saved, and read back from a fresh session.
TEST_F(DriverSettingsTest, EveryValueTypeSurvivesASave) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/typed", &p), NVAPI_OK);
  auto rec = std::make_unique<NVDRS_SETTING_V1>();
  struct Case {
    NvU32 id;
    NvU32 type;
  } cases[] = {{0x00E00001, NVDRS_DWORD_TYPE},
               {0x00E00002, NVDRS_BINARY_TYPE},
               {0x00E00003, NVDRS_STRING_TYPE},
               {0x00E00004, NVDRS_WSTRING_TYPE},
               {0x00E00005, NVDRS_BINARY_TYPE}};
  for (const Case& c : cases) {
    *rec = {};
    rec->version = NVDRS_SETTING_VER1;
    rec->settingId = c.id;
    rec->settingType = c.type;
    // 0xFFFFFFFF checks that the full 32-bit range survives.
    if (c.type == NVDRS_DWORD_TYPE) rec->currentValue.u32Value = 0xFFFFFFFF;
    // Only 0x00E00002 gets data: kBinaryDataMax bytes of i*7, wrapped to a byte by the cast.
    // 0x00E00005 stays at length 0.
    if (c.type == NVDRS_BINARY_TYPE && c.id == 0x00E00002) {
      rec->currentValue.binaryValue.valueLength = kBinaryDataMax;
      for (int i = 0; i < kBinaryDataMax; ++i)
        rec->currentValue.binaryValue.valueData[i] = static_cast<NvU8>(i * 7);
    }
    // STRING and WSTRING both follow BINARY in the NVAPI type enum, so both string settings get
    // the same UTF-16 text with an accented letter, quotes and a surrogate pair.
    if (c.type >= NVDRS_STRING_TYPE) {
      std::u16string text = u"caf\u00e9 \"q\" \xD83D\xDE00";
      std::copy(text.begin(), text.end(), rec->currentValue.wszValue);
    }
    ASSERT_EQ(Driver().SetSetting(s, p, rec.get()), NVAPI_OK) << c.id;
  }
  ASSERT_EQ(Driver().SaveSettings(s), NVAPI_OK);
  NvDRSSessionHandle later = OpenSession();
  auto all = Settings(later, FindProfile(later, "/usr/bin/typed"));
  const NVDRS_SETTING_V1* r;
  ASSERT_NE(r = FindSetting(all, 0x00E00001), nullptr);
  EXPECT_EQ(r->currentValue.u32Value, 0xFFFFFFFFu);
  ASSERT_NE(r = FindSetting(all, 0x00E00002), nullptr);
  EXPECT_EQ(r->settingType, NVDRS_BINARY_TYPE);
  ASSERT_EQ(r->currentValue.binaryValue.valueLength, static_cast<NvU32>(kBinaryDataMax));
  // The last byte checks that the full length was kept: (kBinaryDataMax-1)*7 truncated to a byte.
  EXPECT_EQ(r->currentValue.binaryValue.valueData[kBinaryDataMax - 1],
            static_cast<NvU8>((kBinaryDataMax - 1) * 7));
  ASSERT_NE(r = FindSetting(all, 0x00E00005), nullptr);
  EXPECT_EQ(r->currentValue.binaryValue.valueLength, 0u) << "an empty byte array stays empty";
  for (NvU32 id : {0x00E00003u, 0x00E00004u}) {
    ASSERT_NE(r = FindSetting(all, id), nullptr);
    // Both string types must come back identical to the text written, including the surrogate
    // pair.
    EXPECT_EQ(std::u16string(r->currentValue.wszValue), u"caf\u00e9 \"q\" \xD83D\xDE00");
  }
}

// The profile has one application, overrides rendering mode and adds vsync, so it counts the base
// settings plus one. The saving session and a later one must each agree with their own
// enumerations.
TEST_F(DriverSettingsTest, ProfileInfoCountsWhatEnumerationsReport) {
  NvDRSSessionHandle s = OpenSession();
  NvDRSProfileHandle p = nullptr;
  ASSERT_EQ(CreateProfile(s, "/usr/bin/counted", &p), NVAPI_OK);
  ASSERT_EQ(CreateApplication(s, p, "/usr/bin/counted"), NVAPI_OK);
  ASSERT_EQ(SetDword(s, p, kRenderingMode, 0), NVAPI_OK);
  ASSERT_EQ(SetDword(s, p, kVsyncMode, 0), NVAPI_OK);
  ASSERT_EQ(Driver().SaveSettings(s), NVAPI_OK);
  // A later session answers from the stored counts before reading details;
  // a base profile changed in that session must still count right.
  NvDRSSessionHandle later = OpenSession();
  NvDRSProfileHandle base = FindProfile(later, "Base Profile");
  // This base setting exists only in `later`, so that session's count must include it; counts
  // stored at save time alone would be one short.
  ASSERT_EQ(SetDword(later, base, 0x00E0BA5E, 7), NVAPI_OK);
  for (NvDRSSessionHandle ses : {s, later}) {
    // The upper-case path finds the profile because lookup ignores case.
    NvDRSProfileHandle q = FindProfile(ses, "/USR/BIN/COUNTED");
    ASSERT_NE(q, nullptr);
    auto info = Info(ses, q);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->numOfApps, 1u);
    std::size_t baseCount = Settings(ses, FindProfile(ses, "Base Profile")).size();
    EXPECT_EQ(info->numOfSettings, baseCount + 1);  // the vsync setting; mode overrides
    EXPECT_EQ(Settings(ses, q).size(), info->numOfSettings);
  }
}

}  // namespace
}  // namespace nvapi::testing
