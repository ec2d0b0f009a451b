#include "gfxpick/run_flow.h"

#include "qs_string/format.h"

void RunFlow(CommandLineInfo& info) {
  if (info.executablePath.IsEmpty()) {
    // Choosing the executable interactively needs the file dialog.
    Trace("gfxpick: no executable given; nothing to do\n");
    return;
  }
  if (!info.power && !info.integrated) {
    // Choosing the mode interactively needs the chooser dialog.
    Trace("gfxpick: no mode given; nothing to do\n");
    return;
  }
  Trace("gfxpick: %s for %s%s%s\n", info.removeProfile ? "remove profile"
                                    : (info.integrated && !info.power) ? "integrated"
                                                                       : "power",
        info.executablePath.GetText(), info.optimize ? ", optimized" : "",
        " (driver configuration not built yet)");
}
