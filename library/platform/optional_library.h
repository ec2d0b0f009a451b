// Loading a library that may be absent and resolving the exports a caller
// needs from it, the one way every optional library is bound.
//
// A library counts as loaded only when every export the caller asks for is
// found. An incomplete library is released at once, so that a complete one
// put in its place is found by the next attempt, and the caller is left with
// no handle and no stale function pointer.
#pragma once

#include <functional>

#include "platform/dynamic_library.h"

namespace platform {

enum class OptionalLoad { Loaded, NotFound, Incomplete };

// Opens `windowsName` (dynamic_library.h's name rule) and calls `resolveAll`
// with it, which looks up every export the caller needs (ResolveExport) and
// says whether all were found. *library is the handle when Loaded, else null.
OptionalLoad LoadOptionalLibrary(const char* windowsName,
                                 const std::function<bool(LibraryHandle)>& resolveAll,
                                 LibraryHandle* library);

// Looks up `exportName` into `out` (a function pointer); null and false when
// the library has no such export.
template <typename Fn>
bool ResolveExport(LibraryHandle library, const char* exportName, Fn& out) {
  out = reinterpret_cast<Fn>(GetProcAddress(library, exportName));
  return out != nullptr;
}

}  // namespace platform
