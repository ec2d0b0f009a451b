/*
 * Silences stdout for the object's lifetime by pointing its descriptor at NUL and restoring a
 * saved duplicate when the object is destroyed.
 */
#include "platform/quiet_output.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace platform {

StandardOutputMute::StandardOutputMute() {
  // Buffered output is flushed first so it still reaches the real target.
  std::fflush(stdout);
  int sink = ::_open("NUL", _O_WRONLY);
  if (sink < 0) return;
  saved_ = ::_dup(::_fileno(stdout));
  // If redirecting fails, the duplicate is dropped so the destructor leaves stdout alone.
  if (saved_ >= 0 && ::_dup2(sink, ::_fileno(stdout)) < 0) {
    ::_close(saved_);
    saved_ = -1;
  }
  ::_close(sink);
}

StandardOutputMute::~StandardOutputMute() {
  if (saved_ < 0) return;
  std::fflush(stdout);
  ::_dup2(saved_, ::_fileno(stdout));
  ::_close(saved_);
}

}  // namespace platform
