#include "platform/win32/windows_api.h"

#include <mutex>
#include <string>

#include "platform/debug_sink.h"
#include "platform/process.h"
#include "platform/write_all.h"

namespace platform {
namespace {

std::mutex outputLock;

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
    internal::WriteToStandardError(entry);
    return;
  }
  // Append-only access keeps entries of concurrent processes whole.
  HANDLE file = ::CreateFileW(win32::Wide(dest).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, 0x80, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  internal::WriteAll(reinterpret_cast<internal::SystemFile>(file), entry.data(), entry.size());
  ::CloseHandle(file);
}

}  // namespace platform
