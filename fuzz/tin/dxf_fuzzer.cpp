// The DXF face importer over random text: codes that are not numbers,
// faces with missing or odd coordinates, long lines, files cut short.
//
// Input: one byte of options (bit 0: build triangles), then the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tin/zn_tin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = "/tmp/zn_fuzz_dxf_" + std::to_string(getpid()) + ".dxf";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  ZnTIN tin;
  tin.SetQuiet(true);
  tin.ImportDxfFaces(path.c_str(), data[0] & 1);
  return 0;
}
