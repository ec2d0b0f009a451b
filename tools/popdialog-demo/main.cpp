// Shows a dynamic dialog described on the command line and prints what was
// pressed and the result code. With ZN_UI=headless it runs from a script
// (ZN_UI_SCRIPT) and writes a transcript (ZN_UI_TRANSCRIPT).
//
//   popdialog-demo chooser
//   popdialog-demo title=Demo "button=ok|10|&OK|Accepts" row "button=cancel|10|Cancel"
//
// A button named "cancel" sets the result 0 and stops the run, as Escape and
// the close box do; the chooser's buttons end it with their codes (delete 4,
// power_opt 3, power 2, integrated 1); any other button ends it with its
// position among the buttons, from 1.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dialog/pop_dialog.h"
#include "gfxpick/mode_buttons.h"
#include "platform/framework/cwinapp.h"
#include "platform/process.h"
#include "platform/text.h"
#include "qs_string/qs_string.h"
#include "startup/startup_objects.h"
#include "tools/popdialog-demo/dialog_builder.h"
#include "tools/popdialog-demo/dialog_description.h"

namespace {

framework::CWinApp demoApplication("popdialog-demo");
std::map<std::string, int> codes;

void Report(const char* name, std::int32_t reason) {
  std::printf("pressed %s reason %d\n", name, int(reason));
  std::fflush(stdout);
}

void EndWithCode(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Report(name, reason);
  auto it = codes.find(name);
  if (it != codes.end()) static_cast<PopDialog*>(dialog)->EndWithResult(it->second);
}

void Cancel(framework::CWnd* dialog, char* name, std::int32_t reason) {
  Report(name, reason);
  auto* pop = static_cast<PopDialog*>(dialog);
  pop->SetResultCode(0);
  pop->StopRunning();
}

}  // namespace

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  startup::ConstructStartupObjects();
  std::vector<std::string> words;
  const auto& arguments = platform::GetCommandLineArgs();
  for (std::size_t i = 1; i < arguments.size(); ++i)
    words.push_back(platform::ToUtf8(arguments[i]));
  if (words.empty()) {
    std::fprintf(stderr,
                 "usage: popdialog-demo chooser | [title=TEXT] [button=NAME|WIDTH|CAPTION"
                 "[|DESCRIPTION]] [row] [size=W,H] [font=N] [bold] [resizable] [minimize] "
                 "[nosysmenu] ...\n");
    return 2;
  }
  DialogDescription description;
  std::string error;
  if (!ParseDialogDescription(words, &description, &error)) {
    std::fprintf(stderr, "popdialog-demo: %s\n", error.c_str());
    return 2;
  }

  std::map<std::string, int> chooserCodes;
  for (const gfxpick::ModeButton& mode : gfxpick::kModeButtons) chooserCodes[mode.id] = mode.code;
  int position = 0;
  for (const auto& entry : description.entries) {
    if (entry.rowBreak) continue;
    ++position;
    auto known = chooserCodes.find(entry.button.name);
    codes.emplace(entry.button.name, known != chooserCodes.end() ? known->second : position);
  }

  auto dialog = BuildDialog(description, [](const ButtonDescription& b) {
    return b.name == gfxpick::kCancelId ? Cancel : EndWithCode;
  });
  dialog->Show(platform::SW_SHOWNORMAL, false);
  int result = dialog->Run();
  dialog.reset();
  std::printf("result %d\n", result);
  return 0;
}
