/*
 * Tells whether a stdio stream is a terminal and how many columns it shows.
 */
#include "platform/win32/windows_api.h"

#include <io.h>

#include <cstdlib>

#include "platform/terminal.h"

namespace platform {

bool IsTerminal(std::FILE* stream) {
  return stream && ::_isatty(::_fileno(stream)) != 0;
}

int TerminalColumns(std::FILE* stream) {
  if (stream) {
    HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Uses the width of the visible console window, not the buffer. Left 0 and Right 79 give 80.
    if (console != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(console, &info))
      return info.srWindow.Right - info.srWindow.Left + 1;
  }
  // Falls back to a positive COLUMNS value, and to 80 when there is none.
  if (const char* columns = std::getenv("COLUMNS")) {
    int value = std::atoi(columns);
    if (value > 0) return value;
  }
  return 80;
}

}  // namespace platform
