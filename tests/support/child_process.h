// Child processes for the tests: a helper program with pipes to its standard
// input and output (PipedChildProcess, RunToEnd), and a program run with
// chosen environment entries (ChildProcess).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

class PipedChildProcess {
 public:
  PipedChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~PipedChildProcess();
  PipedChildProcess(const PipedChildProcess&) = delete;
  PipedChildProcess& operator=(const PipedChildProcess&) = delete;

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

// Runs `program` to its end; its whole output.
std::string RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                     int* status = nullptr);

class ChildProcess {
 public:
  // Starts `program` with `args`; `environment` entries replace, add to or
  // (when empty optionals) remove from this process's environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& environment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // True while the child runs (never blocks).
  bool Running();
  // Waits for the end, at most `limit`; the exit status, or -1 when the
  // child was killed or had to be killed.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60));

 private:
  void Finish(int status);

  pid_t pid_ = -1;
  bool finished_ = false;
  int exitStatus_ = -1;
};
