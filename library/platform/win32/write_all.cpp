#include "platform/win32/windows_api.h"

#include "platform/write_all.h"

namespace platform::internal {

bool WriteAll(SystemFile file, const void* data, std::size_t size) {
  HANDLE handle = reinterpret_cast<HANDLE>(file);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = size > 0x10000000 ? 0x10000000 : DWORD(size), written = 0;
    if (!::WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// Bytes as they are: a line ends in LF as on every system.
void WriteToStandardError(std::string_view text) {
  WriteAll(reinterpret_cast<SystemFile>(::GetStdHandle(STD_ERROR_HANDLE)), text.data(),
           text.size());
}

}  // namespace platform::internal
