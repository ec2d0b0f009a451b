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

  enum class OpenFailure { None, NotADatabase, Other };
  // Opens (creating folders, schema and seed on first use). Null on failure,
  // with the reason in `failure`. A file that is not a settings database of
  // ours (damaged, or another program's) is refused at once, before anything
  // is written to it.
  static std::unique_ptr<SettingsStore> Open(const std::string& path,
                                             OpenFailure* failure = nullptr);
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

  // Replays the changes in one IMMEDIATE transaction; all or nothing. A
  // profile whose stored revision is no longer the one the first change to it
  // expected (another session saved it, created it or deleted it meanwhile)
  // refuses the whole save with NVAPI_PROFILE_CHANGED_SINCE_LOAD. On success
  // `saved` receives, for every profile key the changes touched, its row id
  // and new revision (both 0 when it is gone).
  struct SavedProfile {
    std::int64_t dbId = 0;
    std::int64_t revision = 0;
  };
  NvAPI_Status Apply(const std::vector<Change>& changes,
                     std::map<std::string, SavedProfile>* saved);

 private:
  explicit SettingsStore(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql);
  // Whether the file holds a settings database of ours (or nothing yet),
  // found by reading only.
  OpenFailure Probe();
  bool EnsureSchemaAndSeed();

  sqlite3* db_ = nullptr;
};

}  // namespace nvapi::driver
