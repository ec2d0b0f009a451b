#include "drivers/nvapi/driver_client.h"

#include "platform/optional_library.h"

namespace nvapi {
namespace {

template <typename Fn>
bool Resolve(QueryInterfaceFn query, Op op, Fn* out) {
  *out = reinterpret_cast<Fn>(query(static_cast<NvU32>(op)));
  return *out != nullptr;
}

}  // namespace

bool DriverClient::Load(const char* windowsName) {
  if (library) return true;
  auto resolveAll = [this](platform::LibraryHandle candidate) {
    return platform::ResolveExport(candidate, kQueryInterfaceExport, query) &&
           Resolve(query, Op::Initialize, &Initialize) &&
           Resolve(query, Op::GetErrorMessage, &GetErrorMessage) &&
           Resolve(query, Op::DRS_CreateSession, &CreateSession) &&
           Resolve(query, Op::DRS_LoadSettings, &LoadSettings) &&
           Resolve(query, Op::DRS_EnumProfiles, &EnumProfiles) &&
           Resolve(query, Op::DRS_GetProfileInfo, &GetProfileInfo) &&
           Resolve(query, Op::DRS_CreateProfile, &CreateProfile) &&
           Resolve(query, Op::DRS_CreateApplication, &CreateApplication) &&
           Resolve(query, Op::DRS_DeleteProfile, &DeleteProfile) &&
           Resolve(query, Op::DRS_EnumSettings, &EnumSettings) &&
           Resolve(query, Op::DRS_SetSetting, &SetSetting) &&
           Resolve(query, Op::DRS_DeleteProfileSetting, &DeleteProfileSetting) &&
           Resolve(query, Op::DRS_SaveSettings, &SaveSettings) &&
           Resolve(query, Op::DRS_DestroySession, &DestroySession) &&
           Resolve(query, Op::DRS_EnumApplications, &EnumApplications) &&
           Resolve(query, Op::DRS_GetLastFileError, &GetLastFileError);
  };
  if (platform::LoadOptionalLibrary(windowsName, resolveAll, &library) ==
      platform::OptionalLoad::Loaded)
    return true;
  // Nothing of an incomplete library stays behind, so a second Load tries
  // again rather than reporting success with missing operations.
  *this = DriverClient{};
  return false;
}

// The library stays loaded, like the driver in a real process: its exit
// actions and any handles callers still hold remain valid.
DriverClient::~DriverClient() = default;

}  // namespace nvapi
