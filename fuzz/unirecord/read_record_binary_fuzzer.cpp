// The record binary form read from arbitrary items, repeatedly consuming.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZnMemBlob blob;
  blob.Append(data, std::uint32_t(size));
  if (size) blob.GetData()[0] = 1;
  for (int i = 0; i < 16 && blob.GetLength(); ++i) {
    ZnUniRecord record;
    int result = ReadRecord(blob, &record, 0, 1);
    Exercise(&record);
    if (result != 2) break;
    // What follows a record need not be binary; read it as it is.
  }
  return 0;
}
