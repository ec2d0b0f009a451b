// The binary STL reader: the input's facets are wrapped in a header whose
// count matches the file size (so the binary path is taken), or, with bit 1
// of the options, written as they come (a count that does not match).
// Degenerate facets, NaNs and infinities, coincident points; with the
// inside-out test and scaling. The load must end and never read outside a
// buffer.
//
// Input: one byte of options (bit 0 the inside-out test, bit 1 raw, bit 2
// scale 0.5), then 50-byte facets.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "tin/zn_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = "/tmp/zn_fuzz_stlb_" + std::to_string(getpid()) + ".stl";
  uint8_t options = data[0];
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (!(options & 2)) {
    uint8_t header[84] = "solid fuzz";
    uint32_t count = uint32_t((size - 1) / 50);
    for (int i = 0; i < 4; ++i) header[80 + i] = uint8_t(count >> (8 * i));
    std::fwrite(header, 1, 84, f);
    std::fwrite(data + 1, 1, std::size_t(count) * 50, f);
  } else {
    std::fwrite(data + 1, 1, size - 1, f);
  }
  std::fclose(f);
  ZnModel model;
  model.LoadModel(path.c_str(), options & 4 ? 0.5 : 1.0, 0, true, options & 1);
  return 0;
}
