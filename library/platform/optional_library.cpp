/*
 * Binds an optional library all or nothing: a library that opens but lacks any requested export is
 * freed and reported Incomplete, with *library set back to null.
 */
#include "platform/optional_library.h"

namespace platform {

OptionalLoad LoadOptionalLibrary(const char* windowsName,
                                 const std::function<bool(LibraryHandle)>& resolveAll,
                                 LibraryHandle* library) {
  *library = LoadLibraryA(windowsName);
  if (!*library) return OptionalLoad::NotFound;
  if (resolveAll(*library)) return OptionalLoad::Loaded;
  FreeLibrary(*library);
  *library = nullptr;
  return OptionalLoad::Incomplete;
}

}  // namespace platform
