#include "platform/win32/windows_api.h"

#include "platform/kernel_objects.h"
#include "platform/process_watch.h"

namespace platform {

bool IsProcessRunning(unsigned long id) {
  if (id == 0) return false;
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  // Someone else's process: it runs, even though it may not be waited on.
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD state = ::WaitForSingleObject(process, 0);
  ::CloseHandle(process);
  return state == WAIT_TIMEOUT;
}

}  // namespace platform
