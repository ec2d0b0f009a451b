#include "gfxpick/interactive_choice.h"

#include <cstdint>
#include <memory>

#include "dialog/pop_dialog.h"
#include "dialog/select_file.h"
#include "qs_string/localisation.h"
#include "qs_string/qs_string.h"
#include "shell/user_message.h"

namespace {

struct ModeButton {
  const char* id;
  const char* caption;
  const char* description;
};

const ModeButton kModeButtons[] = {
    {"power_opt", "High-Performance Processor with Recommended Settings",
     "Selects dedicated Nvidia card and applies recommended settings"},
    {"power", "High-Performance Processor with Default Settings",
     "Selects dedicated Nvidia card, leaving default settings"},
    {"integrated", "Integrated Graphics (for troubleshooting)", "Use lower power integrated card"},
    {"delete", "Remove per Application Settings, use defaults", "Use defaults"},
};

// Shared by the four mode buttons: the pressed id decides the code.
void ModeButtonPressed(framework::CWnd* dialog, char* id, std::int32_t /*reason*/) {
  static const struct {
    const char* id;
    int code;
  } kCodes[] = {{"delete", 4}, {"power_opt", 3}, {"power", 2}, {"integrated", 1}};
  for (const auto& entry : kCodes) {
    if (CompareTextNoCase(id, entry.id) == 0) {
      static_cast<PopDialog*>(dialog)->EndWithResult(entry.code);
      return;
    }
  }
}

void CancelPressed(framework::CWnd* dialog, char* /*id*/, std::int32_t /*reason*/) {
  auto* chooser = static_cast<PopDialog*>(dialog);
  chooser->SetResultCode(0);
  chooser->StopRunning();
}

ChooserResult ToChooserResult(int code) {
  return code >= 1 && code <= 4 ? static_cast<ChooserResult>(code) : ChooserResult::Cancel;
}

}  // namespace

bool ChooseExecutable(CommandLineInfo& info) {
  // On this platform the dialog's narrow text is UTF-8 already, so the path
  // is taken over byte for byte, non-ASCII letters included.
  char chosen[260] = "";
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
  chooser->SetWindowText("Select Graphics Processor Mode");
  for (const ModeButton& button : kModeButtons) {
    chooser->AddButton(button.id, 45, button.caption, ModeButtonPressed);
    chooser->SetItemDescription(button.id, button.description);
    chooser->NewRow();
  }
  chooser->NewRow();
  chooser->AddButton("cancel", 8, "Cancel", CancelPressed);
  chooser->Show(1, false);
  ChooserResult result = ToChooserResult(chooser->Run());
  // The chooser is gone before the configurator runs.
  chooser.reset();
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
