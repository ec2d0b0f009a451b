/*
 * Forwards each exported NvAPI call to the driver library through the Call template. Call counts
 * the call as active, makes sure the library is loaded and initialised, looks the function up once
 * per slot through the library's query export, and brackets the call with the optional diagnostic
 * hooks. All state lives in one process-wide DriverLibrary that is allocated once and never freed.
 * Loading is serialised by initialiseLock and published through the atomic state, so callers that
 * see Loaded skip the lock. A failed initialisation clears every cached pointer and frees the
 * library, returning to NotLoaded so a later call can try again.
 */
#include "gfxpick/nvapi_interface.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/folders.h"
#include "platform/optional_library.h"

using namespace nvapi;

namespace {

// Unloading is set only while a failed load is torn down. Callers that see it pause and retry.
enum class LibraryState { NotLoaded, Loaded, Unloading };

// The slots of the functions this layer hands calls to, each resolved once.
enum Slot {
  // Indexes DriverLibrary::functions and resolved. A new operation needs its own slot placed
  // before kSlotCount, which sizes both arrays.
  kGetErrorMessage,
  kCreateSession,
  kLoadSettings,
  kEnumProfiles,
  kGetProfileInfo,
  kCreateProfile,
  kCreateApplication,
  kDeleteProfile,
  kEnumSettings,
  kSetSetting,
  kDeleteProfileSetting,
  kSaveSettings,
  kDestroySession,
  kSlotCount
};

// EnsureLoaded waits for an Unloading state to clear for at most 10 pauses of 100 ms, about one
// second, before returning NVAPI_ERROR.
constexpr int kUnloadRetries = 10;
constexpr auto kUnloadRetryPause = std::chrono::milliseconds(100);

struct DriverLibrary {
  std::mutex initialiseLock;  // the process-wide critical section of initialisation
  std::atomic<LibraryState> state{LibraryState::NotLoaded};
  std::atomic<int> activeCalls{0};
  // handle is written only by LoadAndInitialise under initialiseLock. The pointers below are
  // atomic because Call reads them without the lock.
  platform::LibraryHandle handle = nullptr;
  std::atomic<QueryInterfaceFn> query{nullptr};
  std::atomic<NvAPI_DiagnosticBefore_t> before{nullptr};
  std::atomic<NvAPI_DiagnosticAfter_t> after{nullptr};
  // functions[slot] counts only once resolved[slot] is true. A null function with resolved set
  // records that the library lacks that id, so it is not queried again.
  std::atomic<void*> functions[kSlotCount] = {};
  std::atomic<bool> resolved[kSlotCount] = {};
};

// Never destroyed: the library is never unloaded by this program, and a call
// may still come while static objects are being destroyed at exit.
DriverLibrary& Library() {
  // The function-local static makes the single allocation thread-safe, and never deleting it keeps
  // it valid during static destruction.
  static DriverLibrary* library = new DriverLibrary;
  return *library;
}

// Marks one operation as running for as long as it lives.
class ActiveCall {
 public:
  ActiveCall() { Library().activeCalls.fetch_add(1, std::memory_order_acq_rel); }
  ~ActiveCall() { Library().activeCalls.fetch_sub(1, std::memory_order_acq_rel); }
  ActiveCall(const ActiveCall&) = delete;
  ActiveCall& operator=(const ActiveCall&) = delete;
};

void DiagnoseBefore(NvU32 id) {
  // The hooks are optional; both are null unless the library supplied the pair.
  if (auto before = Library().before.load(std::memory_order_acquire)) before(id);
}

void DiagnoseAfter(NvU32 id, NvAPI_Status status) {
  if (auto after = Library().after.load(std::memory_order_acquire)) after(id, status);
}

// Resets the resolved flags as well as the pointers, so a later load queries each id again instead
// of reusing addresses into the freed library.
void Forget(DriverLibrary& library) {
  library.query.store(nullptr);
  library.before.store(nullptr);
  library.after.store(nullptr);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    library.resolved[slot].store(false);
    library.functions[slot].store(nullptr);
  }
}

// Loads the library and initialises it; called with the lock held and the
// library not loaded. On any failure the library is unloaded again.
NvAPI_Status LoadAndInitialise(DriverLibrary& library) {
  // The library is loaded by full path from the system folder, not by bare name.
  std::string path = platform::GetSystemDirectory() + "/" + nvapi::kDriverLibraryName;
  QueryInterfaceFn query = nullptr;
  platform::LibraryHandle handle = nullptr;
  // The loader hands this each candidate handle. Per the header, a missing query export ends as
  // NVAPI_ERROR.
  auto resolveAll = [&query](platform::LibraryHandle candidate) {
    return platform::ResolveExport(candidate, kQueryInterfaceExport, query);
  };
  switch (platform::LoadOptionalLibrary(path.c_str(), resolveAll, &handle)) {
    case platform::OptionalLoad::NotFound:
      return NVAPI_LIBRARY_NOT_FOUND;
    case platform::OptionalLoad::Incomplete:
      return NVAPI_ERROR;
    case platform::OptionalLoad::Loaded:
      break;
  }
  // The diagnostic entries are used only as a pair.
  auto before = reinterpret_cast<NvAPI_DiagnosticBefore_t>(query(NvU32(Op::DiagnosticBefore)));
  auto after = reinterpret_cast<NvAPI_DiagnosticAfter_t>(query(NvU32(Op::DiagnosticAfter)));
  // If only one hook resolves, both are dropped, so either both or neither is stored.
  if (!before || !after) before = nullptr, after = nullptr;
  library.handle = handle;
  library.query.store(query);
  library.before.store(before);
  library.after.store(after);

  // Starting at NVAPI_NO_IMPLEMENTATION means a library without an Initialize function counts as
  // failed and is unloaded.
  NvAPI_Status status = NVAPI_NO_IMPLEMENTATION;
  auto initialise = reinterpret_cast<NvAPI_Initialize_t>(query(NvU32(Op::Initialize)));
  if (initialise) {
    DiagnoseBefore(NvU32(Op::Initialize));
    status = initialise();
    DiagnoseAfter(NvU32(Op::Initialize), status);
  }
  if (status == NVAPI_OK) {
    // The release store publishes handle, query and hooks to threads that read Loaded with acquire
    // in EnsureLoaded.
    library.state.store(LibraryState::Loaded, std::memory_order_release);
    return NVAPI_OK;
  }
  // Nothing else can be inside the library yet: functions are only handed
  // out once it is loaded and initialised.
  library.state.store(LibraryState::Unloading, std::memory_order_release);
  // Pointers are cleared before FreeLibrary, and the state returns to NotLoaded so the next call
  // retries the load.
  Forget(library);
  platform::FreeLibrary(handle);
  library.handle = nullptr;
  library.state.store(LibraryState::NotLoaded, std::memory_order_release);
  return status;
}

// Makes sure the library is loaded and initialised.
NvAPI_Status EnsureLoaded() {
  DriverLibrary& library = Library();
  // Fast path: when the state is already Loaded, this returns without touching initialiseLock.
  for (int retry = 0;; ++retry) {
    LibraryState state = library.state.load(std::memory_order_acquire);
    if (state == LibraryState::Loaded) return NVAPI_OK;
    if (state == LibraryState::Unloading) {
      // Retries 0 to 9 each sleep 100 ms; at retry 10 with Unloading still set, this gives up.
      if (retry == kUnloadRetries) return NVAPI_ERROR;
      std::this_thread::sleep_for(kUnloadRetryPause);
      continue;
    }
    std::lock_guard<std::mutex> hold(library.initialiseLock);
    // The state is read again under the lock because another thread may have finished loading
    // while this one waited.
    state = library.state.load(std::memory_order_acquire);
    if (state == LibraryState::Loaded) return NVAPI_OK;
    // Any other state loops back to the unlocked check.
    if (state == LibraryState::NotLoaded) return LoadAndInitialise(library);
  }
}

void* Resolve(Slot slot, Op id) {
  DriverLibrary& library = Library();
  // The cached result is returned even when null, so a missing id is queried only once.
  if (library.resolved[slot].load(std::memory_order_acquire))
    return library.functions[slot].load(std::memory_order_acquire);
  QueryInterfaceFn query = library.query.load(std::memory_order_acquire);
  void* function = query ? query(NvU32(id)) : nullptr;
  // The function is stored before the flag, so a reader that sees resolved set with acquire also
  // sees the pointer.
  library.functions[slot].store(function, std::memory_order_release);
  library.resolved[slot].store(true, std::memory_order_release);
  return function;
}

// One operation: counted active, library loaded, function resolved once,
// diagnostics around the call, status unchanged.
template <typename Function, typename... Args>
NvAPI_Status Call(Slot slot, Op id, Args... args) {
  // The call is counted for its whole span, including loading and the driver call.
  ActiveCall active;
  NvAPI_Status status = EnsureLoaded();
  if (status != NVAPI_OK) return status;
  auto function = reinterpret_cast<Function>(Resolve(slot, id));
  // A missing function returns NVAPI_NO_IMPLEMENTATION without running either hook.
  if (!function) return NVAPI_NO_IMPLEMENTATION;
  DiagnoseBefore(NvU32(id));
  status = function(args...);
  DiagnoseAfter(NvU32(id), status);
  return status;
}

}  // namespace

// Only makes sure of loading. After the first success this returns NVAPI_OK without calling the
// driver's Initialize again.
NvAPI_Status NvAPI_Initialize() {
  ActiveCall active;
  return EnsureLoaded();
}

NvAPI_Status NvAPI_GetErrorMessage(NvAPI_Status status, char text[kShortStringMax]) {
  // The function type, slot and Op id must all name the same operation, because a wrong slot would
  // cache one function under another's entry.
  return Call<NvAPI_GetErrorMessage_t>(kGetErrorMessage, Op::GetErrorMessage, status, text);
}

NvAPI_Status NvAPI_DRS_CreateSession(NvDRSSessionHandle* session) {
  // Each wrapper from here on forwards its arguments in order and returns the status from Call.
  return Call<NvAPI_DRS_CreateSession_t>(kCreateSession, Op::DRS_CreateSession, session);
}

NvAPI_Status NvAPI_DRS_LoadSettings(NvDRSSessionHandle session) {
  return Call<NvAPI_DRS_LoadSettings_t>(kLoadSettings, Op::DRS_LoadSettings, session);
}

NvAPI_Status NvAPI_DRS_EnumProfiles(NvDRSSessionHandle session, NvU32 index,
                                    NvDRSProfileHandle* profile) {
  return Call<NvAPI_DRS_EnumProfiles_t>(kEnumProfiles, Op::DRS_EnumProfiles, session, index,
                                        profile);
}

NvAPI_Status NvAPI_DRS_GetProfileInfo(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                      NVDRS_PROFILE_V1* info) {
  return Call<NvAPI_DRS_GetProfileInfo_t>(kGetProfileInfo, Op::DRS_GetProfileInfo, session, profile,
                                          info);
}

NvAPI_Status NvAPI_DRS_CreateProfile(NvDRSSessionHandle session, NVDRS_PROFILE_V1* info,
                                     NvDRSProfileHandle* profile) {
  return Call<NvAPI_DRS_CreateProfile_t>(kCreateProfile, Op::DRS_CreateProfile, session, info,
                                         profile);
}

NvAPI_Status NvAPI_DRS_CreateApplication(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                         NVDRS_APPLICATION_V1* application) {
  return Call<NvAPI_DRS_CreateApplication_t>(kCreateApplication, Op::DRS_CreateApplication, session,
                                             profile, application);
}

NvAPI_Status NvAPI_DRS_DeleteProfile(NvDRSSessionHandle session, NvDRSProfileHandle profile) {
  return Call<NvAPI_DRS_DeleteProfile_t>(kDeleteProfile, Op::DRS_DeleteProfile, session, profile);
}

NvAPI_Status NvAPI_DRS_EnumSettings(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                    NvU32 startIndex, NvU32* settingsCount,
                                    NVDRS_SETTING_V1* settings) {
  return Call<NvAPI_DRS_EnumSettings_t>(kEnumSettings, Op::DRS_EnumSettings, session, profile,
                                        startIndex, settingsCount, settings);
}

NvAPI_Status NvAPI_DRS_SetSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                  NVDRS_SETTING_V1* setting) {
  return Call<NvAPI_DRS_SetSetting_t>(kSetSetting, Op::DRS_SetSetting, session, profile, setting);
}

NvAPI_Status NvAPI_DRS_DeleteProfileSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                            NvU32 settingId) {
  return Call<NvAPI_DRS_DeleteProfileSetting_t>(kDeleteProfileSetting, Op::DRS_DeleteProfileSetting,
                                                session, profile, settingId);
}

NvAPI_Status NvAPI_DRS_SaveSettings(NvDRSSessionHandle session) {
  // Saving goes through Call like every other wrapper, so a first use here would also load the
  // library.
  return Call<NvAPI_DRS_SaveSettings_t>(kSaveSettings, Op::DRS_SaveSettings, session);
}

NvAPI_Status NvAPI_DRS_DestroySession(NvDRSSessionHandle session) {
  return Call<NvAPI_DRS_DestroySession_t>(kDestroySession, Op::DRS_DestroySession, session);
}
