// The text grid reader over random text: header numbers out of range, node
// lines missing, long lines, NaN and infinite values, notes.
#include "grid_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzGridFile("tgrd", data, size);
}
