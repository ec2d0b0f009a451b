// The driver's settings data as the session and the database hold it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/nvapi/nvapi_abi.h"

namespace nvapi::driver {

// One value of a setting; which member counts follows the setting's type.
struct SettingValue {
  NvU32 u32 = 0;            // NVDRS_DWORD_TYPE
  std::vector<NvU8> bytes;  // NVDRS_BINARY_TYPE, at most kBinaryDataMax
  std::u16string text;      // the string types, at most kUnicodeStringMax - 1 units
  bool operator==(const SettingValue&) const = default;
};

struct StoredSetting {
  NvU32 id = 0;
  NvU32 type = NVDRS_DWORD_TYPE;
  SettingValue current;
  bool predefinedValid = false;  // the driver ships a value for it
  SettingValue predefined;
  bool currentIsPredefined = false;
};

// Names are UTF-8; keys (for lookups) are the names with ASCII letters lowered.
struct Application {
  std::string name;
  std::string friendlyName;
  std::string launcher;
  bool predefined = false;
};

// A profile row as loaded, with its counts kept by the database so that a
// session need not read every profile's details to answer GetProfileInfo.
struct ProfileRow {
  std::int64_t dbId = 0;
  std::string name;
  NvU32 gpuSupport = 0;
  bool predefined = false;
  bool isBase = false;
  NvU32 appCount = 0;
  NvU32 ownCount = 0;
  NvU32 ownInBaseCount = 0;  // own settings that override one of the base profile
  // Changes with every save that touches the profile; numbers are never
  // reused in a store, so a deleted and re-created profile differs too.
  std::int64_t revision = 0;
};

// One entry of a session's change log, replayed against the current rows
// (by profile name key, never by stale row ids) when the session saves.
struct Change {
  enum class Kind { CreateProfile, DeleteProfile, CreateApplication, SetSetting, DeleteSetting };
  Kind kind = Kind::CreateProfile;
  std::string profileKey;
  std::string profileName;  // CreateProfile
  NvU32 gpuSupport = 0;     // CreateProfile
  Application application;  // CreateApplication
  StoredSetting setting;    // SetSetting (id, type, current); DeleteSetting (id)
  // The profile's stored revision as the session saw it when it made the
  // change; 0 when the session saw no stored profile of that name.
  std::int64_t expectedRevision = 0;
};

std::string NameKey(const std::string& name);

constexpr const char* kBaseProfileName = "Base Profile";

}  // namespace nvapi::driver
