// IsTextFile over random file contents, checked against the rule it
// implements: only printable ASCII, tab, LF, CR and NUL in the first 12200
// bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fileutil/directories.h"

namespace {

bool Expected(const uint8_t* data, std::size_t size) {
  std::size_t probed = size < 12200 ? size : 12200;
  for (std::size_t i = 0; i < probed; ++i) {
    uint8_t c = data[i];
    bool text = (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r' || c == 0;
    if (!text) return false;
  }
  return true;
}

const std::string& ScratchPath() {
  static const std::string path = "/tmp/zn-fuzz-text-" + std::to_string(::getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  int result = IsTextFile(ScratchPath().c_str());
  std::remove(ScratchPath().c_str());
  if (result != (Expected(data, size) ? 1 : 0)) std::abort();
  return 0;
}
