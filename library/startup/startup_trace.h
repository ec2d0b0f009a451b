// The start-up trace: one debugger-output line per start-up object built or
// destroyed, written only when ZN_STARTUP_TRACE is "1".
#pragma once

namespace startup {

bool StartupTraceEnabled();
// "startup: <action> <row> <name>[ <detail>]"
void TraceStartupRow(const char* action, int row, const char* name, const char* detail = nullptr);

}  // namespace startup
