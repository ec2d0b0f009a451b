// The settings database (SQLite in WAL mode): schema, first-use seed, the
// reads a session makes from its snapshot and the replay of a change log.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drivers/nvapi/driver_model.h"

struct sqlite3;

namespace nvapi::driver {

class SettingsStore {
 public:
  // GFXPICK_DRIVER_DB, else <state folder>/gfxpick/driver.db.
  static std::string DatabasePath();

  // Opens (creating folders, schema and seed on first use). Null on failure.
  static std::unique_ptr<SettingsStore> Open(const std::string& path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Reads below see one consistent state from BeginSnapshot until
  // EndSnapshot (or Apply), whatever other processes write meanwhile.
  bool BeginSnapshot();
  void EndSnapshot();

  // Rows that cannot be represented in the records (bad text, oversized
  // values, unknown types) are skipped.
  bool ReadProfiles(std::vector<ProfileRow>* rows);
  bool ReadDetails(std::int64_t profileId, std::vector<Application>* apps,
                   std::vector<StoredSetting>* settings);
  // The id of the profile holding the application key, 0 when none; nullopt
  // on a database error.
  std::optional<std::int64_t> FindApplicationOwner(const std::string& appKey);

  // Replays the changes in one IMMEDIATE transaction; all or nothing. On
  // success `profileIds` receives the row id of every profile key created.
  NvAPI_Status Apply(const std::vector<Change>& changes,
                     std::map<std::string, std::int64_t>* profileIds);

 private:
  explicit SettingsStore(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql);
  bool EnsureSchemaAndSeed();

  sqlite3* db_ = nullptr;
};

}  // namespace nvapi::driver
