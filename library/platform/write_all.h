// Writing a whole buffer to an open file of the operating system, one
// helper per system, for the platform's own files (debugger output, atomic
// replacement, standard error).
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::internal {

// A file the system has open: a descriptor on POSIX, a HANDLE on Windows.
using SystemFile = long long;

// Writes all `size` bytes, again after interruptions and partial writes;
// false at the first failure (errno, or the last error, says why).
bool WriteAll(SystemFile file, const void* data, std::size_t size);

// All of `text` to standard error, stopping at the first failure.
void WriteToStandardError(std::string_view text);

}  // namespace platform::internal
