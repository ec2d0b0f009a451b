// The model-file reader over random bytes: every record form, cut records,
// references to missing elements. The load must end, keep the model sound
// (save it again) and never read outside a buffer.
//
// Input: one byte of options (bit 0 quiet, bit 1 scale 2, bit 2 default
// colour 3, bit 3 the inside-out test), then the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "tin/zn_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = "/tmp/zn_fuzz_model_" + std::to_string(getpid()) + ".mdl";
  static const std::string saved = path + ".out";
  uint8_t options = data[0];
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  ZnModel model;
  model.LoadModel(path.c_str(), options & 2 ? 2.0 : 1.0, options & 4 ? 3 : 0, options & 1,
                  options & 8 ? 1 : 0);
  model.SaveModel(saved.c_str(), options & 16);
  return 0;
}
