/*
 * Turns a Windows library name into a shared-object path with MapLibraryName and loads it with
 * dlopen; GetProcAddress and FreeLibrary pass the handle on to dlsym and dlclose.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <cctype>

#include "platform/folders.h"

namespace platform {

std::string MapLibraryName(const char* windowsName) {
  std::string name = windowsName ? windowsName : "";
  std::string folder;
  auto sep = name.find_last_of("/\\");
  if (sep != std::string::npos) {
    folder = name.substr(0, sep);
    for (char& c : folder)
      if (c == '\\') c = '/';
    // A separator at the very start leaves an empty folder, which means the root: "\foo.dll"
    // becomes "/libfoo.so".
    if (folder.empty()) folder = "/";
    name = name.substr(sep + 1);
  } else {
    folder = GetSystemDirectory();
  }
  if (name.size() >= 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dll") name.resize(name.size() - 4);
  }
  // The "lib" test is case-sensitive.
  if (name.compare(0, 3, "lib") != 0) name = "lib" + name;
  name += ".so";
  return folder == "/" ? "/" + name : folder + "/" + name;
}

LibraryHandle LoadLibraryA(const char* windowsName) {
  if (!windowsName || !*windowsName) return nullptr;
  std::string path = MapLibraryName(windowsName);
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved symbols fails to
  // load here.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(LibraryHandle library, const char* exportName) {
  if (!library || !exportName) return nullptr;
  return ::dlsym(library, exportName);
}

bool FreeLibrary(LibraryHandle library) { return library && ::dlclose(library) == 0; }

}  // namespace platform
