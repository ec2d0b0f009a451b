#include "platform/win32/windows_api.h"

#include <mutex>
#include <string>

#include "platform/debug_sink.h"
#include "platform/process.h"

namespace platform {
namespace {

std::mutex outputLock;

void WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD chunk = size > 0x10000000 ? 0x10000000 : DWORD(size);
    if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return;
    data += written;
    size -= written;
  }
}

}  // namespace

// The real debugger receives every entry; ZN_DEBUG_OUTPUT, when set, gets
// the same lines in UTF-8 with LF line ends.
void EmitDebugEntry(const char* text, std::size_t size) {
  std::string entry(text, size);
  if (entry.empty() || entry.back() != '\n') entry.push_back('\n');
  ::OutputDebugStringW(win32::Wide(entry).c_str());
  std::string dest = GetEnvironmentVariable("ZN_DEBUG_OUTPUT");
  if (dest.empty()) return;
  std::lock_guard<std::mutex> hold(outputLock);
  if (dest == "-") {
    WriteAll(::GetStdHandle(STD_ERROR_HANDLE), entry.data(), entry.size());
    return;
  }
  // Append-only access keeps entries of concurrent processes whole.
  HANDLE file = ::CreateFileW(win32::Wide(dest).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, 0x80, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteAll(file, entry.data(), entry.size());
  ::CloseHandle(file);
}

}  // namespace platform
