/*
 * Drives the user-facing side of a run. A file dialog fills executablePath. A modal chooser built
 * from the kModeButtons table returns a code, which is mapped to a ChooserResult and merged into
 * the flags. A message box reports the outcome. ChooseMode sets interactive first, so later
 * messages are shown.
 */
#include "gfxpick/interactive_choice.h"

#include <cstdint>
#include <memory>

#include "dialog/pop_dialog.h"
#include "dialog/select_file.h"
#include "gfxpick/mode_buttons.h"
#include "qs_string/localisation.h"
#include "qs_string/qs_string.h"
#include "shell/user_message.h"

namespace {

// Shared by the four mode buttons: the pressed id decides the code.
void ModeButtonPressed(framework::CWnd* dialog, char* id, std::int32_t /*reason*/) {
  // Ids are matched ignoring case. An id not in the table returns without setting any result.
  for (const gfxpick::ModeButton& button : gfxpick::kModeButtons) {
    if (CompareTextNoCase(id, button.id) == 0) {
      static_cast<PopDialog*>(dialog)->EndWithResult(button.code);
      return;
    }
  }
}

void CancelPressed(framework::CWnd* dialog, char* /*id*/, std::int32_t /*reason*/) {
  auto* chooser = static_cast<PopDialog*>(dialog);
  // Cancel stops the run loop with code 0, which ToChooserResult maps to ChooserResult::Cancel.
  chooser->SetResultCode(0);
  chooser->StopRunning();
}

ChooserResult ToChooserResult(int code) {
  // Only 1 to 4 name a mode. For example, 3 maps to PowerOptimize, while 0 or 7 map to Cancel.
  return code >= 1 && code <= 4 ? static_cast<ChooserResult>(code) : ChooserResult::Cancel;
}

}  // namespace

bool ChooseExecutable(CommandLineInfo& info) {
  // On this platform the dialog's narrow text is UTF-8 already, so the path
  // is taken over byte for byte, non-ASCII letters included.
  char chosen[260] = "";
  // Anything other than kSelectFileAccepted counts as cancelled and leaves executablePath
  // untouched. The buffer holds at most 259 bytes plus the terminator.
  if (SelectFile(Translate("Select Executable to Configure Graphics"), "vadi.exe", "exe", 0,
                 chosen, sizeof chosen) != kSelectFileAccepted)
    return false;
  info.executablePath = chosen;
  return true;
}

ChooserResult ChooseMode(CommandLineInfo& info) {
  info.interactive = true;
  std::unique_ptr<PopDialog> chooser(new PopDialog(nullptr, nullptr));
  chooser->CreateDialogWindow(0, 0, 0, true, false, false, true);
  chooser->SetWindowText(gfxpick::kChooserTitle);
  for (const gfxpick::ModeButton& button : gfxpick::kModeButtons) {
    chooser->AddButton(button.id, gfxpick::kModeButtonWidth, button.caption, ModeButtonPressed);
    chooser->SetItemDescription(button.id, button.description);
    chooser->NewRow();
  }
  chooser->NewRow();
  chooser->AddButton(gfxpick::kCancelId, gfxpick::kCancelWidth, gfxpick::kCancelCaption,
                     CancelPressed);
  chooser->Show(1, false);
  // Run's return value is the code a button handler set with EndWithResult or SetResultCode.
  ChooserResult result = ToChooserResult(chooser->Run());
  // The chooser is gone before the configurator runs.
  chooser.reset();
  // Cancel adds nothing, so flags from the command line remain as they were.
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
      // PowerOptimize sets both flags, the same as giving the words power and optimize together.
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
