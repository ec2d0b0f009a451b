#include "platform/win32/windows_api.h"

#include "platform/dynamic_library.h"
#include "platform/folders.h"

namespace platform {

// On Windows the file name is the library's own; a bare name is looked for
// in the system folder only (never the program's folder or PATH).
std::string MapLibraryName(const char* windowsName) {
  std::string name = windowsName ? windowsName : "";
  std::string path = name.find_first_of("/\\") != std::string::npos
                         ? name
                         : GetSystemDirectory() + "\\" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

LibraryHandle LoadLibraryA(const char* windowsName) {
  if (!windowsName || !*windowsName) return nullptr;
  std::wstring path = win32::Wide(MapLibraryName(windowsName));
  // The library's own dependencies are looked for in its folder first.
  return reinterpret_cast<LibraryHandle>(
      ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* GetProcAddress(LibraryHandle library, const char* exportName) {
  if (!library || !exportName) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(reinterpret_cast<HMODULE>(library), exportName));
}

bool FreeLibrary(LibraryHandle library) {
  return library && ::FreeLibrary(reinterpret_cast<HMODULE>(library));
}

}  // namespace platform
