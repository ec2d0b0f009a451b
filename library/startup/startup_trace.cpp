/*
 * Writes start-up trace lines to the debugger output, reading the environment variable afresh on
 * every call.
 */
#include "startup/startup_trace.h"

#include <string>

#include "platform/debug_output.h"
#include "platform/process.h"

namespace startup {

bool StartupTraceEnabled() { return platform::GetEnvironmentVariable("ZN_STARTUP_TRACE") == "1"; }

void TraceStartupRow(const char* action, int row, const char* name, const char* detail) {
  if (!StartupTraceEnabled()) return;
  std::string line = std::string("startup: ") + action + " " + std::to_string(row) + " " + name;
  // An empty or null detail adds nothing, not even the separating space.
  if (detail && *detail) line += std::string(" ") + detail;
  platform::OutputDebugStringA(line.c_str());
}

}  // namespace startup
