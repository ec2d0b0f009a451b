// The terminal behind a standard stream, for programs that draw progress on
// it only when a person is watching.
#pragma once

#include <cstdio>

namespace platform {

// True when the stream is a terminal (not a file or a pipe).
bool IsTerminal(std::FILE* stream);

// The terminal's width in columns; 80 when it cannot be told.
int TerminalColumns(std::FILE* stream);

}  // namespace platform
