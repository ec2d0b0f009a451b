/*
 * Wraps fork, exec, waitpid and signals for POSIX tests. StartProcess forks, sets up the child's
 * signals and output, then calls execve. The wait functions retry after EINTR and turn raw
 * statuses into an exit code or 128 plus the signal number. RunInChild and TextFromChild run a
 * function in a forked copy, and TextFromChild returns the copy's text through a pipe. TestPipe
 * and TraceFifo own descriptors that they close when destroyed.
 */
#include "tests/support/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

extern char** environ;

namespace {

int StatusOf(int raw) {
  // Example: exit(2) gives 2, SIGTERM (15) gives 143, and a stop gives -1.
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

// EINTR from a signal handler restarts the wait. Other errors and WNOHANG's 0 are passed back.
pid_t WaitRetrying(ProcessId process, int* raw, int options) {
  pid_t id = pid_t(process);
  pid_t result;
  do {
    result = ::waitpid(id, raw, options);
  } while (result < 0 && errno == EINTR);
  return result;
}

void Redirect(const std::string& path, int target) {
  // Creates or truncates the file. If open fails, the target descriptor stays as inherited.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ::dup2(fd, target);
  // When open returned target itself, closing it would undo the redirection.
  if (fd != target) ::close(fd);
}

}  // namespace

ProcessId StartProcess(const ProcessStart& start) {
  // execve needs args[0] as the path, so an empty list cannot start.
  if (start.args.empty()) return -1;
  // Everything the child needs is made before the fork: only async-signal-
  // safe calls follow it.
  std::vector<char*> argv, envp;
  // The pointers borrow start's strings. The child's copy of memory keeps them valid until execve.
  for (const std::string& a : start.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (start.ownEnvironment) {
    for (const std::string& e : start.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = ::fork();
  // The parent returns -1 on fork failure, else the child's id; only the child (pid 0) continues
  // below.
  if (pid != 0) return pid < 0 ? -1 : ProcessId(pid);
  // An ignored SIGPIPE and the blocked-signal mask both survive execve, so they are reset here in
  // the child.
  if (start.defaultSignals) {
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
  }
  // outputDescriptor takes precedence over the output and errorOutput file names.
  if (start.outputDescriptor >= 0) {
    ::dup2(start.outputDescriptor, 1);
    ::dup2(start.outputDescriptor, 2);
  } else {
    if (!start.output.empty()) Redirect(start.output, 1);
    // errorToOutput acts only when output names a file. Otherwise errorOutput is used if given.
    if (start.errorToOutput && !start.output.empty())
      ::dup2(1, 2);
    else if (!start.errorOutput.empty())
      Redirect(start.errorOutput, 2);
  }
  ::execve(argv[0], argv.data(), start.ownEnvironment ? envp.data() : environ);
  ::_exit(127);
}

bool WaitUntilStopped(ProcessId id) {
  int raw = 0;
  // WUNTRACED makes waitpid report a stop as well as an end. A wait error also gives false.
  if (WaitRetrying(id, &raw, WUNTRACED) != id) return false;
  return WIFSTOPPED(raw);
}

ProcessId WaitForAnyChild(bool* stopped, int* status) {
  int raw = 0;
  // An id of -1 waits for any child of this process.
  pid_t id = WaitRetrying(-1, &raw, WUNTRACED);
  if (id <= 0) return -1;
  *stopped = WIFSTOPPED(raw);
  *status = *stopped ? -1 : StatusOf(raw);
  return id;
}

bool HasEnded(ProcessId id, int* status) {
  int raw = 0;
  // A still-running child (0 from WNOHANG) and a wait error both give false.
  if (WaitRetrying(id, &raw, WNOHANG) != id) return false;
  if (status) *status = StatusOf(raw);
  return true;
}

bool ContinueProcess(ProcessId id) { return ::kill(pid_t(id), SIGCONT) == 0; }

bool KillProcess(ProcessId id) { return ::kill(pid_t(id), SIGKILL) == 0; }

// Example: 128 + 9 = 137.
int KilledStatus() { return 128 + SIGKILL; }

int CurrentProcessId() { return int(::getpid()); }

int ParentProcessId() { return int(::getppid()); }

ProcessId EndedChildProcessId() {
  // The child exits at once and is reaped before returning, so the id names no child of this
  // process.
  ProcessId child = RunInChild([] { return 0; });
  WaitProgram(child);
  return child;
}

ProcessId RunInChild(const std::function<int()>& body) {
  pid_t pid = ::fork();
  // _exit skips the atexit handlers and stdio buffers copied from the parent. The parent sees only
  // the low 8 bits, so a body returning 256 reports 0.
  if (pid == 0) ::_exit(body());
  return pid < 0 ? -1 : pid;
}

std::string TextFromChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = body();
    const char* next = out.data();
    std::size_t left = out.size();
    // Writes in a loop because write may take fewer bytes than asked. A failed write stops early.
    while (left > 0) {
      ssize_t n = ::write(fds[1], next, left);
      if (n <= 0) break;
      next += n;
      left -= std::size_t(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's write end is closed before reading. Otherwise read would never see end of file.
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  ::close(fds[0]);
  // On fork failure the text is empty and " [child failed]" is added.
  if (pid < 0 || WaitProgram(pid) != 0) out += " [child failed]";
  return out;
}

std::string RunShellCommand(const std::string& command, int* status) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  if (!pipe) {
    if (status) *status = -1;
    return out;
  }
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose waits for the shell and returns its wait status.
  int raw = ::pclose(pipe);
  // A signal death or a pclose failure gives -1.
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

void SleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

TestPipe::TestPipe() {
  int fds[2];
  if (::pipe(fds) == 0) {
    reader_ = fds[0];
    writer_ = fds[1];
  }
}

TestPipe::~TestPipe() {
  CloseReader();
  CloseWriter();
}

void TestPipe::CloseReader() {
  if (reader_ >= 0) ::close(reader_);
  reader_ = -1;
}

void TestPipe::CloseWriter() {
  if (writer_ >= 0) ::close(writer_);
  writer_ = -1;
}

TraceFifo::TraceFifo(const std::string& path) : path_(path) {
  // Opened O_RDWR so this object is itself a writer, and reads wait rather than return 0 while the
  // child's end is closed. If mkfifo fails, descriptor_ stays -1.
  if (::mkfifo(path.c_str(), 0600) == 0) descriptor_ = ::open(path.c_str(), O_RDWR);
}

TraceFifo::~TraceFifo() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool TraceFifo::ReadUntil(const std::string& text, std::string* seen, int timeoutMilliseconds) {
  char buffer[4096];
  // seen may already hold earlier output, and text is searched for anywhere in it. Each poll gets
  // the full timeout again, so the total wait can exceed it.
  while (seen->find(text) == std::string::npos) {
    pollfd ready{descriptor_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMilliseconds) != 1) return false;
    ssize_t n = ::read(descriptor_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen->append(buffer, std::size_t(n));
  }
  return true;
}

void TraceFifo::Drain() {
  char buffer[4096];
  // Switches to non-blocking only for the drain, then restores the flags so ReadUntil blocks as
  // before.
  int flags = ::fcntl(descriptor_, F_GETFL);
  ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
  while (::read(descriptor_, buffer, sizeof buffer) > 0) {
  }
  ::fcntl(descriptor_, F_SETFL, flags);
}

bool MakeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool SetFileMode(const std::string& path, int mode) {
  return ::chmod(path.c_str(), mode_t(mode)) == 0;
}

int FileMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  // The 07777 mask keeps the permission, set-id and sticky bits and drops the file type. Example:
  // a regular file with mode 0644 gives 0644.
  return int(st.st_mode & 07777);
}
