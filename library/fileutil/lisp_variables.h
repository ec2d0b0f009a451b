// The library's integer and text variables, kept in section "lisp" of
// "morwick.ini" through the settings library. Without the settings library
// reads give 0 and writes trace "Unable to set AutoLisp variable".
#pragma once

#include <cstddef>
#include <cstdint>

// The process-wide user-folder text (kUserDirectorySize bytes), which
// prefixes "morwick.ini". Nothing in this system fills it, so the file is
// looked for in the current folder.
constexpr std::size_t kUserDirectorySize = 260;
char* UserDirectoryBuffer();

// The size of the buffer a read goes through. The settings library refuses
// a value that does not fit it whole, so a read returns at most 259 bytes.
constexpr std::size_t kLispVariableMaxLength = 260;

// Reads the text of variable `name` into `out` (outSize bytes, terminator
// included). Returns the settings library's result (non-zero when read);
// `out` holds "" unless the read succeeded. A variable of 260 bytes or more
// reads as missing; a text longer than outSize - 1 bytes is cut there. Reading into UserDirectoryBuffer() is refused (0,
// nothing written).
int GetLispVariable(char* out, std::size_t outSize, const char* name);

// Stores an integer variable; traces the failure when it cannot.
void SetLispVariable(const char* name, int32_t value);
