/*
 * Keeps a per-session copy of the profile rows plus a log of Change records, and writes through
 * the store only when Save replays that log. Load reads every row inside a store snapshot and
 * gives each profile a fresh handle. It reads applications and settings only for the base profile;
 * other profiles read theirs on first use. The name index and the database-id index are also built
 * on first need. Each edit changes the in-memory profile at once and logs the revision the session
 * saw, so the store can refuse stale saves. Save then copies new ids and revisions back.
 */
#include "drivers/nvapi/session.h"

#include <algorithm>
#include <atomic>

namespace nvapi::driver {

// The counter is shared by the whole process, so two sessions never get the same handle. The first
// handles are 0x10001, then 0x10011.
Handle NewHandle() {
  // Odd, spaced values: never null, never a small integer a caller might
  // pass by mistake, never reused.
  static std::atomic<Handle> next{0x10000};
  return next.fetch_add(0x10) | 1;
}

// Ends the store snapshot that Load began.
Session::~Session() { store_->EndSnapshot(); }

// Everything goes, including unsaved log entries, so a reload discards pending changes.
void Session::Clear() {
  order_.clear();
  profiles_.clear();
  indexed_ = false;
  byKey_.clear();
  byDbId_.clear();
  addedApps_.clear();
  base_ = 0;
  baseIdsChanged_ = false;
  log_.clear();
}

NvAPI_Status Session::Load() {
  Clear();
  std::vector<ProfileRow> rows;
  // On failure the snapshot is ended at once and the session holds no profiles.
  if (!store_->BeginSnapshot() || !store_->ReadProfiles(&rows)) {
    store_->EndSnapshot();
    return NVAPI_ERROR;
  }
  order_.reserve(rows.size());
  profiles_.reserve(rows.size());
  for (ProfileRow& row : rows) {
    auto p = std::make_unique<Profile>();
    p->handle = NewHandle();
    if (row.isBase) base_ = p->handle;
    p->row = std::move(row);
    order_.push_back(p->handle);
    profiles_.emplace(p->handle, std::move(p));
  }
  // The base's settings are read up front because every other profile's setting list and setting
  // count include the base settings it does not override.
  if (Profile* base = Base(); base && !LoadDetails(*base)) return NVAPI_ERROR;
  return NVAPI_OK;
}

void Session::EnsureIndexes() {
  if (indexed_) return;
  byKey_.reserve(order_.size());
  byDbId_.reserve(order_.size());
  for (Handle h : order_) {
    const Profile& p = *profiles_.at(h);
    byKey_.emplace(NameKey(p.row.name), h);
    // A profile never stored has dbId 0 and is left out of byDbId_.
    if (p.row.dbId != 0) byDbId_.emplace(p.row.dbId, h);
  }
  indexed_ = true;
}

NvAPI_Status Session::Save() {
  std::map<std::string, SettingsStore::SavedProfile> saved;
  // The whole log is applied or nothing is. On failure the log is kept, so the changes stay
  // pending and a later Save can retry.
  NvAPI_Status status = store_->Apply(log_, &saved);
  if (status != NVAPI_OK) return status;
  log_.clear();
  // The profiles saved now have rows (those created in this session) and new
  // revisions, which the session's next changes expect.
  if (!saved.empty()) {
    for (Handle h : order_) {
      Profile& p = *profiles_.at(h);
      // Profiles are matched by name key, because those created in this session had no dbId until
      // now.
      auto it = saved.find(NameKey(p.row.name));
      if (it == saved.end()) continue;
      if (p.row.dbId == 0 && it->second.dbId != 0) {
        p.row.dbId = it->second.dbId;
        // byDbId_ is patched only when it already exists; otherwise EnsureIndexes builds it later
        // from the rows.
        if (indexed_) byDbId_[it->second.dbId] = h;
      }
      p.row.revision = it->second.revision;
    }
  }
  return NVAPI_OK;
}

Profile* Session::Find(Handle handle) {
  auto it = profiles_.find(handle);
  return it == profiles_.end() ? nullptr : it->second.get();
}

Profile* Session::Base() { return base_ ? Find(base_) : nullptr; }

bool Session::LoadDetails(Profile& p) {
  if (p.detailsLoaded) return true;
  std::vector<StoredSetting> settings;
  if (p.row.dbId != 0 && !store_->ReadDetails(p.row.dbId, &p.apps, &settings)) return false;
  for (StoredSetting& s : settings) p.settings.emplace(s.id, std::move(s));
  p.detailsLoaded = true;
  return true;
}

NvAPI_Status Session::ProfileAt(NvU32 index, Handle* handle) const {
  if (index >= order_.size()) return NVAPI_END_ENUMERATION;
  *handle = order_[index];
  return NVAPI_OK;
}

// Stored counts beyond this are not believed (a damaged row would make
// callers size huge arrays); the profile's details are read and counted.
constexpr NvU32 kPlausibleCount = 1024;

NvAPI_Status Session::CountSettings(Profile& p, NvU32* count) {
  Profile* base = Base();
  // Stored counts are used only while details are unread, the count is plausible, and the base's
  // set of ids has not changed in this session. With ownCount 5, a base of 8 and 2 overrides, the
  // count is 5 + 8 - 2 = 11. The min keeps the subtraction from wrapping.
  if (!p.detailsLoaded && p.row.ownCount <= kPlausibleCount &&
      (!baseIdsChanged_ || !base || base == &p)) {
    NvU32 inherited = (base && base != &p) ? static_cast<NvU32>(base->settings.size()) : 0;
    *count = p.row.ownCount + inherited - std::min(inherited, p.row.ownInBaseCount);
    return NVAPI_OK;
  }
  // Otherwise the settings are listed, so the count matches what enumeration yields.
  std::vector<EnumeratedSetting> all;
  NvAPI_Status status = ListSettings(p, &all);
  *count = static_cast<NvU32>(all.size());
  return status;
}

NvAPI_Status Session::CountApplications(Profile& p, NvU32* count) {
  if (!p.detailsLoaded && p.row.appCount > kPlausibleCount && !LoadDetails(p)) return NVAPI_ERROR;
  *count = p.detailsLoaded ? static_cast<NvU32>(p.apps.size()) : p.row.appCount;
  return NVAPI_OK;
}

NvAPI_Status Session::ListSettings(Profile& p, std::vector<EnumeratedSetting>* out) {
  out->clear();
  if (!LoadDetails(p)) return NVAPI_ERROR;
  // Own settings come first, then the base settings this profile does not override. The pointers
  // point into the profiles' maps and are valid only while those maps are unchanged.
  for (const auto& [id, s] : p.settings) out->push_back({&s, NVDRS_CURRENT_PROFILE_LOCATION});
  Profile* base = Base();
  if (base && base != &p) {
    for (const auto& [id, s] : base->settings)
      if (!p.settings.count(id)) out->push_back({&s, NVDRS_BASE_PROFILE_LOCATION});
  }
  return NVAPI_OK;
}

NvAPI_Status Session::ListApplications(Profile& p, const std::vector<Application>** out) {
  if (!LoadDetails(p)) return NVAPI_ERROR;
  *out = &p.apps;
  return NVAPI_OK;
}

NvAPI_Status Session::CreateProfile(const std::string& name, NvU32 gpuSupport, Handle* handle) {
  EnsureIndexes();
  std::string key = NameKey(name);
  if (byKey_.count(key)) return NVAPI_PROFILE_NAME_IN_USE;
  auto p = std::make_unique<Profile>();
  p->handle = NewHandle();
  p->row.name = name;
  p->row.gpuSupport = gpuSupport;
  // A new profile has no stored row, so it starts with empty lists already counted as loaded.
  p->detailsLoaded = true;
  *handle = p->handle;
  byKey_.emplace(key, p->handle);
  order_.push_back(p->handle);
  profiles_.emplace(p->handle, std::move(p));
  Change c;
  c.kind = Change::Kind::CreateProfile;
  c.profileKey = key;
  c.profileName = name;
  c.gpuSupport = gpuSupport;
  c.expectedRevision = 0;  // the session saw no stored profile of that name
  log_.push_back(std::move(c));
  return NVAPI_OK;
}

NvAPI_Status Session::DeleteProfile(Profile& p) {
  if (p.handle == base_) return NVAPI_PROFILE_NOT_REMOVABLE;
  EnsureIndexes();
  std::string key = NameKey(p.row.name);
  if (p.row.dbId == 0) {
    // Never stored: forget its changes since its creation instead of
    // logging a deletion that could hit another process's profile.
    auto lastDelete = std::find_if(log_.rbegin(), log_.rend(), [&](const Change& c) {
      return c.kind == Change::Kind::DeleteProfile && c.profileKey == key;
    });
    // Drops the changes for this key made after the last logged deletion of that name. Earlier
    // changes belong to a stored profile already deleted, and that deletion must still reach the
    // store.
    auto from = lastDelete == log_.rend() ? log_.begin() : lastDelete.base();
    log_.erase(
        std::remove_if(from, log_.end(), [&](const Change& c) { return c.profileKey == key; }),
        log_.end());
  } else {
    Change c;
    c.kind = Change::Kind::DeleteProfile;
    c.profileKey = key;
    c.expectedRevision = p.row.revision;
    log_.push_back(std::move(c));
    byDbId_.erase(p.row.dbId);
  }
  // The key is erased only if it still maps to this handle.
  if (auto it = byKey_.find(key); it != byKey_.end() && it->second == p.handle) byKey_.erase(it);
  order_.erase(std::find(order_.begin(), order_.end(), p.handle));
  profiles_.erase(p.handle);  // `p` dies here
  return NVAPI_OK;
}

NvAPI_Status Session::CreateApplication(Profile& p, Application app) {
  if (!LoadDetails(p)) return NVAPI_ERROR;
  EnsureIndexes();
  std::string key = NameKey(app.name);
  for (const Application& a : p.apps)
    if (NameKey(a.name) == key) return NVAPI_EXECUTABLE_ALREADY_IN_USE;
  // An application added in this session blocks the name only while its profile still exists.
  if (auto it = addedApps_.find(key); it != addedApps_.end() && Find(it->second))
    return NVAPI_EXECUTABLE_ALREADY_IN_USE;
  auto owner = store_->FindApplicationOwner(key);
  if (!owner) return NVAPI_ERROR;
  // A stored owner the session has deleted is missing from byDbId_, so its application may be
  // taken.
  if (*owner != 0 && byDbId_.count(*owner)) return NVAPI_EXECUTABLE_ALREADY_IN_USE;
  app.predefined = false;
  addedApps_[key] = p.handle;
  Change c;
  c.kind = Change::Kind::CreateApplication;
  c.profileKey = NameKey(p.row.name);
  c.application = app;
  c.expectedRevision = p.row.revision;
  log_.push_back(std::move(c));
  p.apps.push_back(std::move(app));
  return NVAPI_OK;
}

NvAPI_Status Session::SetSetting(Profile& p, const StoredSetting& s) {
  if (!LoadDetails(p)) return NVAPI_ERROR;
  auto it = p.settings.find(s.id);
  if (it != p.settings.end() && it->second.type != s.type) return NVAPI_SETTING_TYPE_MISMATCH;
  if (it == p.settings.end()) {
    it = p.settings.emplace(s.id, StoredSetting{}).first;
    it->second.id = s.id;
    it->second.type = s.type;
    // A new id on the base makes the stored counts stale, so CountSettings must list instead.
    if (p.handle == base_) baseIdsChanged_ = true;
  }
  it->second.current = s.current;
  it->second.currentIsPredefined = false;
  Change c;
  c.kind = Change::Kind::SetSetting;
  c.profileKey = NameKey(p.row.name);
  c.setting = it->second;
  c.expectedRevision = p.row.revision;
  log_.push_back(std::move(c));
  return NVAPI_OK;
}

NvAPI_Status Session::DeleteSetting(Profile& p, NvU32 settingId) {
  if (!LoadDetails(p)) return NVAPI_ERROR;
  auto it = p.settings.find(settingId);
  if (it == p.settings.end()) return NVAPI_SETTING_NOT_FOUND;
  // A setting the driver ships a value for is reset to that value instead of removed, so it is
  // still listed.
  if (it->second.predefinedValid) {
    it->second.current = it->second.predefined;
    it->second.currentIsPredefined = true;
  } else {
    p.settings.erase(it);
    if (p.handle == base_) baseIdsChanged_ = true;
  }
  Change c;
  c.kind = Change::Kind::DeleteSetting;
  c.profileKey = NameKey(p.row.name);
  c.setting.id = settingId;
  c.expectedRevision = p.row.revision;
  log_.push_back(std::move(c));
  return NVAPI_OK;
}

}  // namespace nvapi::driver
