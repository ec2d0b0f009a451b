// The native text reader over random lines behind a valid header.
#include "tin_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadAndWriteBack("#Morwick DTM $Revision: 21435 $\n" + std::string(reinterpret_cast<const char*>(data), size), 0);
  return 0;
}
