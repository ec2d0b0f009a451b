// The binary reader over records of the full form (triangles by edges),
// with settings, properties, history chunks and stored surfaces.
// Input: one byte of options (bit 0 triangulate after loading), then the
// records.
#include "tin_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint8_t tags[] = {1, 2, 3, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 0, 99};
  LoadAndWriteBack(BinaryWithTags(data + 1, size - 1, tags, sizeof tags), data[0] & 1);
  return 0;
}
