/*
 * Parses the wide command line into a CommandLineInfo, runs the whole flow, then returns false so
 * the framework ends the process.
 */
#include "gfxpick/gfxpick_app.h"

#include "gfxpick/command_line_info.h"
#include "gfxpick/run_flow.h"

CgfxpickApp::CgfxpickApp() : CWinApp("gfxpick") {
  restartManagerSupportFlags = 1;  // restart support only
}

bool CgfxpickApp::InitInstance() {
  CommandLineInfo info;
  ParseWideCommandLine(info);
  RunFlow(info);
  return false;
}
