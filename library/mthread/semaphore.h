// A kernel semaphore: a count that belongs to no thread; named ones are
// shared by every process that uses the name.
#pragma once

#include <cstddef>

#include "mthread/exception.h"
#include "mthread/lock_object.h"

class Semaphore : public WaitableLockObject {
 public:
  // With a name, an existing semaphore of that name is opened unchanged (the
  // counts are then ignored); otherwise a new one is created. Throws a new
  // SyncException (code 1, "Cannot create Semaphore") when neither works.
  Semaphore(long initialCount, long maximumCount, const char* name);
  Semaphore(long initialCount, long maximumCount, const char16_t* name);
  Semaphore(long initialCount, long maximumCount, std::nullptr_t = nullptr);

  // ReleaseSemaphore by one count: false when that would pass the maximum.
  bool Unlock() override;
  ~Semaphore() override;
};
