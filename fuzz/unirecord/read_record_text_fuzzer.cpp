// The record text form read from arbitrary bytes, repeatedly consuming.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZnMemBlob blob;
  blob.Append(data, std::uint32_t(size));
  // A leading 1 selects the binary form, which has a target of its own.
  if (size && blob.GetData()[0] == 1) blob.GetData()[0] = ' ';
  for (int i = 0; i < 16 && blob.GetLength(); ++i) {
    ZnUniRecord record;
    int result = ReadRecord(blob, &record, 0, 1);
    Exercise(&record);
    if (result != 2 && result != 3) break;
  }
  return 0;
}
