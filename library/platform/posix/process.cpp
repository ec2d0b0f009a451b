/*
 * POSIX side of the process service. It fills the shared argument store and answers identity and
 * environment questions with direct system calls.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/process_internal.h"
#include "platform/text.h"

namespace platform {
void InitProcess(int argc, char** argv) {
  auto& args = internal::CommandLineArgs();
  args.clear();
  // The store is cleared first, so a second call replaces the arguments. A null entry becomes an
  // empty string.
  for (int i = 0; i < argc; ++i) args.push_back(ToUtf16Lossy(argv[i] ? argv[i] : ""));
}

std::string GetEnvironmentVariable(const char* name, bool* present) {
  const char* value = name ? std::getenv(name) : nullptr;
  if (present) *present = value != nullptr;
  return value ? value : "";
}

std::string GetModuleFileName() {
  char path[PATH_MAX + 1];
  // readlink does not terminate its output, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return {};
  return std::string(path, std::size_t(n));
}

unsigned long GetCurrentProcessId() { return static_cast<unsigned long>(::getpid()); }

void StopProcess() { ::raise(SIGSTOP); }

unsigned long GetSystemThreadId() { return static_cast<unsigned long>(::gettid()); }

}  // namespace platform
