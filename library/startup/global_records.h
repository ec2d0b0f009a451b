// The library's two global uni records (start-up rows 3 and 6): empty
// records that exist for the whole run.
#pragma once

class ZnUniRecord;

namespace startup {

// index 0: the first record, 1: the second. Null outside the run.
ZnUniRecord* GlobalUniRecord(int index);

// Used by the start-up sequence only.
void CreateGlobalRecord(int index);
void DestroyGlobalRecord(int index);

}  // namespace startup
