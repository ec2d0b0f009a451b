/*
 * Implements the shared driver-test fixture: one process-wide DriverClient loaded and initialised
 * lazily, a fresh temporary folder per test whose database path reaches the driver through
 * GFXPICK_DRIVER_DB, and wrappers that build zeroed, versioned records before calling the driver.
 * SetUp must run before any helper, since dir_ and db_ come from it. Sessions opened through
 * OpenSession are remembered and destroyed in TearDown unless CloseSession removed them first.
 * QueryText and Execute open the database file directly with SQLite, and Run and Spawn start child
 * processes whose output goes to files.
 */
#include "driver_fixture.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "include/ascii.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "tests/support/environment.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace nvapi::testing {

// Only the code units before the first zero count, as measured by WideLength, so trailing garbage
// in a fixed-size field is ignored.
std::string Utf8(const NvUnicodeChar* field) {
  return platform::ToUtf8(std::u16string_view(field, platform::WideLength(field)));
}

void CopyName(NvUnicodeChar (&field)[kUnicodeStringMax], const std::string& utf8) {
  std::u16string w = platform::ToUtf16(utf8);
  // Truncates to leave room for the terminator: if kUnicodeStringMax were 4, "abcdef" would store
  // "abc" followed by a zero.
  std::size_t n = std::min<std::size_t>(w.size(), kUnicodeStringMax - 1);
  std::memcpy(field, w.data(), n * sizeof(char16_t));
  field[n] = 0;
}

// The returned pointer points into all, so it stays valid only while that vector is unchanged; the
// first match wins, and the result is null when no setting has the id.
const NVDRS_SETTING_V1* FindSetting(const std::vector<NVDRS_SETTING_V1>& all, NvU32 id) {
  for (const auto& s : all)
    if (s.settingId == id) return &s;
  return nullptr;
}

namespace {

// ASCII-only case folding, used by FindProfile to compare names.
std::string Lower(std::string s) { return AsciiLowerCopy(s); }

}  // namespace

DriverClient& DriverTest::Driver() {
  // A function-local static, so the library is loaded once per test process, shared by every test
  // and never freed. If Load succeeds but Initialize fails, the Initialize pointer is cleared so
  // that SetUp's check fails each test with a clear message.
  static DriverClient* client = [] {
    auto* c = new DriverClient;
    if (c->Load() && c->Initialize() != NVAPI_OK) c->Initialize = nullptr;
    return c;
  }();
  return *client;
}

void DriverTest::SetUp() {
  // Each test gets its own folder, and with it its own database, so no test sees another's
  // changes.
  dir_ = MakeTemporaryFolder("nvapi-test", platform::GetFolderPath(platform::Folder::Temp));
  ASSERT_FALSE(dir_.empty());
  db_ = dir_ + "/state/gfxpick/driver.db";  // folders created on first use
  // Set before any session is created so that the driver uses this test's file; a fault left over
  // from an earlier test is removed too.
  SetEnvironment("GFXPICK_DRIVER_DB", db_.c_str());
  UnsetEnvironment("GFXPICK_DRIVER_FAULTS");
  ASSERT_NE(Driver().query, nullptr) << "the driver module cannot be loaded";
  ASSERT_NE(Driver().Initialize, nullptr) << "NvAPI_Initialize failed";
}

void DriverTest::TearDown() {
  UnsetEnvironment("GFXPICK_DRIVER_FAULTS");
  // Destroys only the sessions still tracked, which excludes those already passed to CloseSession,
  // then removes the folder while ignoring errors.
  for (auto s : sessions_) Driver().DestroySession(s);
  sessions_.clear();
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

NvDRSSessionHandle DriverTest::OpenSession(bool load) {
  NvDRSSessionHandle s = nullptr;
  // EXPECT rather than ASSERT, so a failed create returns null and the test goes on; a null handle
  // is never tracked.
  EXPECT_EQ(Driver().CreateSession(&s), NVAPI_OK);
  if (s) sessions_.push_back(s);
  // With load false the session stays empty, which the enumeration tests rely on.
  if (s && load) EXPECT_EQ(Driver().LoadSettings(s), NVAPI_OK);
  return s;
}

void DriverTest::CloseSession(NvDRSSessionHandle s) {
  EXPECT_EQ(Driver().DestroySession(s), NVAPI_OK);
  // Removed from tracking so TearDown does not destroy it a second time.
  std::erase(sessions_, s);
}

NvDRSProfileHandle DriverTest::FindProfile(NvDRSSessionHandle s, const std::string& name) {
  NvDRSProfileHandle p = nullptr;
  // Indexes from zero until the driver returns anything but OK; profiles whose info cannot be read
  // are skipped rather than ending the search.
  for (NvU32 i = 0; Driver().EnumProfiles(s, i, &p) == NVAPI_OK; ++i) {
    auto info = Info(s, p);
    if (info && Lower(Utf8(info->profileName)) == Lower(name)) return p;
  }
  return nullptr;
}

NvAPI_Status DriverTest::CreateProfile(NvDRSSessionHandle s, const std::string& name,
                                       NvDRSProfileHandle* out) {
  // Heap-allocated and zeroed so that every field other than the version and name is zero.
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  *info = {};
  info->version = NVDRS_PROFILE_VER1;
  CopyName(info->profileName, name);
  return Driver().CreateProfile(s, info.get(), out);
}

NvAPI_Status DriverTest::CreateApplication(NvDRSSessionHandle s, NvDRSProfileHandle p,
                                           const std::string& name) {
  auto app = std::make_unique<NVDRS_APPLICATION_V1>();
  *app = {};
  app->version = NVDRS_APPLICATION_VER_V1;
  CopyName(app->appName, name);
  CopyName(app->userFriendlyName, name);
  return Driver().CreateApplication(s, p, app.get());
}

NvAPI_Status DriverTest::SetDword(NvDRSSessionHandle s, NvDRSProfileHandle p, NvU32 id,
                                  NvU32 value) {
  // settingType is left at zero, the value the misuse tests treat as a dword.
  auto rec = std::make_unique<NVDRS_SETTING_V1>();
  *rec = {};
  rec->version = NVDRS_SETTING_VER1;
  rec->settingId = id;
  rec->currentValue.u32Value = value;
  return Driver().SetSetting(s, p, rec.get());
}

std::unique_ptr<NVDRS_PROFILE_V1> DriverTest::Info(NvDRSSessionHandle s, NvDRSProfileHandle p) {
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  *info = {};
  info->version = NVDRS_PROFILE_VER1;
  // Returns null instead of failing the test, so callers decide whether an unreadable profile is
  // an error.
  if (Driver().GetProfileInfo(s, p, info.get()) != NVAPI_OK) return nullptr;
  return info;
}

std::vector<NVDRS_SETTING_V1> DriverTest::Settings(NvDRSSessionHandle s, NvDRSProfileHandle p) {
  auto info = Info(s, p);
  // The setting count comes from the profile info, then a single EnumSettings call fills an array
  // of that size; only the first record's version word is set before the call.
  if (!info || info->numOfSettings == 0) return {};
  std::vector<NVDRS_SETTING_V1> all(info->numOfSettings);
  all[0].version = NVDRS_SETTING_VER1;
  NvU32 count = info->numOfSettings;
  EXPECT_EQ(Driver().EnumSettings(s, p, 0, &count, all.data()), NVAPI_OK);
  EXPECT_EQ(count, info->numOfSettings) << "numOfSettings differs from what EnumSettings reports";
  // Trimmed to the count the driver reported, so a short answer leaves no zeroed records at the
  // end.
  all.resize(count);
  return all;
}

std::vector<std::string> DriverTest::ProfileNames(NvDRSSessionHandle s) {
  std::vector<std::string> names;
  NvDRSProfileHandle p = nullptr;
  for (NvU32 i = 0; Driver().EnumProfiles(s, i, &p) == NVAPI_OK; ++i) {
    auto info = Info(s, p);
    // The placeholder keeps each name at the same position as its enumeration index.
    names.push_back(info ? Utf8(info->profileName) : std::string("<unreadable>"));
  }
  return names;
}

long long DriverTest::QueryInt(const std::string& sql) {
  std::string text = QueryText(sql);
  // -1 when QueryText found no row, a NULL value or a failure; text that is not a number makes
  // stoll throw.
  return text.empty() ? -1 : std::stoll(text);
}

std::string DriverTest::QueryText(const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  // Opened read-only, so a query cannot change the file; on any failure the result stays empty.
  if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

void DriverTest::Execute(const std::string& sql) {
  sqlite3* db = nullptr;
  // Opened without the create flag, so the file must already exist; an ASSERT failure returns from
  // Execute early.
  ASSERT_EQ(sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  // The error text from sqlite3_exec is freed whether or not one was set.
  sqlite3_free(error);
  sqlite3_close(db);
}

// Returns as soon as the child starts; standard output goes to outFile, and the caller must pass
// the id to Wait.
ProcessId DriverTest::Spawn(const std::vector<std::string>& argv, const std::string& outFile) {
  ProcessStart start;
  start.args = argv;
  start.output = outFile;
  return StartProcess(start);
}

int DriverTest::Wait(ProcessId pid) { return WaitProgram(pid); }

ProcessResult DriverTest::Run(const std::vector<std::string>& argv) {
  // Both files are fixed names in the test folder, overwritten by each Run, so Run calls must not
  // overlap; the call blocks until the child exits.
  std::string out = dir_ + "/out.txt", err = dir_ + "/err.txt";
  ProcessStart start;
  start.args = argv;
  start.output = out;
  start.errorOutput = err;
  ProcessId pid = StartProcess(start);
  ProcessResult r;
  r.status = Wait(pid);
  r.out = ReadWholeFile(out);
  r.err = ReadWholeFile(err);
  return r;
}

}  // namespace nvapi::testing
