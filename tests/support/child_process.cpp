/*
 * Starts helper programs for tests in two ways. PipedChildProcess spawns a program with pipes on
 * its standard input and output. The test reads lines with ReadLine, releases the child with Go
 * (one line feed, then end of input) and collects the status with Wait; the destructor calls Wait
 * if it has not run, and RunToEnd chains these steps. ChildProcess spawns a program with this
 * process's environment edited by a map. It is polled with Running, and its Wait kills it after a
 * deadline. Once the child is reaped, finished_ and exitStatus_ hold the result, so it is not
 * waited for again.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

PipedChildProcess::PipedChildProcess(const std::string& program,
                                     const std::vector<std::string>& arguments) {
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child. If either pipe fails, every
  // descriptor stays -1 and started() is false.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard input is the read end of toChild and its standard output the write end of
  // fromChild. dup2 clears close-on-exec on the copies, so only these survive the exec.
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The pipe ends are kept even when spawning fails. ReadLine then gets "" at once because no
  // writer remains, and Go's write meets EPIPE.
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

// Closing input_ first gives a child still reading its standard input an end of file, so the wait
// can return.
PipedChildProcess::~PipedChildProcess() {
  if (input_ >= 0) ::close(input_);
  // status_ < 0 means Wait has not yet reaped the child.
  if (pid_ > 0 && status_ < 0) Wait();
  if (output_ >= 0) ::close(output_);
}

std::string PipedChildProcess::ReadLine() {
  std::string line;
  // Reads one byte at a time so nothing past the line feed is taken from the pipe. End of file or
  // a read error also ends the line, which is why "" marks the end.
  char c;
  while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void PipedChildProcess::Go() {
  if (input_ >= 0) {
    // A child that never reads may have ended already: the write then fails
    // with EPIPE, and the SIGPIPE it raises must not end this test process.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // The blocked SIGPIPE raised by a failed write stays pending. The zero-timeout sigtimedwait
    // takes it off, so restoring the old mask does not deliver it.
    if (::write(input_, "\n", 1) < 0 && errno == EPIPE) {
      timespec none{0, 0};
      sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(input_);
    // -1 makes Go a one-time step and tells the destructor nothing is left to close.
    input_ = -1;
  }
}

int PipedChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  // The cached status keeps repeated calls, and the destructor, from waiting on an already reaped
  // pid.
  if (status_ >= 0) return status_;
  int raw = 0;
  // Retries after EINTR; any other error returns -1 and leaves status_ unset.
  while (::waitpid(pid_, &raw, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // Example: exit(3) gives 3; death by SIGKILL (9) gives 137.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

std::string RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                     int* status) {
  PipedChildProcess child(program, arguments);
  child.Go();
  std::string all, line;
  while (!(line = child.ReadLine()).empty()) all += line + "\n";
  int result = child.Wait();
  if (status) *status = result;
  return all;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& environment) {
  std::map<std::string, std::string> merged;
  // Builds a name-sorted copy of this process's environment. Entries without '=' are skipped, and
  // a later entry with the same name overwrites an earlier one.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) merged[std::string(*e, std::size_t(eq - *e))] = eq + 1;
  }
  // Example: {"HOME": "/tmp", "LANG": nullopt} sets HOME to /tmp and drops LANG.
  for (const auto& [name, value] : environment) {
    if (value)
      merged[name] = *value;
    else
      merged.erase(name);
  }
  // envText and argText own the strings that argv and envp point into. They must live until
  // posix_spawn returns, which happens within this constructor.
  std::vector<std::string> envText;
  for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  // With no file actions, the child shares this process's standard descriptors.
  if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    pid_ = -1;
}

ChildProcess::~ChildProcess() {
  // A child not yet reaped is killed and then reaped, so it is not left behind as a zombie.
  if (pid_ > 0 && !finished_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || finished_) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs; only a return equal to pid_ records the
  // end.
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == pid_) Finish(status);
  return !finished_;
}

int ChildProcess::Wait(std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls every 10 ms, so the end is noticed up to about that late. The deadline is checked only
  // between polls.
  while (Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Past the deadline the child is killed and reaped, and it reports -1 like any other signal
  // death.
  if (!finished_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    finished_ = true;
    exitStatus_ = -1;
  }
  return exitStatus_;
}

void ChildProcess::Finish(int status) {
  finished_ = true;
  // Any end other than a normal exit maps to -1, unlike PipedChildProcess::Wait's 128 + signal.
  exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
