// The path functions over random paths and random buffer sizes: results
// must stay inside the caller's buffer and be terminated.
//
// Input: one byte of buffer size, one byte of maximum extension length,
// then the path; a NUL in it splits off the new extension for
// ChangeExtension.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fileutil/file_names.h"

namespace {

void CheckTerminatedWithin(const std::vector<char>& buffer) {
  if (buffer.empty()) return;
  if (std::memchr(buffer.data(), '\0', buffer.size()) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t bufferSize = data[0];
  int maxLength = data[1] == 0xFF ? -1 : data[1] % 32;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  std::size_t nul = input.find('\0');
  std::string path = input.substr(0, nul);
  std::string extension = nul == std::string::npos ? "" : input.substr(nul + 1);
  extension = extension.substr(0, extension.find('\0'));

  // Exactly-sized heap buffers: ASan sees any byte written past them.
  std::vector<char> out(bufferSize);
  GetFileNamePart(path.c_str(), out.data(), out.size());
  CheckTerminatedWithin(out);
  GetFileTitle(path.c_str(), out.data(), out.size());
  CheckTerminatedWithin(out);
  int found = GetExtension(path.c_str(), out.data(), out.size(), maxLength);
  CheckTerminatedWithin(out);
  if (found && maxLength >= 0 && std::strlen(out.data()) > std::size_t(maxLength)) std::abort();

  std::vector<char> writable(std::max(bufferSize, path.size() + 1));
  std::memcpy(writable.data(), path.c_str(), path.size() + 1);
  std::string before(writable.data());
  if (!ChangeExtension(writable.data(), writable.size(), extension.c_str())) {
    if (before != writable.data()) std::abort();  // a refused change changes nothing
  } else if (std::strlen(writable.data()) < extension.size()) {
    std::abort();
  }
  return 0;
}
