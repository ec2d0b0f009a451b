/*
 * Points the standard output descriptor at /dev/null for the life of a StandardOutputMute. A
 * duplicate of the original is kept in saved_ for restoring.
 */
#include "platform/quiet_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

StandardOutputMute::StandardOutputMute() {
  // Flushing first lets text buffered before muting still reach the real output.
  std::fflush(stdout);
  int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) return;
  saved_ = ::dup(STDOUT_FILENO);
  if (saved_ >= 0 && ::dup2(sink, STDOUT_FILENO) < 0) {
    ::close(saved_);
    saved_ = -1;
  }
  ::close(sink);
}

StandardOutputMute::~StandardOutputMute() {
  if (saved_ < 0) return;
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
}

}  // namespace platform
