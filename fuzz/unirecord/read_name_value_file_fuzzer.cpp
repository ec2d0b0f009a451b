// Name=value files read from a scratch file holding the input.
#include "fuzz_support.h"
#include "unirecord/record_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZnUniRecordBase* head = ReadNameValueFile(ScratchFile(data, size), -1);
  if (!head) return 0;
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) Exercise(r);
  SortRecords(head, "value", 1);
  head->ReleaseChain();
  return 0;
}
