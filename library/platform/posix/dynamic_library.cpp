/*
 * Turns library names written for Windows into shared-object paths and wraps the dynamic loader,
 * so that LoadLibraryA opens the mapped path, GetProcAddress returns only symbols the library
 * itself defines, and FreeLibrary closes the handle.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cctype>

#include "platform/folders.h"

namespace platform {

std::string MapLibraryName(const char* windowsName) {
  std::string name = windowsName ? windowsName : "";
  std::string folder;
  // A name with a folder keeps it, slashes made forward: "C:\x\Foo.DLL" becomes "C:/x/libFoo.so"
  // and "\bar.dll" becomes "/libbar.so"; a bare name goes to the system directory.
  auto sep = name.find_last_of("/\\");
  if (sep != std::string::npos) {
    folder = name.substr(0, sep);
    for (char& c : folder)
      if (c == '\\') c = '/';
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
  // A name already starting with "lib" keeps it, so "libz.dll" maps to "libz.so".
  if (name.compare(0, 3, "lib") != 0) name = "lib" + name;
  name += ".so";
  return folder == "/" ? "/" + name : folder + "/" + name;
}

LibraryHandle LoadLibraryA(const char* windowsName) {
  if (!windowsName || !*windowsName) return nullptr;
  std::string path = MapLibraryName(windowsName);
  // RTLD_NOW makes unresolved symbols fail the load itself.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(LibraryHandle library, const char* exportName) {
  if (!library || !exportName) return nullptr;
  void* address = ::dlsym(library, exportName);
  if (!address) return nullptr;
  // dlsym also searches the library's dependencies; a module's exports are
  // only what the module itself defines.
  link_map* own = nullptr;
  // The symbol counts only when the link map that defines it is the library's own.
  if (::dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || !own) return nullptr;
  Dl_info info{};
  link_map* definer = nullptr;
  if (!::dladdr1(address, &info, reinterpret_cast<void**>(&definer), RTLD_DL_LINKMAP) ||
      definer != own)
    return nullptr;
  return address;
}

bool FreeLibrary(LibraryHandle library) { return library && ::dlclose(library) == 0; }

}  // namespace platform
