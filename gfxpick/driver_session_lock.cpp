/*
 * Creates the named cross-process mutex on the first Acquire and unlocks it in the destructor only
 * when the wait succeeded.
 */
#include "gfxpick/driver_session_lock.h"

#include "mthread/exception.h"
#include "mthread/mutex.h"
#include "platform/kernel_objects.h"

const char* const kDriverSessionMutexName = "GfxpickDriverSettingsSession";

DriverSessionLock::DriverSessionLock() = default;

DriverSessionLock::~DriverSessionLock() {
  if (held_) mutex_->Unlock();
}

bool DriverSessionLock::Acquire(unsigned long milliseconds) {
  if (held_) return true;
  try {
    mutex_ = std::make_unique<Mutex>(false, kDriverSessionMutexName);
  } catch (SyncException* error) {
    error->Delete();
    return false;
  }
  unsigned long result = mutex_->Wait(milliseconds);
  // An abandoned wait still grants ownership, so it counts as held and the destructor must unlock
  // it.
  held_ = result == platform::WAIT_OBJECT_0 || result == platform::WAIT_ABANDONED;
  return held_;
}
