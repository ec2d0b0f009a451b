// Table files (both forms) read from a scratch file holding the input.
#include "fuzz_support.h"
#include "unirecord/record_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZnUniTableBase* tables = ReadTables(ScratchFile(data, size));
  for (ZnUniTableBase* t = tables; t; t = t->GetNext()) {
    t->FindTable(t->GetId(), t->GetType());
    t->FindRecord("id", nullptr);
    for (ZnUniRecordBase* r = t->GetFirstRecord(); r; r = r->GetNext()) Exercise(r);
    ZnUniTableBase* copy = t->Clone();
    copy->Release(copy);
  }
  if (tables) tables->ReleaseChain();
  return 0;
}
