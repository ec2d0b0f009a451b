// The tests' driver library. Environment read when it is loaded:
//   FAKE_NVAPI_INITIALIZE_STATUS  status NvAPI_Initialize returns (default 0)
//   FAKE_NVAPI_UNLOAD_DELAY_MS    time its unloading takes

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drivers/nvapi/nvapi_abi.h"
#include "include/ascii.h"
#include "tests/gfxpick/fake_driver/fake_driver_control.h"

using namespace nvapi;

// C linkage and default visibility let the program and the tests look these functions up by their
// plain names in the loaded library.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Returned by DeleteProfileSetting when no setting with that id is in the current-profile
// location.
constexpr NvAPI_Status kSettingNotFound = -102;

// One record: binary holds the bytes for NVDRS_BINARY_TYPE, and value is used for the other types.
struct Setting {
  NvU32 id = 0;
  NvU32 type = 0;
  NvU32 location = 0;
  NvU32 value = 0;
  std::vector<NvU8> binary;
  std::u16string name;
};

// A deleted profile is only marked, not erased, so indices from fake_AddProfile stay valid and
// FromHandle turns its handle away.
struct Profile {
  std::u16string name;
  std::vector<std::u16string> applications;
  std::vector<Setting> settings;
  bool deleted = false;
};

// nthCall 0 makes every call of the operation fail; otherwise only the call with that count,
// starting at 1, fails.
struct Fault {
  NvAPI_Status status;
  NvU32 nthCall;
};

// The single in-memory database behind every entry point and export; calls counts each operation
// for nthCall, queries counts QueryInterface lookups, and hidden operations are looked up as null.
struct Store {
  // unique_ptr keeps each Profile at a fixed address when the vector grows, because that address
  // is the profile's handle.
  std::vector<std::unique_ptr<Profile>> profiles;
  std::map<NvU32, Fault> faults;
  std::map<NvU32, NvU32> calls;
  std::map<NvU32, int> queries;
  unsigned malformed = 0;
  bool diagnoseBefore = false;
  bool diagnoseAfter = false;
  std::string log;
  std::string diagnosticLog;
  std::map<NvU32, bool> hidden;
  int saves = 0;
  int openSessions = 0;
};

// A function-local static is built on first use, whichever entry point runs first.
Store& TheStore() {
  static Store store;
  return store;
}

// Only its address matters: every session handed out is this address, so any other handle fails
// the comparisons.
int sessionToken;
NvDRSSessionHandle TheSession() { return reinterpret_cast<NvDRSSessionHandle>(&sessionToken); }

const char* OpName(NvU32 id) {
  switch (Op(id)) {
    case Op::Initialize:
      return "Initialize";
    case Op::GetErrorMessage:
      return "GetErrorMessage";
    case Op::DRS_CreateSession:
      return "CreateSession";
    case Op::DRS_LoadSettings:
      return "LoadSettings";
    case Op::DRS_EnumProfiles:
      return "EnumProfiles";
    case Op::DRS_GetProfileInfo:
      return "GetProfileInfo";
    case Op::DRS_CreateProfile:
      return "CreateProfile";
    case Op::DRS_CreateApplication:
      return "CreateApplication";
    case Op::DRS_DeleteProfile:
      return "DeleteProfile";
    case Op::DRS_EnumSettings:
      return "EnumSettings";
    case Op::DRS_SetSetting:
      return "SetSetting";
    case Op::DRS_DeleteProfileSetting:
      return "DeleteProfileSetting";
    case Op::DRS_SaveSettings:
      return "SaveSettings";
    case Op::DRS_DestroySession:
      return "DestroySession";
    default:
      return "?";
  }
}

// Logs the call; the injected status when this call is to fail.
bool Faulted(Op op, NvAPI_Status& status, const std::string& detail = "") {
  Store& store = TheStore();
  NvU32 id = NvU32(op);
  // The call is logged before the fault check, so failed calls appear in the log too.
  store.log += OpName(id) + detail + "\n";
  // The count grows before the fault check, so failed calls count as well: with nthCall 2 the
  // first call passes, the second fails and the third passes.
  NvU32 n = ++store.calls[id];
  auto fault = store.faults.find(id);
  if (fault == store.faults.end()) return false;
  if (fault->second.nthCall != 0 && fault->second.nthCall != n) return false;
  status = fault->second.status;
  return true;
}

// Live profiles in creation order; deleting one shifts the enumeration index of every later
// profile down by one.
std::vector<Profile*> LiveProfiles() {
  std::vector<Profile*> live;
  for (auto& p : TheStore().profiles)
    if (!p->deleted) live.push_back(p.get());
  return live;
}

// The handle is compared with each owned pointer, so a handle that is unknown or deleted gives
// null without being dereferenced.
Profile* FromHandle(NvDRSProfileHandle handle) {
  for (auto& p : TheStore().profiles)
    if (reinterpret_cast<NvDRSProfileHandle>(p.get()) == handle && !p->deleted) return p.get();
  return nullptr;
}

// Clears the whole field first and copies at most kUnicodeStringMax - 1 characters, so the last
// slot stays a terminator; with kFakeUnterminatedNames every slot is 'N' instead.
void CopyName(NvUnicodeChar* field, const std::u16string& text) {
  std::memset(field, 0, sizeof(NvUnicodeChar) * kUnicodeStringMax);
  if (TheStore().malformed & kFakeUnterminatedNames) {
    for (int i = 0; i < kUnicodeStringMax; ++i) field[i] = u'N';
    return;
  }
  for (std::size_t i = 0; i < text.size() && i + 1 < kUnicodeStringMax; ++i) field[i] = text[i];
}

// Stops at the first zero or at the end of the field, so a field without a terminator is still
// read within bounds.
std::u16string FieldText(const NvUnicodeChar* field) {
  std::u16string text;
  for (int i = 0; i < kUnicodeStringMax && field[i]; ++i) text.push_back(field[i]);
  return text;
}

bool SameNameNoCase(const std::u16string& a, const std::u16string& b) {
  return EqualAsciiNoCase(a, b);
}

NvAPI_Status Initialize() {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::Initialize, status)) return status;
  // Read on every call; atoi turns text that is not a number into 0.
  const char* forced = std::getenv("FAKE_NVAPI_INITIALIZE_STATUS");
  return forced ? NvAPI_Status(std::atoi(forced)) : NVAPI_OK;
}

NvAPI_Status GetErrorMessage(NvAPI_Status code, char text[kShortStringMax]) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::GetErrorMessage, status)) return status;
  // Fills every byte with 'x', leaving no terminator.
  if (TheStore().malformed & kFakeUnterminatedErrorText) {
    std::memset(text, 'x', kShortStringMax);
    return NVAPI_OK;
  }
  // snprintf cuts long text to fit and terminates it.
  std::snprintf(text, kShortStringMax, "fake status %d", int(code));
  return NVAPI_OK;
}

NvAPI_Status CreateSession(NvDRSSessionHandle* session) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_CreateSession, status)) return status;
  // Faults are checked before the arguments, so an injected status wins even when the arguments
  // are invalid.
  if (!session) return NVAPI_INVALID_ARGUMENT;
  *session = TheSession();
  // Paired with the decrement in DestroySession, so a count above zero shows a session that was
  // never closed.
  ++TheStore().openSessions;
  return NVAPI_OK;
}

NvAPI_Status LoadSettings(NvDRSSessionHandle session) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_LoadSettings, status)) return status;
  return session == TheSession() ? NVAPI_OK : NVAPI_INVALID_HANDLE;
}

NvAPI_Status EnumProfiles(NvDRSSessionHandle session, NvU32 index, NvDRSProfileHandle* profile) {
  NvAPI_Status status = NVAPI_OK;
  // The index goes into the log line, e.g. "EnumProfiles 0".
  if (Faulted(Op::DRS_EnumProfiles, status, " " + std::to_string(index))) return status;
  if (session != TheSession() || !profile) return NVAPI_INVALID_ARGUMENT;
  auto live = LiveProfiles();
  // Returns the first live profile for every index; the list ends only if no profile is live.
  if (TheStore().malformed & kFakeEndlessProfiles) {
    if (live.empty()) return NVAPI_END_ENUMERATION;
    *profile = reinterpret_cast<NvDRSProfileHandle>(live[0]);
    return NVAPI_OK;
  }
  if (index >= live.size()) return NVAPI_END_ENUMERATION;
  *profile = reinterpret_cast<NvDRSProfileHandle>(live[index]);
  return NVAPI_OK;
}

NvAPI_Status GetProfileInfo(NvDRSSessionHandle session, NvDRSProfileHandle handle,
                            NVDRS_PROFILE_V1* info) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_GetProfileInfo, status)) return status;
  Profile* profile = FromHandle(handle);
  if (session != TheSession() || !profile || !info) return NVAPI_INVALID_ARGUMENT;
  // The version is checked before anything is written into info.
  if (info->version != NVDRS_PROFILE_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  CopyName(info->profileName, profile->name);
  info->numOfApps = NvU32(profile->applications.size());
  info->numOfSettings = NvU32(profile->settings.size());
  // Replaces the real count after it has been set.
  if (TheStore().malformed & kFakeHugeSettingsCount) info->numOfSettings = 0xFFFFFFFFu;
  return NVAPI_OK;
}

NvAPI_Status CreateProfile(NvDRSSessionHandle session, NVDRS_PROFILE_V1* info,
                           NvDRSProfileHandle* handle) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_CreateProfile, status)) return status;
  if (session != TheSession() || !info || !handle) return NVAPI_INVALID_ARGUMENT;
  if (info->version != NVDRS_PROFILE_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  auto profile = std::make_unique<Profile>();
  // Names are not checked for duplicates: two profiles may share a name, and fake_FindProfile
  // finds the earlier one.
  profile->name = FieldText(info->profileName);
  *handle = reinterpret_cast<NvDRSProfileHandle>(profile.get());
  TheStore().profiles.push_back(std::move(profile));
  return NVAPI_OK;
}

NvAPI_Status CreateApplication(NvDRSSessionHandle session, NvDRSProfileHandle handle,
                               NVDRS_APPLICATION_V1* application) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_CreateApplication, status)) return status;
  Profile* profile = FromHandle(handle);
  if (session != TheSession() || !profile || !application) return NVAPI_INVALID_ARGUMENT;
  if (application->version != NVDRS_APPLICATION_VER_V1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  // Appended with no duplicate check.
  profile->applications.push_back(FieldText(application->appName));
  return NVAPI_OK;
}

NvAPI_Status DeleteProfile(NvDRSSessionHandle session, NvDRSProfileHandle handle) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_DeleteProfile, status)) return status;
  Profile* profile = FromHandle(handle);
  if (session != TheSession() || !profile) return NVAPI_INVALID_ARGUMENT;
  // Later calls with this handle get NVAPI_INVALID_ARGUMENT from FromHandle.
  profile->deleted = true;
  return NVAPI_OK;
}

void FillSetting(NVDRS_SETTING_V1& record, const Setting& setting) {
  // The caller's version is saved across the memset and written back.
  NvU32 version = record.version;
  std::memset(&record, 0, sizeof record);
  record.version = version;
  CopyName(record.settingName, setting.name);
  record.settingId = setting.id;
  record.settingType = setting.type;
  record.settingLocation = setting.location;
  if (setting.type == NVDRS_BINARY_TYPE) {
    auto& binary = record.currentValue.binaryValue;
    binary.valueLength = NvU32(setting.binary.size());
    // Copies the stored bytes; kFakeOversizedBinaryLength changes only the length field, not what
    // is copied.
    std::memcpy(binary.valueData, setting.binary.data(), setting.binary.size());
    if (TheStore().malformed & kFakeOversizedBinaryLength) binary.valueLength = 100000;
  } else {
    record.currentValue.u32Value = setting.value;
  }
}

NvAPI_Status EnumSettings(NvDRSSessionHandle session, NvDRSProfileHandle handle, NvU32 start,
                          NvU32* count, NVDRS_SETTING_V1* settings) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_EnumSettings, status)) return status;
  Profile* profile = FromHandle(handle);
  if (session != TheSession() || !profile || !count || !settings) return NVAPI_INVALID_ARGUMENT;
  // Only the first record's version is checked.
  if (settings[0].version != NVDRS_SETTING_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  // An empty profile ends the enumeration at start 0.
  if (start >= profile->settings.size()) return NVAPI_END_ENUMERATION;
  NvU32 filled = 0;
  // Fills at most *count records from start: with 5 settings, start 2 and *count 10, three records
  // are filled and *count becomes 3, or 3 * 2 + 5 = 11 with kFakeInflatedSettingsCount.
  for (NvU32 i = start; i < profile->settings.size() && filled < *count; ++i, ++filled) {
    settings[filled].version = NVDRS_SETTING_VER1;
    FillSetting(settings[filled], profile->settings[i]);
  }
  *count = filled;
  if (TheStore().malformed & kFakeInflatedSettingsCount) *count = filled * 2 + 5;
  return NVAPI_OK;
}

Setting* FindSetting(Profile& profile, NvU32 id) {
  for (auto& s : profile.settings)
    if (s.id == id) return &s;
  return nullptr;
}

NvAPI_Status SetSetting(NvDRSSessionHandle session, NvDRSProfileHandle handle,
                        NVDRS_SETTING_V1* record) {
  NvAPI_Status status = NVAPI_OK;
  // The detail is built before the fault check, so even a failed call is logged with its id and
  // value: id 0x1234 with value 1 gives " 00001234=1".
  char detail[32] = "";
  if (record)
    std::snprintf(detail, sizeof detail, " %08X=%X", record->settingId,
                  record->currentValue.u32Value);
  if (Faulted(Op::DRS_SetSetting, status, detail)) return status;
  Profile* profile = FromHandle(handle);
  if (session != TheSession() || !profile || !record) return NVAPI_INVALID_ARGUMENT;
  if (record->version != NVDRS_SETTING_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  // An existing setting with this id is updated in place; otherwise a new one with an empty name
  // is appended.
  Setting* setting = FindSetting(*profile, record->settingId);
  if (!setting) {
    profile->settings.push_back(Setting{});
    setting = &profile->settings.back();
    setting->id = record->settingId;
  }
  setting->type = record->settingType;
  // The current-profile location is always stored, so DeleteProfileSetting can later remove this
  // setting.
  setting->location = NVDRS_CURRENT_PROFILE_LOCATION;
  setting->value = record->currentValue.u32Value;
  return NVAPI_OK;
}

NvAPI_Status DeleteProfileSetting(NvDRSSessionHandle session, NvDRSProfileHandle handle, NvU32 id) {
  NvAPI_Status status = NVAPI_OK;
  char detail[16];
  std::snprintf(detail, sizeof detail, " %08X", id);
  if (Faulted(Op::DRS_DeleteProfileSetting, status, detail)) return status;
  Profile* profile = FromHandle(handle);
  if (session != TheSession() || !profile) return NVAPI_INVALID_ARGUMENT;
  for (auto it = profile->settings.begin(); it != profile->settings.end(); ++it) {
    // Only a setting in the current-profile location is removed; one seeded with another location
    // is left alone, and the call returns kSettingNotFound.
    if (it->id == id && it->location == NVDRS_CURRENT_PROFILE_LOCATION) {
      profile->settings.erase(it);
      return NVAPI_OK;
    }
  }
  return kSettingNotFound;
}

NvAPI_Status SaveSettings(NvDRSSessionHandle session) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_SaveSettings, status)) return status;
  if (session != TheSession()) return NVAPI_INVALID_HANDLE;
  // Counts only saves that succeed.
  ++TheStore().saves;
  return NVAPI_OK;
}

NvAPI_Status DestroySession(NvDRSSessionHandle session) {
  NvAPI_Status status = NVAPI_OK;
  if (Faulted(Op::DRS_DestroySession, status)) return status;
  if (session != TheSession()) return NVAPI_INVALID_HANDLE;
  --TheStore().openSessions;
  return NVAPI_OK;
}

// Handed out by nvapi_QueryInterface only while fake_SetDiagnostics has switched this hook on.
void DiagnoseBefore(NvU32 id) {
  TheStore().diagnosticLog += std::string("before ") + OpName(id) + "\n";
}

void DiagnoseAfter(NvU32 id, NvAPI_Status status) {
  TheStore().diagnosticLog +=
      std::string("after ") + OpName(id) + " " + std::to_string(status) + "\n";
}

// Runs when the library is unloaded and sleeps for the given number of milliseconds, which makes
// unloading slow.
__attribute__((destructor)) void SlowUnload() {
  if (const char* delay = std::getenv("FAKE_NVAPI_UNLOAD_DELAY_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
}

}  // namespace

// Every lookup is counted, including hidden and unknown ids; a hidden id gives null before the
// switch is reached.
FAKE_EXPORT void* nvapi_QueryInterface(NvU32 id) {
  Store& store = TheStore();
  ++store.queries[id];
  if (store.hidden[id]) return nullptr;
  switch (Op(id)) {
    case Op::Initialize:
      return reinterpret_cast<void*>(&Initialize);
    case Op::GetErrorMessage:
      return reinterpret_cast<void*>(&GetErrorMessage);
    case Op::DRS_CreateSession:
      return reinterpret_cast<void*>(&CreateSession);
    case Op::DRS_LoadSettings:
      return reinterpret_cast<void*>(&LoadSettings);
    case Op::DRS_EnumProfiles:
      return reinterpret_cast<void*>(&EnumProfiles);
    case Op::DRS_GetProfileInfo:
      return reinterpret_cast<void*>(&GetProfileInfo);
    case Op::DRS_CreateProfile:
      return reinterpret_cast<void*>(&CreateProfile);
    case Op::DRS_CreateApplication:
      return reinterpret_cast<void*>(&CreateApplication);
    case Op::DRS_DeleteProfile:
      return reinterpret_cast<void*>(&DeleteProfile);
    case Op::DRS_EnumSettings:
      return reinterpret_cast<void*>(&EnumSettings);
    case Op::DRS_SetSetting:
      return reinterpret_cast<void*>(&SetSetting);
    case Op::DRS_DeleteProfileSetting:
      return reinterpret_cast<void*>(&DeleteProfileSetting);
    case Op::DRS_SaveSettings:
      return reinterpret_cast<void*>(&SaveSettings);
    case Op::DRS_DestroySession:
      return reinterpret_cast<void*>(&DestroySession);
    case Op::DiagnosticBefore:
      return store.diagnoseBefore ? reinterpret_cast<void*>(&DiagnoseBefore) : nullptr;
    case Op::DiagnosticAfter:
      return store.diagnoseAfter ? reinterpret_cast<void*>(&DiagnoseAfter) : nullptr;
    default:
      return nullptr;
  }
}

// Leaves queries, hidden and the diagnostic switches unchanged; only profiles, faults, call
// counts, logs and counters start over.
FAKE_EXPORT void fake_Reset() {
  Store& store = TheStore();
  store.profiles.clear();
  store.faults.clear();
  store.calls.clear();
  store.malformed = 0;
  store.log.clear();
  store.diagnosticLog.clear();
  store.saves = 0;
  store.openSessions = 0;
}

// Returns the index into profiles, which counts deleted profiles as well; fake_FindProfile uses
// the same indexing.
FAKE_EXPORT int fake_AddProfile(const char16_t* name) {
  auto profile = std::make_unique<Profile>();
  profile->name = name;
  TheStore().profiles.push_back(std::move(profile));
  return int(TheStore().profiles.size()) - 1;
}

FAKE_EXPORT void fake_AddSetting(int profile, std::uint32_t id, std::uint32_t type,
                                 std::uint32_t location, std::uint32_t value,
                                 const char16_t* name) {
  Setting setting;
  setting.id = id;
  setting.type = type;
  setting.location = location;
  setting.value = value;
  setting.name = name ? name : u"";
  // at() throws when the profile index is out of range.
  TheStore().profiles.at(std::size_t(profile))->settings.push_back(setting);
}

FAKE_EXPORT void fake_AddBinarySetting(int profile, std::uint32_t id, std::uint32_t length,
                                       const std::uint8_t* bytes) {
  Setting setting;
  setting.id = id;
  setting.type = NVDRS_BINARY_TYPE;
  setting.binary.assign(bytes, bytes + length);
  setting.name = u"Binary setting";
  TheStore().profiles.at(std::size_t(profile))->settings.push_back(setting);
}

// Replaces any earlier fault for this operation; the call count is not reset, so nthCall counts
// from the last fake_Reset.
FAKE_EXPORT void fake_SetFault(std::uint32_t op, std::int32_t status, std::uint32_t nthCall) {
  TheStore().faults[op] = Fault{status, nthCall};
}

FAKE_EXPORT void fake_HideOperation(std::uint32_t op) { TheStore().hidden[op] = true; }

FAKE_EXPORT void fake_SetMalformed(unsigned flags) { TheStore().malformed = flags; }

FAKE_EXPORT void fake_SetDiagnostics(int before, int after) {
  TheStore().diagnoseBefore = before != 0;
  TheStore().diagnoseAfter = after != 0;
}

// Points into the store's string and is valid only until the log changes again.
FAKE_EXPORT const char* fake_CallLog() { return TheStore().log.c_str(); }
FAKE_EXPORT const char* fake_DiagnosticLog() { return TheStore().diagnosticLog.c_str(); }

// Skips deleted profiles and matches names by ASCII letters without regard to case; the first
// match wins.
FAKE_EXPORT int fake_FindProfile(const char16_t* name) {
  auto& profiles = TheStore().profiles;
  for (std::size_t i = 0; i < profiles.size(); ++i)
    if (!profiles[i]->deleted && SameNameNoCase(profiles[i]->name, name)) return int(i);
  return -1;
}

// Counts live profiles only, although profile indices include deleted ones.
FAKE_EXPORT int fake_ProfileCount() { return int(LiveProfiles().size()); }

FAKE_EXPORT int fake_ApplicationCount(int profile) {
  return int(TheStore().profiles.at(std::size_t(profile))->applications.size());
}

FAKE_EXPORT const char16_t* fake_ApplicationName(int profile, int index) {
  return TheStore().profiles.at(std::size_t(profile))->applications.at(std::size_t(index)).c_str();
}

FAKE_EXPORT int fake_SaveCount() { return TheStore().saves; }
FAKE_EXPORT int fake_OpenSessions() { return TheStore().openSessions; }
// operator[] adds a zero entry for an id that has never been queried.
FAKE_EXPORT int fake_QueryCount(std::uint32_t id) { return TheStore().queries[id]; }
