// Run-time loading of libraries by the Windows file name a caller gives.
//
// Name rule: take the file-name part (after the last '/' or '\'), drop a
// final ".dll" (any case), put "lib" in front unless the name already starts
// with "lib", and add ".so": "nvapi.dll" -> "libnvapi.so", "QsSettings.dll"
// -> "libQsSettings.so", "libintl-8.dll" -> "libintl-8.so". A name with a
// folder part is looked for in that folder; a bare name in the system folder
// (folders.h, ZN_SYSTEM_DIR). Nothing else is searched.
#pragma once

#include <string>

namespace platform {

using LibraryHandle = void*;

// The path that LoadLibraryA opens for `windowsName`.
std::string MapLibraryName(const char* windowsName);

// Null when the library cannot be found or loaded.
LibraryHandle LoadLibraryA(const char* windowsName);
// Null when the library has no export of that name.
void* GetProcAddress(LibraryHandle library, const char* exportName);
bool FreeLibrary(LibraryHandle library);

}  // namespace platform
