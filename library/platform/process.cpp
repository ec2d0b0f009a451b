// The parts of the process service that are the same on every system.
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

#include "platform/process_internal.h"

namespace platform {

namespace internal {

std::vector<std::u16string>& CommandLineArgs() {
  static std::vector<std::u16string> args;
  return args;
}

}  // namespace internal

const std::vector<std::u16string>& GetCommandLineArgs() { return internal::CommandLineArgs(); }

void ExitProcess(int status) {
  std::fflush(nullptr);
  std::exit(status & 0xFF);
}

bool RegisterExitAction(void (*action)()) { return action && std::atexit(action) == 0; }

}  // namespace platform
