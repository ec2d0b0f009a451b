// Keeps the driver sessions of concurrent gfxpick runs apart: a run holds a
// named mutex, shared by every process, from creating its driver session to
// destroying it, so that two runs never load and save in between each other
// (a save of settings loaded before another run's save would mix the two).
#pragma once

#include <memory>

class Mutex;

class DriverSessionLock {
 public:
  // How long a run waits for another run's session before giving up.
  static constexpr unsigned long kWaitMilliseconds = 60000;

  DriverSessionLock();
  ~DriverSessionLock();
  DriverSessionLock(const DriverSessionLock&) = delete;
  DriverSessionLock& operator=(const DriverSessionLock&) = delete;

  // Waits for the other runs' sessions to end. False when the mutex cannot be
  // made or the wait gives up; the caller then must not open a session. A run
  // that died holding it leaves it abandoned, which counts as acquired: its
  // session ended with it and the driver keeps its store whole.
  bool Acquire(unsigned long milliseconds = kWaitMilliseconds);

 private:
  std::unique_ptr<Mutex> mutex_;
  bool held_ = false;
};

// The mutex's name; tests isolate runs through the kernel-object folder.
extern const char* const kDriverSessionMutexName;
