/*
 * Queries about the terminal behind a standard stream.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

bool IsTerminal(std::FILE* stream) {
  return stream && ::isatty(::fileno(stream)) == 1;
}

// Asks the terminal driver for its window size first, then a positive COLUMNS value, then falls
// back to 80.
int TerminalColumns(std::FILE* stream) {
  struct winsize size {};
  if (stream && ::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    int value = std::atoi(columns);
    if (value > 0) return value;
  }
  return 80;
}

}  // namespace platform
