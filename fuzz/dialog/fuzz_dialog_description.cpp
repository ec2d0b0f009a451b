// Command-line words describing a dialog: the parser must refuse or accept
// every input cleanly, and every accepted description must lay out.
// Input: words separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialog/pop_dialog.h"
#include "platform/headless/headless_backend.h"
#include "tools/popdialog-demo/dialog_builder.h"
#include "tools/popdialog-demo/dialog_description.h"

namespace {

void Ignore(framework::CWnd*, char*, std::int32_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* backend =
      new platform::headless::HeadlessBackend({}, std::string(), 96);  // no script: never waits
  platform::SetUiBackendForTesting(backend);

  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back().push_back(char(data[i]));
  }
  DialogDescription description;
  std::string error;
  if (!ParseDialogDescription(words, &description, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  auto dialog = BuildDialog(description, [](const ButtonDescription&) { return Ignore; });
  dialog->Show(platform::SW_SHOWNORMAL, false);
  // Show the first description, as a hover would.
  for (int i = 0; i < dialog->GetItemCount(); ++i) {
    const DialogItem* item = dialog->GetItem(i);
    if (item->description) {
      dialog->GetToolTip()->SetText(item->description);
      dialog->GetToolTip()->ShowAt(platform::POINT{5, 5});
      break;
    }
  }
  return 0;
}
