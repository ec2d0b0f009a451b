/*
 * Holds the two global uni records in a two-slot array: creation fills an empty slot only once,
 * destruction deletes the record and nulls the slot, and any index other than 0 or 1 is ignored or
 * gives null.
 */
#include "startup/global_records.h"

#include "unirecord/uni_record.h"

namespace startup {
namespace {

ZnUniRecord* records[2] = {};

bool ValidIndex(int index) { return index == 0 || index == 1; }

}  // namespace

ZnUniRecord* GlobalUniRecord(int index) { return ValidIndex(index) ? records[index] : nullptr; }

void CreateGlobalRecord(int index) {
  if (ValidIndex(index) && !records[index]) records[index] = new ZnUniRecord;
}

void DestroyGlobalRecord(int index) {
  if (!ValidIndex(index)) return;
  delete records[index];
  records[index] = nullptr;
}

}  // namespace startup
