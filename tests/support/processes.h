// Processes, pipes and files for the tests on POSIX systems, beside spawn.h: starting a program with its
// output in files or a pipe, waiting for it to end or to stop itself,
// continuing and killing it, running a function in a child process, and the
// few folder and file calls the tests need beside std::filesystem. With
// child_process.h, the only place the tests start or signal processes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

struct ProcessStart {
  // args[0] is the program's path.
  std::vector<std::string> args;
  // NAME=value entries replacing the whole environment; used when
  // `ownEnvironment` is set, else the child has this process's environment.
  std::vector<std::string> environment;
  bool ownEnvironment = false;
  // Files for standard output and error (created or emptied); empty means
  // inherited. `errorToOutput` sends standard error where output goes.
  std::string output;
  std::string errorOutput;
  bool errorToOutput = false;
  // When not negative, standard output and error go to this descriptor
  // instead (see TestPipe).
  int outputDescriptor = -1;
  // The child starts with the default signal actions and nothing blocked,
  // whatever the test runner set (so that SIGPIPE would end it).
  bool defaultSignals = false;
};

// The child's id, or -1 when it could not be started. (SpawnProgram of
// spawn.h does the plain case on either system; WaitProgram waits for the
// end.)
ProcessId StartProcess(const ProcessStart& start);
// Waits until the child stops itself (true) or ends (false).
bool WaitUntilStopped(ProcessId id);
// Waits for any child to stop or end: its id (-1 when there is none);
// `stopped` says which, `status` is the exit status as WaitProgram gives it.
ProcessId WaitForAnyChild(bool* stopped, int* status);
// True when the child has ended (it is then reaped); never blocks.
bool HasEnded(ProcessId id, int* status = nullptr);
bool ContinueProcess(ProcessId id);
bool KillProcess(ProcessId id);
// The exit status a child killed by KillProcess reports.
int KilledStatus();

int CurrentProcessId();
int ParentProcessId();
// The id of a child that has ended and been reaped (an id no process has
// for now).
ProcessId EndedChildProcessId();

// Runs `body` in a child process (a copy of this one) whose exit status is
// the body's value; returns the child's id.
ProcessId RunInChild(const std::function<int()>& body);
// Runs `body` in a child process and returns the text it produced, with
// " [child failed]" added when the child did not end with status 0.
std::string TextFromChild(const std::function<std::string()>& body);
// Runs a shell command line; returns its standard output and, in `status`,
// its exit status (-1 when a signal ended it).
std::string RunShellCommand(const std::string& command, int* status);

void SleepMilliseconds(int milliseconds);

// A pipe whose writing end a child gets as its output.
class TestPipe {
 public:
  TestPipe();
  ~TestPipe();
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;

  bool ok() const { return reader_ >= 0 && writer_ >= 0; }
  int writer() const { return writer_; }
  void CloseReader();
  void CloseWriter();

 private:
  int reader_ = -1;
  int writer_ = -1;
};

// A named pipe a child writes its trace into, read by the test as it comes.
// Held open for writing too, so that reads wait for the next entry instead
// of seeing an end.
class TraceFifo {
 public:
  explicit TraceFifo(const std::string& path);
  ~TraceFifo();
  TraceFifo(const TraceFifo&) = delete;
  TraceFifo& operator=(const TraceFifo&) = delete;

  bool ok() const { return descriptor_ >= 0; }
  const std::string& path() const { return path_; }
  // Reads into `seen` until it holds `text`; false when nothing came for
  // `timeoutMilliseconds` or the pipe failed.
  bool ReadUntil(const std::string& text, std::string* seen, int timeoutMilliseconds);
  // Throws away whatever is waiting, without blocking.
  void Drain();

 private:
  std::string path_;
  int descriptor_ = -1;
};

// A named pipe (first in, first out) at `path`.
bool MakeNamedPipe(const std::string& path);
bool SetFileMode(const std::string& path, int mode);
// The permission bits of the file, or -1.
int FileMode(const std::string& path);
