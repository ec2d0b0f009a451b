// The triangle-mesh text importer over random text: headers that nearly
// match, counts far beyond the data, indexes out of range, bad numbers.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tin/zn_tin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zn_fuzz_mesh_" + std::to_string(getpid()) + ".txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ZnTIN tin;
  tin.SetQuiet(true);
  tin.ImportMesh(path.c_str());
  return 0;
}
