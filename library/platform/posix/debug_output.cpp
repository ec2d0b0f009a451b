#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/debug_sink.h"
#include "platform/write_all.h"

namespace platform {
namespace {

std::mutex outputLock;

// The debugger output must never end or change the run: a write into a pipe
// whose reader has gone is dropped instead of raising SIGPIPE. The signal is
// blocked for this thread while writing, and the one the failed write left
// pending is taken back before the old mask returns.
void WriteDroppingBrokenPipe(int fd, const char* data, std::size_t size) {
  sigset_t pipeOnly, previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigset_t pendingBefore;
  sigemptyset(&pendingBefore);
  sigpending(&pendingBefore);
  bool wasPending = sigismember(&pendingBefore, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  bool brokenPipe = !internal::WriteAll(fd, data, size) && errno == EPIPE;
  if (brokenPipe && !wasPending) {
    const timespec noWait = {0, 0};
    int saved = errno;
    while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
    }
    errno = saved;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void EmitDebugEntry(const char* text, std::size_t size) {
  const char* dest = std::getenv("ZN_DEBUG_OUTPUT");
  if (!dest || !*dest) return;
  std::string entry(text, size);
  if (entry.empty() || entry.back() != '\n') entry.push_back('\n');
  std::lock_guard<std::mutex> hold(outputLock);
  if (std::strcmp(dest, "-") == 0) {
    WriteDroppingBrokenPipe(2, entry.data(), entry.size());
    return;
  }
  // O_APPEND keeps entries of concurrent processes whole.
  int fd = ::open(dest, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteDroppingBrokenPipe(fd, entry.data(), entry.size());
  ::close(fd);
}

}  // namespace platform
