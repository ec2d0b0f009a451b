// The driver library as its callers see it: loaded by its Windows name
// through the platform layer, every operation resolved once by id.
#pragma once

#include "drivers/nvapi/nvapi_abi.h"
#include "platform/dynamic_library.h"

namespace nvapi {

struct DriverClient {
  // False when the library or its export cannot be found, or an operation
  // (the extension included) is missing.
  bool Load(const char* windowsName = nvapi::kDriverLibraryName);
  ~DriverClient();

  platform::LibraryHandle library = nullptr;
  QueryInterfaceFn query = nullptr;
  NvAPI_Initialize_t Initialize = nullptr;
  NvAPI_GetErrorMessage_t GetErrorMessage = nullptr;
  NvAPI_DRS_CreateSession_t CreateSession = nullptr;
  NvAPI_DRS_LoadSettings_t LoadSettings = nullptr;
  NvAPI_DRS_EnumProfiles_t EnumProfiles = nullptr;
  NvAPI_DRS_GetProfileInfo_t GetProfileInfo = nullptr;
  NvAPI_DRS_CreateProfile_t CreateProfile = nullptr;
  NvAPI_DRS_CreateApplication_t CreateApplication = nullptr;
  NvAPI_DRS_DeleteProfile_t DeleteProfile = nullptr;
  NvAPI_DRS_EnumSettings_t EnumSettings = nullptr;
  NvAPI_DRS_SetSetting_t SetSetting = nullptr;
  NvAPI_DRS_DeleteProfileSetting_t DeleteProfileSetting = nullptr;
  NvAPI_DRS_SaveSettings_t SaveSettings = nullptr;
  NvAPI_DRS_DestroySession_t DestroySession = nullptr;
  NvAPI_DRS_EnumApplications_t EnumApplications = nullptr;
  NvAPI_DRS_GetLastFileError_t GetLastFileError = nullptr;
};

}  // namespace nvapi
