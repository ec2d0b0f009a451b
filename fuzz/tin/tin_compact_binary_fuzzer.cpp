// The binary reader over records of the compact form (triangles by points,
// true-3D points and triangles).
// Input: one byte of options (bit 0 triangulate after loading), then the
// records.
#include "tin_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint8_t tags[] = {1, 4, 7, 8, 9, 12, 15, 16, 17, 20, 21, 22};
  LoadAndWriteBack(BinaryWithTags(data + 1, size - 1, tags, sizeof tags), data[0] & 1);
  return 0;
}
