// The binary contract between the driver settings library and its callers:
// the one export, the operation ids, the statuses and the record layouts.
// Every record is zero-filled by its producer and carries its version word
// first; the low 16 bits of a version word are the record's size in bytes.
#pragma once

#include <cstdint>

namespace nvapi {

using NvU32 = std::uint32_t;
using NvU8 = std::uint8_t;
using NvUnicodeChar = char16_t;
using NvAPI_Status = std::int32_t;

// The driver library's file name: a 64-bit process cannot load the 32-bit
// "nvapi.dll", so 64-bit programs load the same library as "nvapi64.dll".
inline constexpr const char* kDriverLibraryName = sizeof(void*) == 8 ? "nvapi64.dll" : "nvapi.dll";

constexpr int kUnicodeStringMax = 2048;  // UTF-16 units, terminator included
constexpr int kShortStringMax = 64;      // bytes, terminator included
constexpr int kBinaryDataMax = 4096;

// Statuses.
constexpr NvAPI_Status NVAPI_OK = 0;
constexpr NvAPI_Status NVAPI_ERROR = -1;
constexpr NvAPI_Status NVAPI_LIBRARY_NOT_FOUND = -2;
constexpr NvAPI_Status NVAPI_NO_IMPLEMENTATION = -3;
constexpr NvAPI_Status NVAPI_API_NOT_INITIALIZED = -4;
constexpr NvAPI_Status NVAPI_INVALID_ARGUMENT = -5;
constexpr NvAPI_Status NVAPI_NVIDIA_DEVICE_NOT_FOUND = -6;
constexpr NvAPI_Status NVAPI_END_ENUMERATION = -7;
constexpr NvAPI_Status NVAPI_INVALID_HANDLE = -8;
constexpr NvAPI_Status NVAPI_INCOMPATIBLE_STRUCT_VERSION = -9;
// Statuses of this driver's own numbering, for situations the ones above do
// not name.
constexpr NvAPI_Status NVAPI_PROFILE_NOT_FOUND = -101;    // handle not issued by the session
constexpr NvAPI_Status NVAPI_SETTING_NOT_FOUND = -102;    // the profile does not hold it
constexpr NvAPI_Status NVAPI_PROFILE_NAME_IN_USE = -103;  // names are unique, ASCII case ignored
constexpr NvAPI_Status NVAPI_EXECUTABLE_ALREADY_IN_USE = -104;  // an application has one profile
constexpr NvAPI_Status NVAPI_SETTING_TYPE_MISMATCH = -105;      // known or held with another type
constexpr NvAPI_Status NVAPI_PROFILE_NOT_REMOVABLE = -106;      // the base profile stays
// SaveSettings: a profile the session changes was changed (or created, or
// deleted) by another session after this one loaded it; nothing is saved.
constexpr NvAPI_Status NVAPI_PROFILE_CHANGED_SINCE_LOAD = -107;
// CreateSession: the settings file is not a driver settings database
// (damaged, or another program's); the file is left as it is.
constexpr NvAPI_Status NVAPI_NOT_A_SETTINGS_DATABASE = -108;

// Operation ids, resolved through the export below.
enum class Op : NvU32 {
  Initialize = 0x0150E828,
  GetErrorMessage = 0x6C2D048C,
  DRS_CreateSession = 0x0694D52E,
  DRS_LoadSettings = 0x375DBD6B,
  DRS_EnumProfiles = 0xBC371EE0,
  DRS_GetProfileInfo = 0x61CD6FD6,
  DRS_CreateProfile = 0xCC176068,
  DRS_CreateApplication = 0x4347A9DE,
  DRS_DeleteProfile = 0x17093206,
  DRS_EnumSettings = 0xAE3039DA,
  DRS_SetSetting = 0x577DD202,
  DRS_DeleteProfileSetting = 0xE4A26362,
  DRS_SaveSettings = 0xFCBC7E14,
  DRS_DestroySession = 0xDAD9CFF8,
  // Optional diagnostics, called around every operation when present.
  DiagnosticBefore = 0x33C7358C,
  DiagnosticAfter = 0x593E8644,
  // This driver's own extension: a profile's applications, enumerated like
  // its settings (NvAPI_DRS_EnumApplications_t below).
  DRS_EnumApplications = 0x5A4E0001,
  // The text of this process's last settings-file failure, naming the file
  // (NvAPI_DRS_GetLastFileError_t below); empty when there was none.
  DRS_GetLastFileError = 0x5A4E0002,
};

// The library's one export.
constexpr const char* kQueryInterfaceExport = "nvapi_QueryInterface";
using QueryInterfaceFn = void* (*)(NvU32 id);

struct SessionObject;
struct ProfileObject;
using NvDRSSessionHandle = SessionObject*;
using NvDRSProfileHandle = ProfileObject*;

constexpr NvU32 MakeVersion(NvU32 size, NvU32 version) { return size | (version << 16); }

struct NVDRS_PROFILE_V1 {
  NvU32 version;
  NvUnicodeChar profileName[kUnicodeStringMax];
  NvU32 gpuSupport;
  NvU32 isPredefined;
  NvU32 numOfApps;
  NvU32 numOfSettings;
};
constexpr NvU32 NVDRS_PROFILE_VER1 = MakeVersion(sizeof(NVDRS_PROFILE_V1), 1);
static_assert(NVDRS_PROFILE_VER1 == 0x00011014);

struct NVDRS_APPLICATION_V1 {
  NvU32 version;
  NvU32 isPredefined;
  NvUnicodeChar appName[kUnicodeStringMax];
  NvUnicodeChar userFriendlyName[kUnicodeStringMax];
  NvUnicodeChar launcher[kUnicodeStringMax];
};
constexpr NvU32 NVDRS_APPLICATION_VER_V1 = MakeVersion(sizeof(NVDRS_APPLICATION_V1), 1);
static_assert(NVDRS_APPLICATION_VER_V1 == 0x00013008);

enum NVDRS_SETTING_TYPE : NvU32 {
  NVDRS_DWORD_TYPE = 0,
  NVDRS_BINARY_TYPE = 1,
  NVDRS_STRING_TYPE = 2,
  NVDRS_WSTRING_TYPE = 3,
};

enum NVDRS_SETTING_LOCATION : NvU32 {
  NVDRS_CURRENT_PROFILE_LOCATION = 0,
  NVDRS_GLOBAL_PROFILE_LOCATION = 1,
  NVDRS_BASE_PROFILE_LOCATION = 2,
  NVDRS_DEFAULT_PROFILE_LOCATION = 3,
};

struct NVDRS_BINARY_SETTING {
  NvU32 valueLength;
  NvU8 valueData[kBinaryDataMax];
};

union NVDRS_SETTING_VALUE {
  NvU32 u32Value;
  NVDRS_BINARY_SETTING binaryValue;
  NvUnicodeChar wszValue[kUnicodeStringMax];
};

struct NVDRS_SETTING_V1 {
  NvU32 version;
  NvUnicodeChar settingName[kUnicodeStringMax];
  NvU32 settingId;
  NvU32 settingType;
  NvU32 settingLocation;
  NvU32 isCurrentPredefined;
  NvU32 isPredefinedValid;
  NVDRS_SETTING_VALUE predefinedValue;
  NVDRS_SETTING_VALUE currentValue;
};
constexpr NvU32 NVDRS_SETTING_VER1 = MakeVersion(sizeof(NVDRS_SETTING_V1), 1);
static_assert(NVDRS_SETTING_VER1 == 0x00013020);

// Function shapes behind the ids.
using NvAPI_Initialize_t = NvAPI_Status (*)();
using NvAPI_GetErrorMessage_t = NvAPI_Status (*)(NvAPI_Status status, char text[kShortStringMax]);
using NvAPI_DRS_CreateSession_t = NvAPI_Status (*)(NvDRSSessionHandle* session);
using NvAPI_DRS_LoadSettings_t = NvAPI_Status (*)(NvDRSSessionHandle session);
using NvAPI_DRS_EnumProfiles_t = NvAPI_Status (*)(NvDRSSessionHandle session, NvU32 index,
                                                  NvDRSProfileHandle* profile);
using NvAPI_DRS_GetProfileInfo_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                    NvDRSProfileHandle profile,
                                                    NVDRS_PROFILE_V1* info);
using NvAPI_DRS_CreateProfile_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                   NVDRS_PROFILE_V1* info,
                                                   NvDRSProfileHandle* profile);
using NvAPI_DRS_CreateApplication_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                       NvDRSProfileHandle profile,
                                                       NVDRS_APPLICATION_V1* application);
using NvAPI_DRS_DeleteProfile_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                   NvDRSProfileHandle profile);
using NvAPI_DRS_EnumSettings_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                  NvDRSProfileHandle profile, NvU32 startIndex,
                                                  NvU32* settingsCount,
                                                  NVDRS_SETTING_V1* settings);
using NvAPI_DRS_SetSetting_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                NvDRSProfileHandle profile,
                                                NVDRS_SETTING_V1* setting);
using NvAPI_DRS_DeleteProfileSetting_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                          NvDRSProfileHandle profile,
                                                          NvU32 settingId);
using NvAPI_DRS_SaveSettings_t = NvAPI_Status (*)(NvDRSSessionHandle session);
using NvAPI_DRS_DestroySession_t = NvAPI_Status (*)(NvDRSSessionHandle session);
using NvAPI_DRS_EnumApplications_t = NvAPI_Status (*)(NvDRSSessionHandle session,
                                                      NvDRSProfileHandle profile,
                                                      NvU32 startIndex, NvU32* appCount,
                                                      NVDRS_APPLICATION_V1* applications);
// Writes at most `size` bytes, always terminated; -5 for a null text or size 0.
using NvAPI_DRS_GetLastFileError_t = NvAPI_Status (*)(char* text, NvU32 size);
using NvAPI_DiagnosticBefore_t = void (*)(NvU32 id);
using NvAPI_DiagnosticAfter_t = void (*)(NvU32 id, NvAPI_Status status);

}  // namespace nvapi
