// A settings session: the driver's profiles as loaded from the database,
// changed in memory only, and a log of the changes for SaveSettings.
// Profiles are named by handles (plain numbers) the session issued; a handle
// it did not issue, or whose profile is gone, is simply not found.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "drivers/nvapi/driver_model.h"
#include "drivers/nvapi/settings_store.h"

namespace nvapi::driver {

using Handle = std::uintptr_t;

// Handles for sessions and profiles, never reused within the process.
Handle NewHandle();

struct Profile {
  Handle handle = 0;
  ProfileRow row;  // counts valid only while !detailsLoaded
  bool detailsLoaded = false;
  std::vector<Application> apps;
  std::map<NvU32, StoredSetting> settings;  // own settings, by id
};

struct EnumeratedSetting {
  const StoredSetting* setting;
  NvU32 location;
};

class Session {
 public:
  explicit Session(std::unique_ptr<SettingsStore> store) : store_(std::move(store)) {}
  ~Session();

  // Replaces whatever the session held (and its unsaved changes).
  NvAPI_Status Load();
  NvAPI_Status Save();

  NvAPI_Status ProfileAt(NvU32 index, Handle* handle) const;
  Profile* Find(Handle handle);

  NvAPI_Status CountSettings(Profile& p, NvU32* count);
  NvAPI_Status CountApplications(Profile& p, NvU32* count);
  // Own settings (location current profile) by id, then the base profile's
  // settings the profile does not override (location base profile).
  NvAPI_Status ListSettings(Profile& p, std::vector<EnumeratedSetting>* out);
  NvAPI_Status ListApplications(Profile& p, const std::vector<Application>** out);

  NvAPI_Status CreateProfile(const std::string& name, NvU32 gpuSupport, Handle* handle);
  NvAPI_Status DeleteProfile(Profile& p);
  NvAPI_Status CreateApplication(Profile& p, Application app);
  NvAPI_Status SetSetting(Profile& p, const StoredSetting& s);
  NvAPI_Status DeleteSetting(Profile& p, NvU32 settingId);

 private:
  bool LoadDetails(Profile& p);
  Profile* Base();
  void Clear();

  std::unique_ptr<SettingsStore> store_;
  std::vector<Handle> order_;  // enumeration order
  std::unordered_map<Handle, std::unique_ptr<Profile>> profiles_;
  std::unordered_map<std::string, Handle> byKey_;
  std::unordered_map<std::int64_t, Handle> byDbId_;
  std::unordered_map<std::string, Handle> addedApps_;  // app key -> owner, added in this session
  Handle base_ = 0;
  bool baseIdsChanged_ = false;  // stored inheritance counts no longer apply
  std::vector<Change> log_;
};

}  // namespace nvapi::driver
