#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {
const char* HelperPath() { return ZN_BINARY_DIR "/bin/sync_test_helper"; }
}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  int toChild[2], fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) return;
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(HelperPath()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, HelperPath(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  input_ = toChild[1];
  output_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
  if (input_ >= 0) ::close(input_);
  if (pid_ > 0 && status_ < 0) Wait();
  if (output_ >= 0) ::close(output_);
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c;
  while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

void ChildProcess::Go() {
  if (input_ >= 0) {
    (void)!::write(input_, "\n", 1);
    ::close(input_);
    input_ = -1;
  }
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  if (status_ >= 0) return status_;
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status_;
}

std::string RunHelper(const std::vector<std::string>& arguments, int* status) {
  ChildProcess child(arguments);
  child.Go();
  std::string all, line;
  while (!(line = child.ReadLine()).empty()) all += line + "\n";
  int result = child.Wait();
  if (status) *status = result;
  return all;
}
