// Silencing the standard output for a while: library code that prints
// reports of its own there must not mix them into a program's output.
#pragma once

namespace platform {

// While it lives, what is written to the standard output is dropped; the
// output is back as before when it goes.
class StandardOutputMute {
 public:
  StandardOutputMute();
  ~StandardOutputMute();
  StandardOutputMute(const StandardOutputMute&) = delete;
  StandardOutputMute& operator=(const StandardOutputMute&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
