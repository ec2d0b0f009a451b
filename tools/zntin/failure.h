// How a command ends early: the exit status and the one line that says why.
#pragma once

#include <stdexcept>
#include <string>

namespace zntin {

enum ExitStatus : int {
  kDone = 0,
  kFailed = 1,      // the operation ran but did not succeed
  kUsageError = 2,  // bad command line or unreadable input
};

class Failure : public std::runtime_error {
 public:
  Failure(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

[[noreturn]] inline void Fail(int status, const std::string& message) { throw Failure(status, message); }

}  // namespace zntin
