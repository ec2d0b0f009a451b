// The binary grid reader over random bytes: headers with wrong sizes and
// offsets, absurd node counts, NaN and infinite numbers, notes cut short.
#include "grid_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzGridFile("bmgd", data, size);
}
