// Lockable objects and the holders that release them on destruction.
#pragma once

#include "platform/kernel_objects.h"

// Anything that can be locked and unlocked.
class LockObject {
 public:
  virtual void Lock() = 0;
  // True when the object was released; false (the platform's failure, e.g.
  // not the owner) otherwise.
  virtual bool Unlock() = 0;

 protected:
  ~LockObject() = default;
};

// A lock object that is a kernel wait handle (mutex or semaphore).
class WaitableLockObject : public LockObject {
 public:
  WaitableLockObject(const WaitableLockObject&) = delete;
  WaitableLockObject& operator=(const WaitableLockObject&) = delete;

  // Waits without limit.
  void Lock() override;
  bool Unlock() override = 0;
  // True exactly when the wait gives WAIT_OBJECT_0. A time-out gives false;
  // so does an abandoned mutex, whose ownership (which the wait hands over)
  // is given back at once, so that a caller told "not locked" holds nothing.
  virtual bool TryLock(unsigned long milliseconds);
  // The raw result of WaitForSingleObject.
  virtual unsigned long Wait(unsigned long milliseconds);
  // Closes the handle.
  virtual ~WaitableLockObject();

  platform::KernelHandle GetHandle() const { return handle_; }

 protected:
  WaitableLockObject() = default;
  platform::KernelHandle handle_ = nullptr;
};

// Holds a LockObject for one thread; unlocks on destruction what it locked.
class SingleLock {
 public:
  SingleLock(LockObject* object, bool lockNow);
  SingleLock(const SingleLock&) = delete;
  SingleLock& operator=(const SingleLock&) = delete;
  virtual ~SingleLock();
  virtual void Lock();
  virtual void Unlock();

  bool IsLocked() const { return locked_; }

 private:
  LockObject* object_;
  bool locked_ = false;
};

// As SingleLock, with a time-out on locking.
class WaitingSingleLock {
 public:
  // With lockNow set, waits without limit.
  WaitingSingleLock(WaitableLockObject* object, bool lockNow);
  WaitingSingleLock(const WaitingSingleLock&) = delete;
  WaitingSingleLock& operator=(const WaitingSingleLock&) = delete;
  virtual ~WaitingSingleLock();
  // True when locked (already, or now within `milliseconds`).
  virtual bool Lock(unsigned long milliseconds);
  virtual void Unlock();

  bool IsLocked() const { return locked_; }

 private:
  WaitableLockObject* object_;
  bool locked_ = false;
};
