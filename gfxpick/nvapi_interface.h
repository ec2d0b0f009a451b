// The program's calls into the NVIDIA driver library, under NVIDIA's
// published names. Each call loads and initialises the library on first use
// (nvapi::kDriverLibraryName, "nvapi64.dll" in a 64-bit program, from the
// system folder), looks its function up once by id
// through the library's one export and hands the call through, returning the
// driver's status unchanged. Extra statuses of this layer:
//   NVAPI_LIBRARY_NOT_FOUND (-2)  the library cannot be loaded
//   NVAPI_ERROR (-1)              the export is missing, or the library stayed
//                                 "being unloaded" through every retry
//   NVAPI_NO_IMPLEMENTATION (-3)  the library has no function for the id
// Once initialised, the library stays loaded until the process ends.
#pragma once

#include "drivers/nvapi/nvapi_abi.h"

using nvapi::NvAPI_Status;
using nvapi::NVDRS_APPLICATION_V1;
using nvapi::NVDRS_PROFILE_V1;
using nvapi::NVDRS_SETTING_V1;
using nvapi::NvDRSProfileHandle;
using nvapi::NvDRSSessionHandle;
using nvapi::NvU32;

NvAPI_Status NvAPI_Initialize();
NvAPI_Status NvAPI_GetErrorMessage(NvAPI_Status status, char text[nvapi::kShortStringMax]);
NvAPI_Status NvAPI_DRS_CreateSession(NvDRSSessionHandle* session);
NvAPI_Status NvAPI_DRS_LoadSettings(NvDRSSessionHandle session);
NvAPI_Status NvAPI_DRS_EnumProfiles(NvDRSSessionHandle session, NvU32 index,
                                    NvDRSProfileHandle* profile);
NvAPI_Status NvAPI_DRS_GetProfileInfo(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                      NVDRS_PROFILE_V1* info);
NvAPI_Status NvAPI_DRS_CreateProfile(NvDRSSessionHandle session, NVDRS_PROFILE_V1* info,
                                     NvDRSProfileHandle* profile);
NvAPI_Status NvAPI_DRS_CreateApplication(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                         NVDRS_APPLICATION_V1* application);
NvAPI_Status NvAPI_DRS_DeleteProfile(NvDRSSessionHandle session, NvDRSProfileHandle profile);
NvAPI_Status NvAPI_DRS_EnumSettings(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                    NvU32 startIndex, NvU32* settingsCount,
                                    NVDRS_SETTING_V1* settings);
NvAPI_Status NvAPI_DRS_SetSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                  NVDRS_SETTING_V1* setting);
NvAPI_Status NvAPI_DRS_DeleteProfileSetting(NvDRSSessionHandle session, NvDRSProfileHandle profile,
                                            NvU32 settingId);
NvAPI_Status NvAPI_DRS_SaveSettings(NvDRSSessionHandle session);
NvAPI_Status NvAPI_DRS_DestroySession(NvDRSSessionHandle session);
