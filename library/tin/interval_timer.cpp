#include "tin/interval_timer.h"

#include <chrono>

#include "tin/console.h"

namespace {
// Hundredths of a second since midnight (local clock of the run-time
// library's time of day).
long HundredthsOfDay() {
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  return long(duration_cast<milliseconds>(now).count() / 10 % 8640000);
}
}  // namespace

IntervalTimer::IntervalTimer(const char* name, bool silent)
    : name_(name), silent_(silent), start_(HundredthsOfDay()) {}

IntervalTimer::~IntervalTimer() {
  // A quiet surface prints nothing, this included: its callers (a picture,
  // an overview surface, a command run with --quiet) own the output.
  if (silent_) return;
  long elapsed = HundredthsOfDay() - start_;
  if (elapsed < 0) elapsed += 8640000;  // past midnight
  // Through the console (which also writes the debugger output), not to
  // standard output itself: a caller printing machine-readable output there
  // would find it interleaved.
  ZnConsolePrint("Time spent in (%s) is %f seconds \n", name_, elapsed / 100.0);
}
