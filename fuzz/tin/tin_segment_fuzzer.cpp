// The segment-list reader (fault files) over random lines.
// Input: one byte of options (bit 0 triangulate after loading), then the
// lines after the first.
#include "tin_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  LoadAndWriteBack("#Tervox DTM 12.00 User defined fault file.\n" +
                       std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                   data[0] & 1);
  return 0;
}
