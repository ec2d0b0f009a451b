// The library's one export and the operations behind it: each checks the
// records it is handed (version word, pointers, bounded texts, types and
// lengths) before the session sees plain values.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "drivers/module_export.h"
#include "drivers/nvapi/error_messages.h"
#include "drivers/nvapi/fault_list.h"
#include "drivers/nvapi/known_settings.h"
#include "drivers/nvapi/session.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "platform/text.h"

namespace nvapi::driver {
namespace {

// One per loaded library: every operation runs under lock, so two threads' operations never
// overlap, and sessions are keyed by the handle handed to callers.
struct DriverState {
  std::mutex lock;
  bool initialized = false;
  FaultInjector faults;
  FaultInjector pauses;        // GFXPICK_DRIVER_PAUSE, read like the faults
  std::string lastFileError;   // of this process, naming the file
  std::unordered_map<Handle, std::unique_ptr<Session>> sessions;
};

// Kept on the heap so no static destructor frees it; ReleaseState deletes it and clears the slot,
// and State() must not be reached after that.
DriverState*& StateSlot() {
  static DriverState* state = new DriverState;
  return state;
}

DriverState& State() { return *StateSlot(); }

// Runs when the library is unloaded (a failed initialisation unloads it) or
// at the very end of the process, after every caller's exit actions.
__attribute__((destructor)) void ReleaseState() {
  delete StateSlot();
  StateSlot() = nullptr;
}

// Runs an operation under the driver lock after the injected faults and the
// initialisation check.
template <typename Body>
NvAPI_Status Run(const char* operation, bool needsInit, Body body) {
  // Each call rereads both environment variables, so changing them between calls takes effect at
  // the next call. Injected faults come before the pause and the initialisation check, so a fault
  // is returned even before Initialize has run.
  DriverState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.faults.Configure(platform::GetEnvironmentVariable("GFXPICK_DRIVER_FAULTS"));
  if (auto injected = s.faults.OnCall(operation)) return *injected;
  // Tests stop the process here (between two of its calls) and continue it
  // when they have made their move.
  s.pauses.Configure(PauseListAsFaultList(platform::GetEnvironmentVariable("GFXPICK_DRIVER_PAUSE")));
  if (s.pauses.OnCall(operation)) platform::StopProcess();
  if (needsInit && !s.initialized) return NVAPI_API_NOT_INITIALIZED;
  return body(s);
}

// Null for a handle that was never issued or whose session was destroyed.
Session* FindSession(DriverState& s, NvDRSSessionHandle handle) {
  auto it = s.sessions.find(reinterpret_cast<Handle>(handle));
  return it == s.sessions.end() ? nullptr : it->second.get();
}

// Session and profile together; the status says which one is missing.
NvAPI_Status FindProfile(DriverState& s, NvDRSSessionHandle sh, NvDRSProfileHandle ph,
                         Session** session, Profile** profile) {
  *session = FindSession(s, sh);
  // The session is checked first: a bad session handle with any profile handle yields
  // INVALID_HANDLE, never PROFILE_NOT_FOUND.
  if (!*session) return NVAPI_INVALID_HANDLE;
  *profile = (*session)->Find(reinterpret_cast<Handle>(ph));
  return *profile ? NVAPI_OK : NVAPI_PROFILE_NOT_FOUND;
}

// A driver text field read as UTF-8; false when it has no terminator within
// the field, or is not valid UTF-16.
bool ReadField(const NvUnicodeChar (&field)[kUnicodeStringMax], std::string* out) {
  // The terminator is searched only within the fixed array, so a field filled entirely with
  // nonzero units is refused instead of being read past its end.
  const NvUnicodeChar* end =
      static_cast<const NvUnicodeChar*>(std::find(field, field + kUnicodeStringMax, u'\0'));
  if (end == field + kUnicodeStringMax) return false;
  bool ok = true;
  *out = platform::ToUtf8(std::u16string_view(field, static_cast<std::size_t>(end - field)), &ok);
  return ok;
}

// Stored names fit (the store refuses longer ones and bad UTF-8); one that did
// not would come out empty rather than cut in the middle of a character.
void WriteField(NvUnicodeChar (&field)[kUnicodeStringMax], const std::string& utf8) {
  // Room for the terminator is kept by limiting the conversion to kUnicodeStringMax - 1 units; an
  // empty name skips the conversion and gets only the terminator.
  int n = utf8.empty() ? 0
                       : platform::MultiByteToWideChar(platform::CP_UTF8, utf8.data(),
                                                       static_cast<int>(utf8.size()), field,
                                                       kUnicodeStringMax - 1);
  field[n] = u'\0';  // 0 also when it would not fit: stored names always do
}

// A dword copies its 32 bits; binary data is capped at kBinaryDataMax bytes with the length set to
// match; every other type is written as text of at most kUnicodeStringMax - 1 units plus a
// terminator.
void WriteValue(NVDRS_SETTING_VALUE& out, NvU32 type, const SettingValue& v) {
  if (type == NVDRS_DWORD_TYPE) {
    out.u32Value = v.u32;
  } else if (type == NVDRS_BINARY_TYPE) {
    std::size_t n = std::min(v.bytes.size(), static_cast<std::size_t>(kBinaryDataMax));
    out.binaryValue.valueLength = static_cast<NvU32>(n);
    if (n) std::memcpy(out.binaryValue.valueData, v.bytes.data(), n);
  } else {
    std::size_t n = std::min(v.text.size(), static_cast<std::size_t>(kUnicodeStringMax - 1));
    if (n) std::memcpy(out.wszValue, v.text.data(), n * sizeof(char16_t));
    out.wszValue[n] = u'\0';
  }
}

void FillSetting(NVDRS_SETTING_V1& rec, const EnumeratedSetting& e) {
  const StoredSetting& s = *e.setting;
  // Zeroed first, so fields left unset (the name of an unknown id, predefinedValue when not valid)
  // come out as zeros or empty text.
  std::memset(&rec, 0, sizeof rec);
  rec.version = NVDRS_SETTING_VER1;
  if (const KnownSetting* known = FindKnownSetting(s.id)) WriteField(rec.settingName, known->name);
  rec.settingId = s.id;
  rec.settingType = s.type;
  rec.settingLocation = e.location;
  rec.isCurrentPredefined = s.currentIsPredefined ? 1 : 0;
  rec.isPredefinedValid = s.predefinedValid ? 1 : 0;
  if (s.predefinedValid) WriteValue(rec.predefinedValue, s.type, s.predefined);
  WriteValue(rec.currentValue, s.type, s.current);
}

void FillApplication(NVDRS_APPLICATION_V1& rec, const Application& a) {
  std::memset(&rec, 0, sizeof rec);
  rec.version = NVDRS_APPLICATION_VER_V1;
  rec.isPredefined = a.predefined ? 1 : 0;
  WriteField(rec.appName, a.name);
  WriteField(rec.userFriendlyName, a.friendlyName);
  WriteField(rec.launcher, a.launcher);
}

// The caller's setting record as a stored value, or the reason it is refused.
NvAPI_Status ReadSetting(const NVDRS_SETTING_V1& rec, StoredSetting* out) {
  out->id = rec.settingId;
  out->type = rec.settingType;
  switch (rec.settingType) {
    case NVDRS_DWORD_TYPE:
      out->current.u32 = rec.currentValue.u32Value;
      break;
    case NVDRS_BINARY_TYPE: {
      NvU32 n = rec.currentValue.binaryValue.valueLength;
      if (n > static_cast<NvU32>(kBinaryDataMax)) return NVAPI_INVALID_ARGUMENT;
      const NvU8* data = rec.currentValue.binaryValue.valueData;
      out->current.bytes.assign(data, data + n);
      break;
    }
    case NVDRS_STRING_TYPE:
    case NVDRS_WSTRING_TYPE: {
      const NvUnicodeChar* w = rec.currentValue.wszValue;
      const NvUnicodeChar* end = std::find(w, w + kUnicodeStringMax, u'\0');
      if (end == w + kUnicodeStringMax) return NVAPI_INVALID_ARGUMENT;
      out->current.text.assign(w, end);
      break;
    }
    default:
      return NVAPI_INVALID_ARGUMENT;
  }
  const KnownSetting* known = FindKnownSetting(rec.settingId);
  if (known && known->type != rec.settingType) return NVAPI_SETTING_TYPE_MISMATCH;
  return NVAPI_OK;
}

// EnumSettings and EnumApplications: fill from `start` up to *count records.
template <typename Record, typename Item, typename FillFn>
NvAPI_Status FillArray(const std::vector<Item>& items, NvU32 start, NvU32* count, Record* out,
                       NvU32 version, FillFn fill) {
  // A start at or past the end gives END_ENUMERATION with *count 0. Otherwise *count is the
  // caller's capacity and comes back as the number filled; e.g. 5 items, start 3 and capacity 10
  // fill items 3 and 4 and set *count to 2.
  if (start >= items.size()) {
    *count = 0;
    return NVAPI_END_ENUMERATION;
  }
  NvU32 n = std::min<std::size_t>(*count, items.size() - start);
  for (NvU32 i = 0; i < n; ++i) {
    fill(out[i], items[start + i]);
    out[i].version = version;
  }
  *count = n;
  return NVAPI_OK;
}

// ---- the operations -------------------------------------------------------

NvAPI_Status Initialize() {
  // Needs no initialisation itself; repeated calls keep the flag set and return OK.
  return Run("NvAPI_Initialize", false, [](DriverState& s) {
    s.initialized = true;
    return NVAPI_OK;
  });
}

NvAPI_Status GetErrorMessage(NvAPI_Status status, char text[kShortStringMax]) {
  // Runs without initialisation, so a caller can get the text for NVAPI_API_NOT_INITIALIZED and
  // other early failures.
  return Run("NvAPI_GetErrorMessage", false, [&](DriverState&) {
    if (!text) return NVAPI_INVALID_ARGUMENT;
    WriteErrorMessage(status, text);
    return NVAPI_OK;
  });
}

// Each session opens its own store. On failure the path and reason go to lastFileError, and the
// status tells a file that is not a settings database apart from one that cannot be opened.
NvAPI_Status CreateSession(NvDRSSessionHandle* session) {
  return Run("NvAPI_DRS_CreateSession", true, [&](DriverState& s) {
    if (!session) return NVAPI_INVALID_ARGUMENT;
    std::string path = SettingsStore::DatabasePath();
    SettingsStore::OpenFailure failure = SettingsStore::OpenFailure::None;
    auto store = SettingsStore::Open(path, &failure);
    if (!store) {
      bool notOurs = failure == SettingsStore::OpenFailure::NotADatabase;
      s.lastFileError =
          path + (notOurs ? ": not a driver settings database" : ": cannot be opened");
      // A real driver logs such trouble; so does this one.
      platform::OutputDebugStringA(s.lastFileError.c_str());
      return notOurs ? NVAPI_NOT_A_SETTINGS_DATABASE : NVAPI_ERROR;
    }
    Handle h = NewHandle();
    s.sessions.emplace(h, std::make_unique<Session>(std::move(store)));
    *session = reinterpret_cast<NvDRSSessionHandle>(h);
    return NVAPI_OK;
  });
}

// Copies at most size - 1 characters and terminates them, e.g. size 5 with "abcdefg" gives "abcd".
// The text is never cleared on success, so it names the last failure of the process, or is empty
// when none occurred.
NvAPI_Status GetLastFileError(char* text, NvU32 size) {
  return Run("NvAPI_DRS_GetLastFileError", false, [&](DriverState& s) {
    if (!text || size == 0) return NVAPI_INVALID_ARGUMENT;
    std::size_t n = std::min<std::size_t>(s.lastFileError.size(), size - 1);
    std::memcpy(text, s.lastFileError.data(), n);
    text[n] = '\0';
    return NVAPI_OK;
  });
}

// erase returns how many entries went, so an unknown or already destroyed handle yields
// INVALID_HANDLE; erasing destroys the session and the store it owns.
NvAPI_Status DestroySession(NvDRSSessionHandle session) {
  return Run("NvAPI_DRS_DestroySession", true, [&](DriverState& s) {
    return s.sessions.erase(reinterpret_cast<Handle>(session)) ? NVAPI_OK : NVAPI_INVALID_HANDLE;
  });
}

NvAPI_Status LoadSettings(NvDRSSessionHandle session) {
  return Run("NvAPI_DRS_LoadSettings", true, [&](DriverState& s) {
    Session* ses = FindSession(s, session);
    return ses ? ses->Load() : NVAPI_INVALID_HANDLE;
  });
}

NvAPI_Status SaveSettings(NvDRSSessionHandle session) {
  return Run("NvAPI_DRS_SaveSettings", true, [&](DriverState& s) {
    Session* ses = FindSession(s, session);
    return ses ? ses->Save() : NVAPI_INVALID_HANDLE;
  });
}

// Whatever status ProfileAt returns, END_ENUMERATION included, is passed through; the handle is
// written only on OK.
NvAPI_Status EnumProfiles(NvDRSSessionHandle session, NvU32 index, NvDRSProfileHandle* profile) {
  return Run("NvAPI_DRS_EnumProfiles", true, [&](DriverState& s) {
    Session* ses = FindSession(s, session);
    if (!ses) return NVAPI_INVALID_HANDLE;
    if (!profile) return NVAPI_INVALID_ARGUMENT;
    Handle h = 0;
    NvAPI_Status status = ses->ProfileAt(index, &h);
    if (status == NVAPI_OK) *profile = reinterpret_cast<NvDRSProfileHandle>(h);
    return status;
  });
}

// Both counts are taken before the record is zeroed, so a failing count leaves the caller's record
// untouched; only the version word is checked before then.
NvAPI_Status GetProfileInfo(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                            NVDRS_PROFILE_V1* info) {
  return Run("NvAPI_DRS_GetProfileInfo", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    if (!info) return NVAPI_INVALID_ARGUMENT;
    if (info->version != NVDRS_PROFILE_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    NvU32 settings = 0, apps = 0;
    if (NvAPI_Status st = ses->CountSettings(*p, &settings)) return st;
    if (NvAPI_Status st = ses->CountApplications(*p, &apps)) return st;
    std::memset(info, 0, sizeof *info);
    info->version = NVDRS_PROFILE_VER1;
    WriteField(info->profileName, p->row.name);
    info->gpuSupport = p->row.gpuSupport;
    info->isPredefined = p->row.predefined ? 1 : 0;
    info->numOfApps = apps;
    info->numOfSettings = settings;
    return NVAPI_OK;
  });
}

// The name must be terminated within its field, valid UTF-16 and non-empty. The session's status
// is returned as is, and the handle is written only on OK.
NvAPI_Status CreateProfile(NvDRSSessionHandle session, NVDRS_PROFILE_V1* info,
                           NvDRSProfileHandle* profile) {
  return Run("NvAPI_DRS_CreateProfile", true, [&](DriverState& s) {
    Session* ses = FindSession(s, session);
    if (!ses) return NVAPI_INVALID_HANDLE;
    if (!info || !profile) return NVAPI_INVALID_ARGUMENT;
    if (info->version != NVDRS_PROFILE_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    std::string name;
    if (!ReadField(info->profileName, &name) || name.empty()) return NVAPI_INVALID_ARGUMENT;
    Handle h = 0;
    NvAPI_Status status = ses->CreateProfile(name, info->gpuSupport, &h);
    if (status == NVAPI_OK) *profile = reinterpret_cast<NvDRSProfileHandle>(h);
    return status;
  });
}

NvAPI_Status DeleteProfile(NvDRSSessionHandle session, NvDRSProfileHandle profile) {
  return Run("NvAPI_DRS_DeleteProfile", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    return ses->DeleteProfile(*p);
  });
}

// The application name must be non-empty; the friendly name and launcher may be empty but must be
// terminated within their fields and valid UTF-16.
NvAPI_Status CreateApplication(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                               NVDRS_APPLICATION_V1* application) {
  return Run("NvAPI_DRS_CreateApplication", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    if (!application) return NVAPI_INVALID_ARGUMENT;
    if (application->version != NVDRS_APPLICATION_VER_V1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    Application app;
    if (!ReadField(application->appName, &app.name) || app.name.empty() ||
        !ReadField(application->userFriendlyName, &app.friendlyName) ||
        !ReadField(application->launcher, &app.launcher))
      return NVAPI_INVALID_ARGUMENT;
    return ses->CreateApplication(*p, std::move(app));
  });
}

// Only record 0's version word is checked; FillArray writes the version into every record it
// fills. Each listed setting carries the location it was found at.
NvAPI_Status EnumSettings(NvDRSSessionHandle session, NvDRSProfileHandle profile, NvU32 startIndex,
                          NvU32* settingsCount, NVDRS_SETTING_V1* settings) {
  return Run("NvAPI_DRS_EnumSettings", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    if (!settingsCount || !settings) return NVAPI_INVALID_ARGUMENT;
    if (settings[0].version != NVDRS_SETTING_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    std::vector<EnumeratedSetting> all;
    if (NvAPI_Status st = ses->ListSettings(*p, &all)) return st;
    return FillArray(all, startIndex, settingsCount, settings, NVDRS_SETTING_VER1, FillSetting);
  });
}

NvAPI_Status EnumApplications(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                              NvU32 startIndex, NvU32* appCount,
                              NVDRS_APPLICATION_V1* applications) {
  return Run("NvAPI_DRS_EnumApplications", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    if (!appCount || !applications) return NVAPI_INVALID_ARGUMENT;
    if (applications[0].version != NVDRS_APPLICATION_VER_V1)
      return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    // Points at the session's own list, used only within this call.
    const std::vector<Application>* apps = nullptr;
    if (NvAPI_Status st = ses->ListApplications(*p, &apps)) return st;
    return FillArray(*apps, startIndex, appCount, applications, NVDRS_APPLICATION_VER_V1,
                     FillApplication);
  });
}

// The whole record is checked by ReadSetting before the session is asked to change anything.
NvAPI_Status SetSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                        NVDRS_SETTING_V1* setting) {
  return Run("NvAPI_DRS_SetSetting", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    if (!setting) return NVAPI_INVALID_ARGUMENT;
    if (setting->version != NVDRS_SETTING_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
    StoredSetting value;
    if (NvAPI_Status st = ReadSetting(*setting, &value)) return st;
    return ses->SetSetting(*p, value);
  });
}

NvAPI_Status DeleteProfileSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                  NvU32 settingId) {
  return Run("NvAPI_DRS_DeleteProfileSetting", true, [&](DriverState& s) {
    Session* ses;
    Profile* p;
    if (NvAPI_Status st = FindProfile(s, session, profile, &ses, &p)) return st;
    return ses->DeleteSetting(*p, settingId);
  });
}

}  // namespace
}  // namespace nvapi::driver

// The library's only export: maps an operation id to its function. Every other id returns null,
// and DriverClient::Load fails when any operation it needs comes back null.
ZN_MODULE_EXPORT void* nvapi_QueryInterface(nvapi::NvU32 id) {
  using nvapi::Op;
  namespace d = nvapi::driver;
  switch (static_cast<Op>(id)) {
    case Op::Initialize:
      return reinterpret_cast<void*>(&d::Initialize);
    case Op::GetErrorMessage:
      return reinterpret_cast<void*>(&d::GetErrorMessage);
    case Op::DRS_CreateSession:
      return reinterpret_cast<void*>(&d::CreateSession);
    case Op::DRS_LoadSettings:
      return reinterpret_cast<void*>(&d::LoadSettings);
    case Op::DRS_EnumProfiles:
      return reinterpret_cast<void*>(&d::EnumProfiles);
    case Op::DRS_GetProfileInfo:
      return reinterpret_cast<void*>(&d::GetProfileInfo);
    case Op::DRS_CreateProfile:
      return reinterpret_cast<void*>(&d::CreateProfile);
    case Op::DRS_CreateApplication:
      return reinterpret_cast<void*>(&d::CreateApplication);
    case Op::DRS_DeleteProfile:
      return reinterpret_cast<void*>(&d::DeleteProfile);
    case Op::DRS_EnumSettings:
      return reinterpret_cast<void*>(&d::EnumSettings);
    case Op::DRS_SetSetting:
      return reinterpret_cast<void*>(&d::SetSetting);
    case Op::DRS_DeleteProfileSetting:
      return reinterpret_cast<void*>(&d::DeleteProfileSetting);
    case Op::DRS_SaveSettings:
      return reinterpret_cast<void*>(&d::SaveSettings);
    case Op::DRS_DestroySession:
      return reinterpret_cast<void*>(&d::DestroySession);
    case Op::DRS_EnumApplications:
      return reinterpret_cast<void*>(&d::EnumApplications);
    case Op::DRS_GetLastFileError:
      return reinterpret_cast<void*>(&d::GetLastFileError);
    default:
      return nullptr;  // the diagnostic entries are not provided
  }
}
