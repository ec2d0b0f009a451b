#include "gfxpick/run_flow.h"

#include "gfxpick/profile_configurator.h"
#include "qs_string/format.h"
#include "shell/user_message.h"

void RunFlow(CommandLineInfo& info) {
  if (info.executablePath.IsEmpty() && !ChooseExecutable(info)) return;
  if (!info.power && !info.integrated && ChooseMode(info) == ChooserResult::Cancel) return;
  bool applied = ConfigureGraphicsProfile(info);
  if (info.interactive) ReportResult(applied);
}

bool ChooseExecutable(CommandLineInfo& /*info*/) {
  // The file-open dialog is not built yet; the run ends as a cancel would.
  Trace("No executable given and no file dialog to ask for one; run cancelled\n");
  return false;
}

ChooserResult ChooseMode(CommandLineInfo& info) {
  info.interactive = true;
  // The mode chooser is not built yet; the run ends as a cancel would.
  Trace("No mode given and no chooser to ask for one; run cancelled\n");
  ChooserResult result = ChooserResult::Cancel;
  ApplyChooserResult(info, result);
  return result;
}

void ApplyChooserResult(CommandLineInfo& info, ChooserResult result) {
  switch (result) {
    case ChooserResult::Cancel:
      break;
    case ChooserResult::Integrated:
      info.integrated = true;
      break;
    case ChooserResult::Power:
      info.power = true;
      break;
    case ChooserResult::PowerOptimize:
      info.power = true;
      info.optimize = true;
      break;
    case ChooserResult::Delete:
      info.removeProfile = true;
      break;
  }
}

void ReportResult(bool applied) {
  ShowMessage(applied ? "Settings applied successfully" : "Failed to apply settings");
}
