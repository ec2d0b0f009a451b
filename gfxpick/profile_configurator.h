// The whole conversation with the driver's settings database for one
// executable: find or create its profile, write the processor choice and the
// 3D settings (or remove them), or delete the profile; then save and close.
// Every step is traced to the debugger output, the program's only log.
#pragma once

#include "gfxpick/command_line_info.h"
#include "gfxpick/nvapi_interface.h"

// True only when every change the run asked for was made and stored. The save
// is attempted when a profile was created with its application entry, a
// deletion was attempted, or the settings step ran to its end; a failed load
// ends the run before anything is changed. A path that does not fit the
// driver's name fields (more than 2047 UTF-16 units) or is not UTF-8 is
// refused before any driver call. Sessions of concurrent runs (in any
// process) follow one another.
bool ConfigureGraphicsProfile(CommandLineInfo& info);

// Traces the profile's own settings and writes the chosen ones. False only
// when the profile or its settings cannot be read; `allWritten` (when given)
// tells whether the driver took every write and delete (a delete of a setting
// the profile does not hold counts as done).
bool ApplyProfileSettings(CommandLineInfo& info, NvDRSSessionHandle session,
                          NvDRSProfileHandle profile, bool* allWritten = nullptr);

// Traces " NVAPI error: <the driver's text for the status>".
void ReportDriverError(NvAPI_Status status);

// Fills a driver text field (kUnicodeStringMax units): zeroes it, then copies
// the text. A longer text is cut so that the field stays terminated; the
// result tells whether the whole text fitted.
bool CopyDriverString(nvapi::NvUnicodeChar* field, const char16_t* text);

// The settings the configurator writes, in row order.
struct ProfileSettingRow {
  NvU32 id;
  NvU32 integratedValue;   // processor rows only
  NvU32 nvidiaValue;       // processor rows only
  NvU32 recommendedValue;  // 3D rows only
};
constexpr int kProcessorRowCount = 3;
constexpr int kRecommendedRowCount = 6;
extern const ProfileSettingRow kProcessorRows[kProcessorRowCount];
extern const ProfileSettingRow kRecommendedRows[kRecommendedRowCount];
// Row 2: its value 1 in the profile itself means the NVIDIA processor is
// already selected.
constexpr NvU32 kRenderingModeSettingId = 0x10F9DC81;
