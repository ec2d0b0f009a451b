#include "gfxpick/profile_configurator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfxpick/driver_session_lock.h"
#include "platform/debug_output.h"
#include "platform/text.h"
#include "qs_string/format.h"
#include "shell/user_message.h"

using namespace nvapi;

const ProfileSettingRow kProcessorRows[kProcessorRowCount] = {
    {0x10F9DC80, 0x00000000, 0x00000001, 0},  // SHIM_MCCOMPAT_ID
    {0x10F9DC81, 0x00000000, 0x00000001, 0},  // SHIM_RENDERING_MODE_ID
    {0x10F9DC84, 0x00002000, 0x00000000, 0},  // SHIM_RENDERING_OPTIONS_ID
};

const ProfileSettingRow kRecommendedRows[kRecommendedRowCount] = {
    {0x005A375C, 0, 0, 0x96861077},  // VSYNCTEARCONTROL_ID: disable
    {0x00A879CF, 0, 0, 0x08416747},  // VSYNCMODE_ID: force off
    {0x101AE763, 0, 0, 0x00000000},  // VSYNCSMOOTHAFR_ID: off
    {0x107EFC5B, 0, 0, 0x00000000},  // AA_MODE_SELECTOR_ID: application control
    {0x20C1221E, 0, 0, 0x00000001},  // OGL_THREAD_CONTROL_ID: enable
    {0x20FDD1F9, 0, 0, 0x00000000},  // OGL_TRIPLE_BUFFER_ID: disabled
};

namespace {

constexpr const char* kDriverMissingMessage =
    "Nvidia Graphics Card not detected or failed to connect to the driver";

// A driver that keeps handing out profiles is faulty; stop rather than spin.
constexpr NvU32 kMaxProfilesSearched = 1u << 20;
// More settings than any profile holds; bounds the enumeration array.
constexpr NvU32 kMaxSettingsRead = 4096;

// The driver's text field as a terminated wide text of at most the field.
std::u16string FieldText(const NvUnicodeChar* field) {
  const NvUnicodeChar* end = std::find(field, field + kUnicodeStringMax, u'\0');
  return std::u16string(field, end);
}

// Profile names are compared as UTF-8 with ASCII case ignored; a name that is
// not valid UTF-16 matches nothing.
bool NameMatches(const NvUnicodeChar* profileName, const qsString& path) {
  bool ok = false;
  std::string name = platform::ToUtf8(FieldText(profileName), &ok);
  return ok && CompareTextNoCase(name.c_str(), path.GetText()) == 0;
}

void TraceWide(const NvUnicodeChar* field) {
  std::u16string text = FieldText(field);
  platform::OutputDebugStringW(text.c_str());
}

void TraceSetting(const NVDRS_SETTING_V1& setting, bool& selectsNvidia) {
  TraceWide(setting.settingName);
  Trace("Setting ID: %X\n", setting.settingId);
  if (setting.settingId == kRenderingModeSettingId) {
    Trace("found setting\n");
    if (setting.currentValue.u32Value == 1) {
      Trace("matched value\n");
      selectsNvidia = true;
    }
  }
  Trace("Predefined? : %d\n", int(setting.isCurrentPredefined));
  if (setting.settingType == NVDRS_DWORD_TYPE) {
    Trace("Setting Value: %X\n", setting.currentValue.u32Value);
  } else if (setting.settingType == NVDRS_BINARY_TYPE) {
    const NVDRS_BINARY_SETTING& binary = setting.currentValue.binaryValue;
    NvU32 length = std::min<NvU32>(binary.valueLength, kBinaryDataMax);
    Trace("Setting Binary (length=%d) :", int(binary.valueLength));
    std::string bytes;
    char one[8];
    for (NvU32 i = 0; i < length; ++i) {
      std::snprintf(one, sizeof one, " %02x", binary.valueData[i]);
      bytes += one;
    }
    platform::OutputDebugStringA(bytes.c_str());
  }
}

// False (reported) when the driver refuses the write.
bool WriteSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile, NvU32 id, NvU32 value) {
  NVDRS_SETTING_V1 setting;
  std::memset(&setting, 0, sizeof setting);
  setting.version = NVDRS_SETTING_VER1;
  setting.settingId = id;
  setting.settingType = NVDRS_DWORD_TYPE;
  setting.currentValue.u32Value = value;
  NvAPI_Status status = NvAPI_DRS_SetSetting(session, profile, &setting);
  if (status == NVAPI_OK) return true;
  ReportDriverError(status);
  return false;
}

// The path as the driver's name fields take it, or false (traced) when it
// cannot be one.
bool DriverNameFromPath(const qsString& path, std::u16string& name) {
  bool ok = false;
  name = platform::ToUtf16(std::string_view(path.GetText(), path.GetLength()), &ok);
  if (!ok) {
    Trace("Executable path is not valid UTF-8; nothing changed\n");
    return false;
  }
  if (name.size() >= std::size_t(kUnicodeStringMax)) {
    Trace(
        "Executable path is too long for a driver profile (%d UTF-16 units, at most %d); "
        "nothing changed\n",
        int(name.size()), kUnicodeStringMax - 1);
    return false;
  }
  return true;
}

}  // namespace

bool CopyDriverString(NvUnicodeChar* field, const char16_t* text) {
  std::memset(field, 0, sizeof(NvUnicodeChar) * kUnicodeStringMax);
  if (!text) return true;
  for (int i = 0; i < kUnicodeStringMax; ++i) {
    if (text[i] == u'\0') return true;
    if (i == kUnicodeStringMax - 1) break;
    field[i] = text[i];
  }
  return false;
}

void ReportDriverError(NvAPI_Status status) {
  char text[kShortStringMax];
  std::memset(text, 0, sizeof text);
  NvAPI_GetErrorMessage(status, text);
  text[kShortStringMax - 1] = '\0';  // a driver may fill the whole buffer
  Trace(" NVAPI error: %s\n", text);
}

bool ApplyProfileSettings(CommandLineInfo& info, NvDRSSessionHandle session,
                          NvDRSProfileHandle profile, bool* allWritten) {
  if (allWritten) *allWritten = false;
  NVDRS_PROFILE_V1 profileInfo;
  std::memset(&profileInfo, 0, sizeof profileInfo);
  profileInfo.version = NVDRS_PROFILE_VER1;
  NvAPI_Status status = NvAPI_DRS_GetProfileInfo(session, profile, &profileInfo);
  if (status != NVAPI_OK) {
    ReportDriverError(status);
    return false;
  }
  TraceWide(profileInfo.profileName);

  bool selectsNvidia = false;
  if (profileInfo.numOfSettings != 0) {
    if (profileInfo.numOfSettings > kMaxSettingsRead) {
      Trace("Profile reports %u settings, more than %u can be read\n", profileInfo.numOfSettings,
            kMaxSettingsRead);
      return false;
    }
    std::vector<NVDRS_SETTING_V1> settings(profileInfo.numOfSettings);
    std::memset(settings.data(), 0, settings.size() * sizeof(NVDRS_SETTING_V1));
    settings[0].version = NVDRS_SETTING_VER1;
    NvU32 count = profileInfo.numOfSettings;
    status = NvAPI_DRS_EnumSettings(session, profile, 0, &count, settings.data());
    if (status != NVAPI_OK) {
      ReportDriverError(status);
      return false;
    }
    // The driver cannot have filled more records than were offered.
    count = std::min<NvU32>(count, NvU32(settings.size()));
    for (NvU32 i = 0; i < count; ++i) {
      // Inherited settings belong to other profiles.
      if (settings[i].settingLocation != NVDRS_CURRENT_PROFILE_LOCATION) continue;
      TraceSetting(settings[i], selectsNvidia);
    }
  }

  bool chooseIntegrated = info.integrated && !info.power;
  Trace(chooseIntegrated ? "Forcing integrated card\n" : "Forcing Nvidia card\n");
  bool written = true;
  if (selectsNvidia == chooseIntegrated) {
    Trace("Changing acceleration setting\n");
    for (const ProfileSettingRow& row : kProcessorRows)
      written &= WriteSetting(session, profile, row.id,
                              chooseIntegrated ? row.integratedValue : row.nvidiaValue);
  }
  if (info.optimize) {
    Trace("Setting recommended values\n");
    for (const ProfileSettingRow& row : kRecommendedRows)
      written &= WriteSetting(session, profile, row.id, row.recommendedValue);
  } else {
    Trace("Setting default values\n");
    for (const ProfileSettingRow& row : kRecommendedRows) {
      status = NvAPI_DRS_DeleteProfileSetting(session, profile, row.id);
      if (status == NVAPI_OK) continue;
      ReportDriverError(status);
      // A setting that is not there is already what was asked for.
      if (status != NVAPI_SETTING_NOT_FOUND) written = false;
    }
  }
  Trace("Done updating profile\n");
  if (allWritten) *allWritten = written;
  return true;
}

bool ConfigureGraphicsProfile(CommandLineInfo& info) {
  std::u16string name;
  if (!DriverNameFromPath(info.executablePath, name)) return false;

  NvAPI_Status status = NvAPI_Initialize();
  if (status != NVAPI_OK) {
    if (info.interactive) ShowMessage(kDriverMissingMessage);
    ReportDriverError(status);
    return false;
  }
  // Held until the session is destroyed (the end of this function).
  DriverSessionLock sessionLock;
  if (!sessionLock.Acquire()) {
    Trace("Another run keeps the driver settings busy; nothing changed\n");
    return false;
  }
  NvDRSSessionHandle session = nullptr;
  status = NvAPI_DRS_CreateSession(&session);
  if (status != NVAPI_OK) {
    ReportDriverError(status);
    return false;
  }
  // Configuring blind could duplicate a profile, and a save after a failed
  // load could write over the stored settings: stop here.
  status = NvAPI_DRS_LoadSettings(session);
  if (status != NVAPI_OK) {
    ReportDriverError(status);
    NvAPI_DRS_DestroySession(session);
    Trace("Session Closed\n");
    return false;
  }

  // `changed`: there is something to store. `failed`: a change the run asked
  // for did not happen (or was not stored), so the run must not report success.
  bool changed = false;
  bool failed = false;
  NvDRSProfileHandle profile = nullptr;
  NvAPI_Status lastStatus = NVAPI_OK;
  for (NvU32 index = 0;; ++index) {
    if (index == kMaxProfilesSearched) {
      Trace("Driver profile list does not end; search stopped after %u profiles\n", index);
      lastStatus = NVAPI_ERROR;
      break;
    }
    NvDRSProfileHandle candidate = nullptr;
    lastStatus = NvAPI_DRS_EnumProfiles(session, index, &candidate);
    if (lastStatus == NVAPI_OK) {
      NVDRS_PROFILE_V1 candidateInfo;
      std::memset(&candidateInfo, 0, sizeof candidateInfo);
      candidateInfo.version = NVDRS_PROFILE_VER1;
      lastStatus = NvAPI_DRS_GetProfileInfo(session, candidate, &candidateInfo);
      if (lastStatus != NVAPI_OK) continue;
      if (NameMatches(candidateInfo.profileName, info.executablePath)) {
        profile = candidate;
        break;
      }
      continue;
    }
    // End of the list (or a failing fetch): the executable has no profile.
    if (info.removeProfile) break;
    Trace("Nvidia profile is missing\n");
    NVDRS_PROFILE_V1 newProfile;
    std::memset(&newProfile, 0, sizeof newProfile);
    newProfile.version = NVDRS_PROFILE_VER1;
    CopyDriverString(newProfile.profileName, name.c_str());
    lastStatus = NvAPI_DRS_CreateProfile(session, &newProfile, &candidate);
    if (lastStatus != NVAPI_OK) break;
    profile = candidate;
    NVDRS_APPLICATION_V1 application;
    std::memset(&application, 0, sizeof application);
    application.version = NVDRS_APPLICATION_VER_V1;
    application.isPredefined = 0;
    CopyDriverString(application.appName, name.c_str());
    CopyDriverString(application.userFriendlyName, name.c_str());
    lastStatus = NvAPI_DRS_CreateApplication(session, profile, &application);
    if (lastStatus == NVAPI_OK) {
      Trace("Nvidia profile is created\n");
      changed = true;
    } else {
      // The profile would not apply to the executable.
      failed = true;
    }
    break;
  }

  if (profile) {
    if (info.removeProfile) {
      Trace("Profile Deleted\n");
      lastStatus = NvAPI_DRS_DeleteProfile(session, profile);
      if (lastStatus != NVAPI_OK) {
        ReportDriverError(lastStatus);
        failed = true;
      }
      changed = true;
    } else {
      bool allWritten = false;
      if (ApplyProfileSettings(info, session, profile, &allWritten)) changed = true;
      if (!allWritten) failed = true;
    }
  }
  if (lastStatus != NVAPI_OK && lastStatus != NVAPI_END_ENUMERATION) ReportDriverError(lastStatus);

  if (changed) {
    Trace("Storing profile updates\n");
    status = NvAPI_DRS_SaveSettings(session);
    if (status != NVAPI_OK) {
      ReportDriverError(status);
      failed = true;
    }
  }
  NvAPI_DRS_DestroySession(session);
  Trace("Session Closed\n");
  return changed && !failed;
}
