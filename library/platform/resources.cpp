/*
 * Loading an icon always fails. The two standard cursors are handles that carry their numeric
 * identifier, and StandardCursorId turns such a handle back into that number.
 */
#include "platform/resources.h"

#include "platform/last_error.h"

namespace platform {
namespace {
// Each thread keeps its own current cursor, which starts null.
thread_local HCURSOR currentCursor = nullptr;
}

HICON LoadIconA(LibraryHandle, int) {
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Reports success for any non-null handle.
bool DestroyIcon(HICON icon) { return icon == nullptr ? false : true; }

HCURSOR LoadCursorA(LibraryHandle module, int id) {
  // Standard cursors are their identifiers; no real pointer is behind them.
  if (module || (id != IDC_ARROW && id != IDC_SIZENWSE)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HCURSOR>(std::uintptr_t(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous = currentCursor;
  currentCursor = cursor;
  return previous;
}

HCURSOR GetCursor() { return currentCursor; }

int StandardCursorId(HCURSOR cursor) {
  auto id = int(reinterpret_cast<std::uintptr_t>(cursor));
  return id == IDC_ARROW || id == IDC_SIZENWSE ? id : 0;
}

}  // namespace platform
