// A settings database damaged or written by someone else: random rows (any
// column type, bad UTF-8, oversized values, wrong counts, orphans) put into
// a fresh database, which the driver then loads, enumerates, changes and
// saves. Every record handed out must stay within its bounds.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/nvapi/nvapi_abi.h"

// The driver's entry point, linked into this fuzzer; every operation is reached through it by id.
extern "C" void* nvapi_QueryInterface(nvapi::NvU32 id);

namespace {

using namespace nvapi;

template <typename Fn>
Fn Get(Op op) {
  // Looks the operation up on every call and casts it to the given function type, so each Op must
  // be paired with its matching typedef.
  return reinterpret_cast<Fn>(nvapi_QueryInterface(static_cast<NvU32>(op)));
}

// Chosen once in LLVMFuzzerInitialize and handed to the driver through GFXPICK_DRIVER_DB.
std::string g_db;
std::string g_seeded;  // the freshly created database, copied for every input

// Reads the whole file in 64 KiB chunks. A missing or unreadable file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

// Removes the database along with its -wal and -shm files, so the next open starts from the copied
// seed alone.
void RemoveDatabase() {
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((g_db + suffix).c_str());
}

// Binds parameter i with one of six shapes chosen by the input: null, any 64-bit integer, a small
// integer, a double, text or a blob. Text and blobs may grow by up to 9000 extra bytes.
void BindRandom(FuzzedDataProvider& in, sqlite3_stmt* st, int i) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
      sqlite3_bind_null(st, i);
      break;
    case 1:
      sqlite3_bind_int64(st, i, in.ConsumeIntegral<std::int64_t>());
      break;
    case 2:
      // The range -2 to 8 keeps to small numbers, negatives included.
      sqlite3_bind_int64(st, i, in.ConsumeIntegralInRange<std::int64_t>(-2, 8));
      break;
    case 3:
      sqlite3_bind_double(st, i, in.ConsumeFloatingPoint<double>());
      break;
    case 4: {
      std::string s = in.ConsumeRandomLengthString(64);
      if (in.ConsumeBool()) s.append(in.ConsumeIntegralInRange<std::size_t>(0, 9000), 'n');
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since s is destroyed at the end of this
      // case.
      sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    default: {
      std::vector<std::uint8_t> b =
          in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<int>(0, 64));
      // Bytes added by resize are zero.
      b.resize(b.size() + (in.ConsumeBool() ? in.ConsumeIntegralInRange<std::size_t>(0, 9000) : 0));
      sqlite3_bind_blob(st, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// Applies up to 16 random statements to the seeded database in one transaction. With foreign keys
// off, orphan rows and children of deleted profiles can stay in.
void Damage(FuzzedDataProvider& in) {
  static const char* const kStatements[] = {
      "INSERT OR REPLACE INTO profile(id, name, name_key, gpu_support, is_predefined, is_base, "
      "app_count, own_count, own_in_base_count) VALUES(?,?,?,?,?,?,?,?,?)",
      "INSERT OR REPLACE INTO application(id, profile_id, name, name_key, friendly_name, "
      "launcher, is_predefined) VALUES(?,?,?,?,?,?,?)",
      "INSERT OR REPLACE INTO setting(profile_id, setting_id, type, value, predefined_valid, "
      "predefined_value, current_is_predefined) VALUES(?,?,?,?,?,?,?)",
      "UPDATE profile SET app_count = ?, own_count = ?, own_in_base_count = ? WHERE id = ?",
      "UPDATE setting SET type = ?, value = ? WHERE profile_id = ?",
      "DELETE FROM profile WHERE id = ?",
  };
  sqlite3* db = nullptr;
  if (sqlite3_open(g_db.c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_exec(db, "PRAGMA foreign_keys=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr,
               nullptr);
  for (int n = 0; n < 16 && in.remaining_bytes() > 0; ++n) {
    const char* sql = kStatements[in.ConsumeIntegralInRange<int>(0, 5)];
    sqlite3_stmt* st = nullptr;
    // The statements are fixed text, so a failed prepare means the tables lack the columns they
    // name, and the run aborts.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
    // SQLite numbers parameters from 1.
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) BindRandom(in, st, i);
    sqlite3_step(st);  // constraint failures are fine
    sqlite3_finalize(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Goes through up to 64 profiles. For each one it reads the info, then the settings and
// applications into arrays sized from the reported counts and clamped, so a damaged count cannot
// force a huge allocation.
void Walk(NvDRSSessionHandle s) {
  auto info = std::make_unique<NVDRS_PROFILE_V1>();
  NvDRSProfileHandle p = nullptr;
  for (NvU32 i = 0; i < 64 && Get<NvAPI_DRS_EnumProfiles_t>(Op::DRS_EnumProfiles)(s, i, &p) == 0;
       ++i) {
    *info = {};
    info->version = NVDRS_PROFILE_VER1;
    if (Get<NvAPI_DRS_GetProfileInfo_t>(Op::DRS_GetProfileInfo)(s, p, info.get()) != 0) continue;
    // A count of 0 still gives room for 1 record, and 5000 gives room for 32; the driver must then
    // report no more than that capacity.
    NvU32 capacity = std::clamp<NvU32>(info->numOfSettings, 1, 32);
    auto settings = std::make_unique<NVDRS_SETTING_V1[]>(capacity);
    // Only the first record carries the version word.
    settings[0].version = NVDRS_SETTING_VER1;
    NvU32 count = capacity;
    if (Get<NvAPI_DRS_EnumSettings_t>(Op::DRS_EnumSettings)(s, p, 0, &count, settings.get()) == 0) {
      // Either a count past the array or a binary length past kBinaryDataMax aborts the run.
      if (count > capacity) std::abort();
      for (NvU32 k = 0; k < count; ++k)
        if (settings[k].settingType == NVDRS_BINARY_TYPE &&
            settings[k].currentValue.binaryValue.valueLength > kBinaryDataMax)
          std::abort();
    }
    NvU32 appCapacity = std::clamp<NvU32>(info->numOfApps, 1, 8);
    auto apps = std::make_unique<NVDRS_APPLICATION_V1[]>(appCapacity);
    apps[0].version = NVDRS_APPLICATION_VER_V1;
    count = appCapacity;
    // The result is not checked here: a write past appCapacity records is caught by the exact-size
    // heap array.
    Get<NvAPI_DRS_EnumApplications_t>(Op::DRS_EnumApplications)(s, p, 0, &count, apps.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory file system when there is one: the database syncs cost nothing.
  char shm[] = "/dev/shm/fuzz-nvapi-db-XXXXXX";
  char tmp[] = "/tmp/fuzz-nvapi-db-XXXXXX";
  // mkdtemp fails where /dev/shm is absent, and /tmp is used instead.
  const char* dir = ::mkdtemp(shm);
  if (!dir) dir = ::mkdtemp(tmp);
  if (!dir) std::abort();
  g_db = std::string(dir) + "/driver.db";
  ::setenv("GFXPICK_DRIVER_DB", g_db.c_str(), 1);
  ::unsetenv("GFXPICK_DRIVER_FAULTS");
  // The driver is initialized once for the whole process.
  if (Get<NvAPI_Initialize_t>(Op::Initialize)() != NVAPI_OK) std::abort();
  NvDRSSessionHandle s = nullptr;
  // An empty session is opened and closed so the driver creates the database; those bytes become
  // the seed for every input.
  if (Get<NvAPI_DRS_CreateSession_t>(Op::DRS_CreateSession)(&s) != NVAPI_OK ||
      Get<NvAPI_DRS_DestroySession_t>(Op::DRS_DestroySession)(s) != NVAPI_OK)
    std::abort();
  g_seeded = ReadAll(g_db);  // the last close folded the log into the file
  // An empty seed would leave every input with no rows to damage.
  if (g_seeded.empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Removing the files first keeps stale log files from being applied to the fresh copy.
  RemoveDatabase();
  if (FILE* f = std::fopen(g_db.c_str(), "wb")) {
    std::fwrite(g_seeded.data(), 1, g_seeded.size(), f);
    std::fclose(f);
  }
  auto create = Get<NvAPI_DRS_CreateSession_t>(Op::DRS_CreateSession);
  auto destroy = Get<NvAPI_DRS_DestroySession_t>(Op::DRS_DestroySession);
  NvDRSSessionHandle s = nullptr;
  FuzzedDataProvider in(data, size);
  Damage(in);
  // A refused session simply ends the run.
  if (create(&s) != NVAPI_OK) return 0;
  // If loading fails on the damaged rows, only the session close follows.
  if (Get<NvAPI_DRS_LoadSettings_t>(Op::DRS_LoadSettings)(s) == NVAPI_OK) {
    Walk(s);
    // A change to the first profile, saved over the damaged rows, then read again.
    NvDRSProfileHandle p = nullptr;
    if (Get<NvAPI_DRS_EnumProfiles_t>(Op::DRS_EnumProfiles)(s, 0, &p) == NVAPI_OK) {
      auto rec = std::make_unique<NVDRS_SETTING_V1>();
      *rec = {};
      rec->version = NVDRS_SETTING_VER1;
      // Sets one id and deletes another on the first profile, so the save writes both a change and
      // a removal.
      rec->settingId = 0x10F9DC81;
      Get<NvAPI_DRS_SetSetting_t>(Op::DRS_SetSetting)(s, p, rec.get());
      Get<NvAPI_DRS_DeleteProfileSetting_t>(Op::DRS_DeleteProfileSetting)(s, p, 0x10F9DC80);
    }
    // The save's status is ignored; the second Walk reads back whatever the driver now holds.
    Get<NvAPI_DRS_SaveSettings_t>(Op::DRS_SaveSettings)(s);
    Walk(s);
  }
  // Closing must succeed however the rows were damaged.
  if (destroy(s) != NVAPI_OK) std::abort();
  return 0;
}
