/*
 * Asks only for what the command line left open (executable, then mode), stops on a refusal or
 * cancel, configures the driver, and reports the result only in interactive runs.
 */
#include "gfxpick/run_flow.h"

#include "gfxpick/profile_configurator.h"

void RunFlow(CommandLineInfo& info) {
  if (info.executablePath.IsEmpty() && !ChooseExecutable(info)) return;
  if (!info.power && !info.integrated && ChooseMode(info) == ChooserResult::Cancel) return;
  bool applied = ConfigureGraphicsProfile(info);
  if (info.interactive) ReportResult(applied);
}
