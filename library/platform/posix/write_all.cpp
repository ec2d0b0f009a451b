/*
 * Writes whole buffers to a system descriptor, retrying after interruptions and partial writes.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace platform::internal {

bool WriteAll(SystemFile file, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(int(file), bytes, size);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write also fails, so the loop cannot spin.
    if (n <= 0) return false;
    bytes += n;
    size -= std::size_t(n);
  }
  return true;
}

void WriteToStandardError(std::string_view text) { WriteAll(2, text.data(), text.size()); }

}  // namespace platform::internal
