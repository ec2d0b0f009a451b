/*
 * Keeps the driver settings in an SQLite file: opening it (probing, switching to WAL, creating or
 * upgrading the schema and seeding it), reading profiles with their applications and settings, and
 * writing a session's change log back. Open must succeed before anything else. A session then
 * reads inside BeginSnapshot, so all its reads see one state. Apply ends that snapshot and replays
 * the changes in one write transaction. Each profile row carries a revision taken from a
 * store-wide change counter, so Apply can refuse changes to a profile that someone else saved
 * after the session read it.
 */
#include "drivers/nvapi/settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "include/ascii.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/text.h"

namespace nvapi::driver {

// Lowercases ASCII letters only, so names that differ only in ASCII case share a key while other
// characters compare exactly; the schema's UNIQUE name_key columns rely on this.
std::string NameKey(const std::string& name) { return AsciiLowerCopy(name); }

namespace {

// 2 added the profile revisions; a version-1 file is brought up to date.
constexpr int kSchemaVersion = 2;
// Passed to sqlite3_busy_timeout: a statement waits up to 15 seconds for another connection's lock
// before it fails as busy.
constexpr int kBusyTimeoutMs = 15000;

// One prepared statement, finalised with its scope.
class Statement {
 public:
  // On a failed prepare stmt_ stays null, and every bind and Step then does nothing or reports
  // SQLITE_ERROR, so callers may chain calls and check only the final result.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  // sqlite3_finalize accepts a null statement, so a failed prepare needs no special case here.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* Raw() { return stmt_; }
  Statement& Bind(int i, std::int64_t v) {
    if (stmt_) sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound string may go away before Step.
    if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const void* data, std::size_t size) {
    // A zero-length blob must stay a blob (not NULL), so point at something.
    static const char kEmpty = 0;
    if (stmt_)
      sqlite3_bind_blob(stmt_, i, size ? data : &kEmpty, static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
  }
  // DWORDs are stored as integers and binary data as a blob. Strings are stored as raw UTF-16 code
  // units, two bytes each, in a blob, and Value reads them back the same way.
  Statement& BindValue(int i, NvU32 type, const SettingValue& v) {
    if (type == NVDRS_DWORD_TYPE) return Bind(i, static_cast<std::int64_t>(v.u32));
    if (type == NVDRS_BINARY_TYPE) return BindBlob(i, v.bytes.data(), v.bytes.size());
    return BindBlob(i, v.text.data(), v.text.size() * sizeof(char16_t));
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // True only when the statement finished without returning a row, which is what inserts, updates
  // and deletes should do.
  bool Run() { return Step() == SQLITE_DONE; }

  std::int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
  bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  // Valid UTF-8 of at most kUnicodeStringMax - 1 UTF-16 units, else nullopt.
  std::optional<std::string> Text(int col) {
    const unsigned char* p = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    std::string s = p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                      : std::string();
    // Text with an embedded NUL byte is refused.
    if (std::memchr(s.data(), 0, s.size())) return std::nullopt;
    // Counting only: valid UTF-8 that fits a driver text field.
    int units = s.empty() ? 0
                          : platform::MultiByteToWideChar(platform::CP_UTF8, s.data(),
                                                          static_cast<int>(s.size()), nullptr, 0);
    // A count of zero for non-empty input means the bytes are not valid UTF-8; if the limit were
    // 10, text of 9 units would pass and text of 10 would be refused.
    if ((!s.empty() && units == 0) || units >= kUnicodeStringMax) return std::nullopt;
    return s;
  }
  // A value column of the given type, checked against the record limits.
  bool Value(int col, NvU32 type, SettingValue* v) {
    int kind = sqlite3_column_type(stmt_, col);
    if (type == NVDRS_DWORD_TYPE) {
      if (kind != SQLITE_INTEGER) return false;
      std::int64_t x = Int(col);
      // The column must hold an unsigned 32-bit number; a negative value or one above 0xFFFFFFFF
      // makes the value unreadable instead of wrapping.
      if (x < 0 || x > 0xFFFFFFFFll) return false;
      v->u32 = static_cast<NvU32>(x);
      return true;
    }
    if (kind != SQLITE_BLOB) return false;
    const void* p = sqlite3_column_blob(stmt_, col);
    auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col));
    const auto* bytes = static_cast<const NvU8*>(p);
    if (type == NVDRS_BINARY_TYPE) {
      if (n > static_cast<std::size_t>(kBinaryDataMax)) return false;
      v->bytes.assign(bytes, bytes + n);
      return true;
    }
    // A text blob must hold whole UTF-16 units, fewer than kUnicodeStringMax of them: 7 bytes
    // fail, 6 bytes give 3 units.
    if (n % 2 != 0 || n / 2 >= static_cast<std::size_t>(kUnicodeStringMax)) return false;
    v->text.resize(n / 2);
    if (n) std::memcpy(v->text.data(), p, n);
    // Trims at the first zero unit, so a stored terminator or trailing zeros do not become part of
    // the text.
    v->text.resize(std::char_traits<char16_t>::length(v->text.c_str()));
    return true;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The UNIQUE name_key columns let a name exist only once and an executable belong to only one
// profile. store_state holds a single row, forced by CHECK(id = 1), with the counter that
// revisions come from. Deleting a profile cascades to its applications and settings only while
// foreign_keys is on.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS profile(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  gpu_support INTEGER NOT NULL DEFAULT 0,
  is_predefined INTEGER NOT NULL DEFAULT 0,
  is_base INTEGER NOT NULL DEFAULT 0,
  app_count INTEGER NOT NULL DEFAULT 0,
  own_count INTEGER NOT NULL DEFAULT 0,
  own_in_base_count INTEGER NOT NULL DEFAULT 0,
  revision INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS store_state(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  change_count INTEGER NOT NULL);
INSERT OR IGNORE INTO store_state(id, change_count) VALUES(1, 1);
CREATE TABLE IF NOT EXISTS application(
  id INTEGER PRIMARY KEY,
  profile_id INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  friendly_name TEXT NOT NULL DEFAULT '',
  launcher TEXT NOT NULL DEFAULT '',
  is_predefined INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS application_by_profile ON application(profile_id);
CREATE TABLE IF NOT EXISTS setting(
  profile_id INTEGER NOT NULL REFERENCES profile(id) ON DELETE CASCADE,
  setting_id INTEGER NOT NULL,
  type INTEGER NOT NULL,
  value,
  predefined_valid INTEGER NOT NULL DEFAULT 0,
  predefined_value,
  current_is_predefined INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(profile_id, setting_id)) WITHOUT ROWID;
)sql";

// From version 1: every existing profile starts at revision 1, the store's
// change count too.
const char* const kUpgradeFrom1 = R"sql(
ALTER TABLE profile ADD COLUMN revision INTEGER NOT NULL DEFAULT 1;
CREATE TABLE store_state(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  change_count INTEGER NOT NULL);
INSERT INTO store_state(id, change_count) VALUES(1, 1);
)sql";

bool IsBusy(int rc) {
  // Extended result codes are on, so the low byte holds the primary code; an extended busy code
  // such as SQLITE_BUSY_SNAPSHOT still counts as busy.
  int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsNotADatabase(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Counts kept in the profile row; see ProfileRow.
const char* const kRecountSet = R"sql(
UPDATE profile SET
  app_count = (SELECT count(*) FROM application a WHERE a.profile_id = profile.id),
  own_count = (SELECT count(*) FROM setting s WHERE s.profile_id = profile.id),
  own_in_base_count = (SELECT count(*) FROM setting s JOIN setting b
      ON b.setting_id = s.setting_id
      AND b.profile_id = (SELECT id FROM profile WHERE is_base = 1)
      WHERE s.profile_id = profile.id)
)sql";

struct SeedSetting {
  NvU32 id;
  NvU32 value;
};
struct SeedProfile {
  const char* name;
  bool isBase;
  const char* application;  // null: none
  const char* friendlyName;
  std::vector<SeedSetting> settings;
};

// Like a freshly installed driver: a base profile whose values every other
// profile inherits (the NVIDIA processor selected), and a few predefined
// application profiles, one of them named after its game rather than its path.
std::vector<SeedProfile> SeedProfiles() {
  return {
      {kBaseProfileName,
       true,
       nullptr,
       nullptr,
       {{0x10F9DC80, 0x00000001},
        {0x10F9DC81, 0x00000001},
        {0x10F9DC84, 0x00000000},
        {0x101AE763, 0x00000000},
        {0x107EFC5B, 0x00000000},
        {0x20FDD1F9, 0x00000000}}},
      {"Some Game",
       false,
       "/opt/Some Game/game.exe",
       "Some Game",
       {{0x10F9DC80, 0x00000001}, {0x10F9DC81, 0x00000001}, {0x20C1221E, 0x00000001}}},
      {"Office Viewer",
       false,
       "/usr/bin/office-viewer",
       "Office Viewer",
       {{0x10F9DC80, 0x00000000}, {0x10F9DC81, 0x00000000}, {0x10F9DC84, 0x00002000}}},
      {"Video Player",
       false,
       "/usr/bin/video-player",
       "Video Player",
       {{0x00A879CF, 0x08416747}, {0x005A375C, 0x96861077}}},
  };
}

// Runs inside EnsureSchemaAndSeed's transaction: a false result there rolls everything back, so no
// half-seeded file remains.
bool Seed(sqlite3* db) {
  for (const SeedProfile& p : SeedProfiles()) {
    Statement ins(db,
                  "INSERT INTO profile(name, name_key, is_predefined, is_base) VALUES(?,?,1,?)");
    if (!ins.Bind(1, std::string(p.name)).Bind(2, NameKey(p.name)).Bind(3, p.isBase).Run())
      return false;
    // The seeded application and settings refer to the profile through the rowid just inserted.
    std::int64_t id = sqlite3_last_insert_rowid(db);
    if (p.application) {
      Statement app(db,
                    "INSERT INTO application(profile_id, name, name_key, friendly_name, "
                    "is_predefined) VALUES(?,?,?,?,1)");
      if (!app.Bind(1, id)
               .Bind(2, std::string(p.application))
               .Bind(3, NameKey(p.application))
               .Bind(4, std::string(p.friendlyName))
               .Run())
        return false;
    }
    for (const SeedSetting& s : p.settings) {
      // Each seeded setting gets equal current and predefined values, with the current value
      // marked predefined, so a later DeleteSetting in Apply restores it rather than removing it.
      Statement set(db,
                    "INSERT INTO setting(profile_id, setting_id, type, value, predefined_valid, "
                    "predefined_value, current_is_predefined) VALUES(?,?,0,?,1,?,1)");
      if (!set.Bind(1, id)
               .Bind(2, static_cast<std::int64_t>(s.id))
               .Bind(3, static_cast<std::int64_t>(s.value))
               .Bind(4, static_cast<std::int64_t>(s.value))
               .Run())
        return false;
    }
  }
  return true;
}

// Examples: "/a/b/c.db" gives "/a/b", "/c.db" gives "/", and "c.db" gives an empty string, meaning
// there is no folder to create.
std::string ParentFolder(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string SettingsStore::DatabasePath() {
  bool present = false;
  std::string path = platform::GetEnvironmentVariable("GFXPICK_DRIVER_DB", &present);
  // The environment variable wins only when it is set and non-empty; an empty value falls back to
  // the state folder.
  if (present && !path.empty()) return path;
  return platform::GetFolderPath(platform::Folder::State) + "/gfxpick/driver.db";
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path,
                                                   OpenFailure* failure) {
  OpenFailure ignored;
  // Lets callers pass null, while the code below can still write its result somewhere.
  OpenFailure& why = failure ? *failure : ignored;
  why = OpenFailure::Other;
  // c_str would cut a path at an embedded NUL and name a different file, so such paths are
  // refused.
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  std::string parent = ParentFolder(path);
  if (!parent.empty()) platform::CreateFolderChain(parent);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The store takes the handle before rc is checked, because sqlite3_open_v2 can return a
  // connection even when it fails, and the store's destructor then closes it.
  std::unique_ptr<SettingsStore> store(new SettingsStore(db));
  if (rc != SQLITE_OK) return nullptr;
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  // Nothing is written before the file is known to be ours: a damaged file
  // stays as it is, for whoever wants to look at it.
  why = store->Probe();
  if (why != OpenFailure::None) return nullptr;
  why = OpenFailure::Other;
  // WAL lets sessions keep a read snapshot while others save; switching the
  // mode needs a moment alone with the file, so retry while others hold it
  // (and only then: any other failure is final).
  bool wal = false;
  // At most 200 tries 10 ms apart, about two seconds of sleeping on top of each attempt's busy
  // timeout.
  for (int attempt = 0; attempt < 200 && !wal; ++attempt) {
    Statement mode(db, "PRAGMA journal_mode=WAL");
    rc = mode.ok() ? mode.Step() : sqlite3_errcode(db);
    if (rc == SQLITE_ROW) {
      auto m = mode.Text(0);
      wal = m && NameKey(*m) == "wal";
      if (!wal) break;  // a file system without shared memory: refuse rather than block readers
    } else if (IsBusy(rc)) {
      ::usleep(10000);
    } else {
      if (IsNotADatabase(rc)) why = OpenFailure::NotADatabase;
      return nullptr;
    }
  }
  if (!wal) return nullptr;
  // foreign_keys is set per connection and is off by default, and the ON DELETE CASCADE clauses
  // only act while it is on.
  if (!store->Exec("PRAGMA foreign_keys=ON") || !store->Exec("PRAGMA synchronous=NORMAL"))
    return nullptr;
  if (!store->EnsureSchemaAndSeed()) return nullptr;
  why = OpenFailure::None;
  return store;
}

// Only reads, so a file it rejects is left unchanged. Any other user_version is reported as
// NotADatabase, including one above kSchemaVersion or version 0 on a file that already has tables.
SettingsStore::OpenFailure SettingsStore::Probe() {
  Statement tables(db_, "SELECT count(*) FROM sqlite_master");
  int rc = tables.ok() ? tables.Step() : sqlite3_errcode(db_);
  if (rc != SQLITE_ROW) return IsNotADatabase(rc) ? OpenFailure::NotADatabase : OpenFailure::Other;
  std::int64_t tableCount = tables.Int(0);
  Statement version(db_, "PRAGMA user_version");
  rc = version.ok() ? version.Step() : sqlite3_errcode(db_);
  if (rc != SQLITE_ROW) return IsNotADatabase(rc) ? OpenFailure::NotADatabase : OpenFailure::Other;
  std::int64_t v = version.Int(0);
  // Version 0 without tables: a new (empty) file, ours to fill.
  if ((v == 0 && tableCount == 0) || v == 1 || v == kSchemaVersion) return OpenFailure::None;
  return OpenFailure::NotADatabase;
}

SettingsStore::~SettingsStore() {
  if (db_) sqlite3_close_v2(db_);
}

bool SettingsStore::Exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SettingsStore::EnsureSchemaAndSeed() {
  auto version = [this]() -> std::int64_t {
    Statement v(db_, "PRAGMA user_version");
    // -1 stands for an unreadable version and matches none of the accepted values below.
    return v.Step() == SQLITE_ROW ? v.Int(0) : -1;
  };
  std::int64_t current = version();
  if (current == kSchemaVersion) return true;
  if (current != 0 && current != 1) return false;  // not a database of ours, or a newer one
  // Several processes may meet an empty (or older) file at once; the write
  // lock decides which one prepares it.
  if (!Exec("BEGIN IMMEDIATE")) return false;
  // Read again under the write lock: another process may have prepared the file between the first
  // read and BEGIN IMMEDIATE, and then ok is already true and the commit writes nothing.
  current = version();
  bool ok = current == kSchemaVersion;
  std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
  if (current == 0) {
    // The recount runs after seeding, so the counts stored in each profile row match the seeded
    // applications and settings.
    ok = Exec(kSchema) && Seed(db_) && Exec(kRecountSet) && Exec(setVersion.c_str());
  } else if (current == 1) {
    // A version-1 file already has its tables, so only the revision column and the counter table
    // are added.
    ok = Exec(kUpgradeFrom1) && Exec(setVersion.c_str());
  }
  if (ok && Exec("COMMIT")) return true;
  // Any failure, a failed COMMIT included, undoes the partial schema, so the next open starts from
  // the same version.
  Exec("ROLLBACK");
  return false;
}

// Ends any earlier snapshot first, because BEGIN cannot start inside an open transaction.
bool SettingsStore::BeginSnapshot() {
  EndSnapshot();
  if (!Exec("BEGIN")) return false;
  // A deferred transaction takes its snapshot at the first read.
  Statement first(db_, "SELECT count(*) FROM profile");
  // A deferred BEGIN alone would take the snapshot at some later read; reading here fixes it now,
  // so all reads that follow see one state.
  if (first.Step() != SQLITE_ROW) {
    EndSnapshot();
    return false;
  }
  return true;
}

void SettingsStore::EndSnapshot() {
  // A connection outside autocommit mode has a transaction open; committing a read-only one just
  // releases its snapshot.
  if (db_ && !sqlite3_get_autocommit(db_)) Exec("COMMIT");
}

bool SettingsStore::ReadProfiles(std::vector<ProfileRow>* rows) {
  rows->clear();
  {
    Statement n(db_, "SELECT count(*) FROM profile");
    // Only a capacity hint; if the count fails, the reserve is skipped.
    if (n.Step() == SQLITE_ROW)
      rows->reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, n.Int(0))));
  }
  Statement q(db_,
              "SELECT id, name, gpu_support, is_predefined, is_base, app_count, own_count, "
              "own_in_base_count, revision FROM profile ORDER BY id");
  if (!q.ok()) return false;
  int rc;
  bool baseSeen = false;
  while ((rc = q.Step()) == SQLITE_ROW) {
    ProfileRow row;
    auto name = q.Text(1);
    // Rows with an unreadable or empty name are skipped and never reach the session.
    if (!name || name->empty()) continue;
    row.dbId = q.Int(0);
    row.name = std::move(*name);
    row.gpuSupport = static_cast<NvU32>(q.Int(2));
    row.predefined = q.Int(3) != 0;
    // Only the first flagged row in id order becomes the base profile; any later flagged row is
    // read as an ordinary profile.
    row.isBase = q.Int(4) != 0 && !baseSeen;
    baseSeen = baseSeen || row.isBase;
    auto count = [&](int col) {
      std::int64_t v = q.Int(col);
      // Counts are clamped to 0..0xFFFF: a stored 70000 reads as 65535, and -3 reads as 0.
      return v < 0 ? 0u : v > 0xFFFF ? 0xFFFFu : static_cast<NvU32>(v);
    };
    row.appCount = count(5);
    row.ownCount = count(6);
    // The in-base count cannot exceed the own count: own 2 with in-base 5 reads as 2.
    row.ownInBaseCount = std::min(count(7), row.ownCount);
    row.revision = q.Int(8);
    rows->push_back(std::move(row));
  }
  // The base profile enumerates first.
  std::stable_partition(rows->begin(), rows->end(), [](const ProfileRow& r) { return r.isBase; });
  // A step error ends the loop early and is reported as failure, with the rows read so far left in
  // place.
  return rc == SQLITE_DONE;
}

bool SettingsStore::ReadDetails(std::int64_t profileId, std::vector<Application>* apps,
                                std::vector<StoredSetting>* settings) {
  apps->clear();
  settings->clear();
  Statement a(db_,
              "SELECT name, friendly_name, launcher, is_predefined FROM application "
              "WHERE profile_id = ? ORDER BY id");
  a.Bind(1, profileId);
  int rc;
  while ((rc = a.Step()) == SQLITE_ROW) {
    auto name = a.Text(0);
    auto friendly = a.Text(1);
    auto launcher = a.Text(2);
    // An application with any unreadable text column, or with an empty name, is dropped; the rest
    // of the read continues.
    if (!name || name->empty() || !friendly || !launcher) continue;
    apps->push_back({std::move(*name), std::move(*friendly), std::move(*launcher), a.Int(3) != 0});
  }
  if (rc != SQLITE_DONE) return false;
  Statement s(db_,
              "SELECT setting_id, type, value, predefined_valid, predefined_value, "
              "current_is_predefined FROM setting WHERE profile_id = ? ORDER BY setting_id");
  s.Bind(1, profileId);
  while ((rc = s.Step()) == SQLITE_ROW) {
    StoredSetting st;
    std::int64_t id = s.Int(0), type = s.Int(1);
    // Rows whose id is outside 32 bits, or whose type is outside 0..NVDRS_WSTRING_TYPE, are
    // skipped.
    if (id < 0 || id > 0xFFFFFFFFll || type < 0 || type > NVDRS_WSTRING_TYPE) continue;
    st.id = static_cast<NvU32>(id);
    st.type = static_cast<NvU32>(type);
    if (!s.Value(2, st.type, &st.current)) continue;
    // An unreadable predefined value only marks the predefined value invalid; the setting itself
    // is kept.
    st.predefinedValid = s.Int(3) != 0 && s.Value(4, st.type, &st.predefined);
    // A current value can count as predefined only when a valid predefined value exists.
    st.currentIsPredefined = st.predefinedValid && s.Int(5) != 0;
    settings->push_back(std::move(st));
  }
  return rc == SQLITE_DONE;
}

// Three results: the owning profile's id, 0 when no application has that key, and nullopt when the
// query fails.
std::optional<std::int64_t> SettingsStore::FindApplicationOwner(const std::string& appKey) {
  Statement q(db_, "SELECT profile_id FROM application WHERE name_key = ?");
  q.Bind(1, appKey);
  int rc = q.Step();
  if (rc == SQLITE_ROW) return q.Int(0);
  if (rc == SQLITE_DONE) return 0;
  return std::nullopt;
}

NvAPI_Status SettingsStore::Apply(const std::vector<Change>& changes,
                                  std::map<std::string, SavedProfile>* saved) {
  // Releases the session's read snapshot, because BEGIN IMMEDIATE cannot start while that
  // transaction is open.
  EndSnapshot();
  if (saved) saved->clear();
  // An empty log writes nothing and leaves every revision as it is.
  if (changes.empty()) return NVAPI_OK;
  if (!Exec("BEGIN IMMEDIATE")) return NVAPI_ERROR;
  NvAPI_Status status = NVAPI_OK;
  // Every profile the changes touch must still be as the session saw it.
  {
    std::set<std::string> checked;
    Statement q(db_, "SELECT revision FROM profile WHERE name_key = ?");
    for (const Change& c : changes) {
      // Only the first change for each profile key is compared, so its expectedRevision stands for
      // the later changes to that profile.
      if (!checked.insert(c.profileKey).second) continue;
      sqlite3_reset(q.Raw());
      q.Bind(1, c.profileKey);
      int rc = q.Step();
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        status = NVAPI_ERROR;
        break;
      }
      // A profile absent from the store reads as revision 0. So a profile created in this session
      // matches at 0, while one deleted by another process no longer matches. Example: the session
      // read revision 5, another save made it 9, and the whole log is refused.
      std::int64_t now = rc == SQLITE_ROW ? q.Int(0) : 0;
      if (now != c.expectedRevision) {
        status = NVAPI_PROFILE_CHANGED_SINCE_LOAD;
        break;
      }
    }
  }
  std::set<std::int64_t> touched;
  bool baseSettingsTouched = false;
  std::int64_t baseId = 0;
  {
    // DeleteProfile never removes this profile, and a setting change to it widens the recount
    // below.
    Statement b(db_, "SELECT id FROM profile WHERE is_base = 1 ORDER BY id LIMIT 1");
    if (b.Step() == SQLITE_ROW) baseId = b.Int(0);
  }
  auto profileId = [this](const std::string& key) -> std::int64_t {
    Statement q(db_, "SELECT id FROM profile WHERE name_key = ?");
    q.Bind(1, key);
    return q.Step() == SQLITE_ROW ? q.Int(0) : 0;
  };
  for (const Change& c : changes) {
    if (status != NVAPI_OK) break;
    // Looked up for each change, so a profile created or deleted by an earlier change in the same
    // log is seen.
    std::int64_t pid = profileId(c.profileKey);
    bool ok = true;
    switch (c.kind) {
      case Change::Kind::CreateProfile:
        // A profile of that name saved meanwhile by another process is the
        // same profile: the changes that follow go into it.
        if (pid == 0) {
          Statement ins(db_, "INSERT INTO profile(name, name_key, gpu_support) VALUES(?,?,?)");
          ok = ins.Bind(1, c.profileName)
                   .Bind(2, c.profileKey)
                   .Bind(3, static_cast<std::int64_t>(c.gpuSupport))
                   .Run();
          pid = sqlite3_last_insert_rowid(db_);
        }
        break;
      case Change::Kind::DeleteProfile:
        if (pid != 0 && pid != baseId) {
          Statement del(db_, "DELETE FROM profile WHERE id = ?");
          ok = del.Bind(1, pid).Run();
        }
        // pid is cleared, so a deleted profile gets no revision or recount; deleting the base or a
        // profile already gone writes nothing and is no error.
        pid = 0;
        break;
      case Change::Kind::CreateApplication: {
        if (pid == 0) break;  // deleted meanwhile by another process: the deletion stands
        std::string key = NameKey(c.application.name);
        auto owner = FindApplicationOwner(key);
        if (!owner) {
          ok = false;
        } else if (*owner == 0) {
          Statement ins(db_,
                        "INSERT INTO application(profile_id, name, name_key, friendly_name, "
                        "launcher) VALUES(?,?,?,?,?)");
          ok = ins.Bind(1, pid)
                   .Bind(2, c.application.name)
                   .Bind(3, key)
                   .Bind(4, c.application.friendlyName)
                   .Bind(5, c.application.launcher)
                   .Run();
        } else if (*owner != pid) {
          // Another profile owns the executable, so this status ends the loop and the whole save
          // rolls back. If this profile already owns it, nothing is written.
          status = NVAPI_EXECUTABLE_ALREADY_IN_USE;
        }
        break;
      }
      case Change::Kind::SetSetting: {
        if (pid == 0) break;
        // A new row starts with no predefined value. An existing row keeps its predefined value
        // only while its type is unchanged, and its current value no longer counts as predefined.
        Statement up(db_,
                     "INSERT INTO setting(profile_id, setting_id, type, value) VALUES(?,?,?,?) "
                     "ON CONFLICT(profile_id, setting_id) DO UPDATE SET type = excluded.type, "
                     "value = excluded.value, current_is_predefined = 0, predefined_valid = "
                     "predefined_valid AND excluded.type = setting.type");
        ok = up.Bind(1, pid)
                 .Bind(2, static_cast<std::int64_t>(c.setting.id))
                 .Bind(3, static_cast<std::int64_t>(c.setting.type))
                 .BindValue(4, c.setting.type, c.setting.current)
                 .Run();
        baseSettingsTouched = baseSettingsTouched || pid == baseId;
        break;
      }
      case Change::Kind::DeleteSetting: {
        if (pid == 0) break;
        // A setting the driver ships a value for goes back to that value.
        Statement restore(db_,
                          "UPDATE setting SET value = predefined_value, current_is_predefined = 1 "
                          "WHERE profile_id = ? AND setting_id = ? AND predefined_valid = 1");
        Statement del(db_,
                      "DELETE FROM setting WHERE profile_id = ? AND setting_id = ? AND "
                      "predefined_valid = 0");
        auto id = static_cast<std::int64_t>(c.setting.id);
        // The two statements split rows by predefined_valid, so each row is either reset to its
        // predefined value or removed, never both.
        ok = restore.Bind(1, pid).Bind(2, id).Run() && del.Bind(1, pid).Bind(2, id).Run();
        baseSettingsTouched = baseSettingsTouched || pid == baseId;
        break;
      }
    }
    // A failed statement becomes NVAPI_ERROR, which stops the loop before the next change.
    if (!ok) status = NVAPI_ERROR;
    if (pid != 0) touched.insert(pid);
  }
  // The touched profiles take the store's next change number.
  std::int64_t revision = 0;
  // One number per Apply: with change_count at 7, every profile touched here gets revision 8.
  if (status == NVAPI_OK) {
    Statement next(db_,
                   "UPDATE store_state SET change_count = change_count + 1 WHERE id = 1 "
                   "RETURNING change_count");
    if (next.Step() == SQLITE_ROW) revision = next.Int(0);
    // RETURNING yields one row, and the statement must then finish; anything else, or a zero
    // counter, fails the save.
    if (revision == 0 || next.Step() != SQLITE_DONE) status = NVAPI_ERROR;
  }
  for (std::int64_t pid : touched) {
    if (status != NVAPI_OK) break;
    Statement bump(db_, "UPDATE profile SET revision = ? WHERE id = ?");
    if (!bump.Bind(1, revision).Bind(2, pid).Run()) status = NVAPI_ERROR;
  }
  if (status == NVAPI_OK) {
    // A base change can alter own_in_base_count of every profile, so then all rows are recounted;
    // otherwise only the touched profiles are.
    if (baseSettingsTouched) {
      status = Exec(kRecountSet) ? NVAPI_OK : NVAPI_ERROR;
    } else {
      // The appended WHERE clause limits the recount UPDATE to one profile.
      std::string sql = std::string(kRecountSet) + " WHERE id = ?";
      for (std::int64_t pid : touched) {
        Statement r(db_, sql.c_str());
        if (!r.Bind(1, pid).Run()) status = NVAPI_ERROR;
      }
    }
  }
  if (status == NVAPI_OK && saved) {
    for (const Change& c : changes) {
      if (saved->count(c.profileKey)) continue;
      // One entry per profile key, at its first change in the log: its current row id and the new
      // revision, both 0 for a profile no longer in the store.
      SavedProfile& entry = (*saved)[c.profileKey];
      std::int64_t pid = profileId(c.profileKey);
      entry.dbId = pid;
      entry.revision = pid != 0 ? revision : 0;
    }
  }
  // Any failure rolls back the whole log, so the store keeps its earlier state and saved is
  // emptied.
  if (status == NVAPI_OK && Exec("COMMIT")) return NVAPI_OK;
  Exec("ROLLBACK");
  if (saved) saved->clear();
  // A failed COMMIT with status still OK reports NVAPI_ERROR; otherwise the status that stopped
  // the save, such as a revision conflict, is returned.
  return status == NVAPI_OK ? NVAPI_ERROR : status;
}

}  // namespace nvapi::driver
