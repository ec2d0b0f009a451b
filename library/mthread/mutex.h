// A kernel mutex: recursive for its owning thread; named ones are shared by
// every process that uses the name.
#pragma once

#include <cstddef>

#include "mthread/exception.h"
#include "mthread/lock_object.h"

class Mutex : public WaitableLockObject {
 public:
  // With a name, an existing mutex of that name is opened unchanged (then
  // `initiallyOwned` is ignored); otherwise a new one is created. Throws a
  // new SyncException (code 1, "Cannot create mutex") when neither works,
  // e.g. when the name belongs to another kind of object.
  Mutex(bool initiallyOwned, const char* name);
  Mutex(bool initiallyOwned, const char16_t* name);
  explicit Mutex(bool initiallyOwned = false, std::nullptr_t = nullptr);

  // ReleaseMutex: false when the calling thread does not own it.
  bool Unlock() override;
  ~Mutex() override;
};
