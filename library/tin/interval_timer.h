// The library's stage timer: "Time spent in (name) is N seconds" through
// the console when it goes out of scope.
#pragma once

// Timed from the time of day in hundredths of a second (wrapping at
// midnight); writes nothing when `silent` (a quiet surface).
class IntervalTimer {
 public:
  IntervalTimer(const char* name, bool silent);
  ~IntervalTimer();
  IntervalTimer(const IntervalTimer&) = delete;
  IntervalTimer& operator=(const IntervalTimer&) = delete;

 private:
  const char* name_;
  bool silent_;
  long start_;
};
