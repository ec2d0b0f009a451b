// The controls of the tests' own driver library: an in-memory settings
// database that records every call, fails chosen operations on request and
// can hand out malformed records. Tests reach these exports by loading the
// same library the program loads (one instance per process).
#pragma once

#include <cstdint>

// Records the fake can hand out broken, one bit each.
enum FakeMalformed : unsigned {
  kFakeInflatedSettingsCount = 1,   // EnumSettings reports more records than offered
  kFakeUnterminatedNames = 2,       // names fill their whole field, no terminator
  kFakeHugeSettingsCount = 4,       // GetProfileInfo reports 0xFFFFFFFF settings
  kFakeEndlessProfiles = 8,         // EnumProfiles never ends the list
  kFakeUnterminatedErrorText = 16,  // GetErrorMessage fills all 64 bytes
  kFakeOversizedBinaryLength = 32,  // binary settings report 100000 bytes
};

#define FAKE_DRIVER_CONTROLS(X)                                                                  \
  X(void, fake_Reset, ())                                                                        \
  X(int, fake_AddProfile, (const char16_t* name))                                                \
  X(void, fake_AddSetting,                                                                       \
    (int profile, std::uint32_t id, std::uint32_t type, std::uint32_t location,                  \
     std::uint32_t value, const char16_t* name))                                                 \
  X(void, fake_AddBinarySetting,                                                                 \
    (int profile, std::uint32_t id, std::uint32_t length, const std::uint8_t* bytes))            \
  X(void, fake_SetFault, (std::uint32_t op, std::int32_t status, std::uint32_t nthCall))         \
  X(void, fake_HideOperation, (std::uint32_t op))                                                \
  X(void, fake_SetMalformed, (unsigned flags))                                                   \
  X(void, fake_SetDiagnostics, (int before, int after))                                          \
  X(const char*, fake_CallLog, ())                                                               \
  X(const char*, fake_DiagnosticLog, ())                                                         \
  X(int, fake_FindProfile, (const char16_t* name))                                               \
  X(int, fake_ProfileCount, ())                                                                  \
  X(int, fake_ApplicationCount, (int profile))                                                   \
  X(const char16_t*, fake_ApplicationName, (int profile, int index))                             \
  X(int, fake_GetSetting, (int profile, std::uint32_t id, std::uint32_t* value))                 \
  X(int, fake_SettingCount, (int profile))                                                       \
  X(int, fake_SaveCount, ())                                                                     \
  X(int, fake_OpenSessions, ())                                                                  \
  X(int, fake_QueryCount, (std::uint32_t id))
