#include "platform/process_watch.h"

#include <signal.h>

#include <cerrno>
#include <climits>

namespace platform {

bool IsProcessRunning(unsigned long id) {
  // 0 and ids past the range name process groups or every process to kill().
  if (id == 0 || id > static_cast<unsigned long>(INT_MAX)) return false;
  if (::kill(static_cast<pid_t>(id), 0) == 0) return true;
  // Someone else's process: it runs, even though it may not be signalled.
  return errno == EPERM;
}

}  // namespace platform
