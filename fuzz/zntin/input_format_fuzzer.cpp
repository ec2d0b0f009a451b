// Input recognition on arbitrary heads, sizes and extensions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zntin/input_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const extensions[] = {"", "xyz", "tin", "flt", "dxf", "grd", "stl", "mdl"};
  std::string extension = extensions[data[0] % 8];
  // The declared size may differ from the head's (a head is a file's start).
  long long fileSize = (long long)(size - 1) + (data[0] >> 3);
  zntin::DetectFormat(reinterpret_cast<const char*>(data + 1), size - 1, fileSize, extension);
  return 0;
}
