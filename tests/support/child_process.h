// Runs the helper program as a child process with pipes to its standard
// input and output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The next line of its output without the line feed ("" at its end).
  std::string ReadLine();
  // Lets a waiting child go on.
  void Go();
  // Waits for the end; the exit status, or 128 + signal number.
  int Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int status_ = -1;
};

// Runs the helper to its end; its whole output.
std::string RunHelper(const std::vector<std::string>& arguments, int* status = nullptr);
