/*
 * Waits on the kernel handle that subclasses set. The two holders record whether they took the
 * lock, so their Unlock and destructor release only what that holder locked.
 */
#include "mthread/lock_object.h"

void WaitableLockObject::Lock() { platform::WaitForSingleObject(handle_, platform::INFINITE); }

bool WaitableLockObject::TryLock(unsigned long milliseconds) {
  unsigned long result = Wait(milliseconds);
  if (result == platform::WAIT_ABANDONED) Unlock();
  return result == platform::WAIT_OBJECT_0;
}

unsigned long WaitableLockObject::Wait(unsigned long milliseconds) {
  return platform::WaitForSingleObject(handle_, milliseconds);
}

WaitableLockObject::~WaitableLockObject() {
  if (handle_) platform::CloseHandle(handle_);
}

SingleLock::SingleLock(LockObject* object, bool lockNow) : object_(object) {
  if (lockNow) Lock();
}

SingleLock::~SingleLock() { Unlock(); }

void SingleLock::Lock() {
  // A second Lock does nothing, and neither does a null object. locked_ then stays false, so
  // Unlock never touches a null object_.
  if (locked_ || !object_) return;
  object_->Lock();
  locked_ = true;
}

void SingleLock::Unlock() {
  if (!locked_) return;
  object_->Unlock();
  locked_ = false;
}

WaitingSingleLock::WaitingSingleLock(WaitableLockObject* object, bool lockNow) : object_(object) {
  if (lockNow && object_) {
    object_->Lock();
    locked_ = true;
  }
}

WaitingSingleLock::~WaitingSingleLock() { Unlock(); }

bool WaitingSingleLock::Lock(unsigned long milliseconds) {
  if (locked_) return true;
  // With a null object, or when the wait times out or finds the mutex abandoned, the holder stays
  // unlocked and returns false.
  if (!object_ || !object_->TryLock(milliseconds)) return false;
  locked_ = true;
  return true;
}

void WaitingSingleLock::Unlock() {
  if (!locked_) return;
  object_->Unlock();
  locked_ = false;
}
