// The ASCII STL reader over random text: long lines, missing numbers,
// facets cut short. The load must end and never read outside a buffer.
//
// Input: one byte of options (bit 0 the inside-out test), then the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tin/zn_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = "/tmp/zn_fuzz_stla_" + std::to_string(getpid()) + ".stl";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  ZnModel model;
  model.LoadModel(path.c_str(), 1.0, 0, true, data[0] & 1);
  return 0;
}
