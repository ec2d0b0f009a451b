/*
 * Builds a PopDialog from a parsed description: the window is created with the described size,
 * font and flags first, then the title is set and the entries are added in order. Each button's
 * handler comes from the caller's handlerFor, called once per button.
 */
#include "tools/popdialog-demo/dialog_builder.h"

std::unique_ptr<PopDialog> BuildDialog(const DialogDescription& description,
                                       const HandlerChoice& handlerFor) {
  auto dialog = std::make_unique<PopDialog>(nullptr, nullptr);
  dialog->CreateDialogWindow(description.width, description.height, description.fontHeight,
                             description.bold, description.resizable, description.minimizeBox,
                             description.systemMenu);
  dialog->SetWindowText(description.title.c_str());
  for (const auto& entry : description.entries) {
    // Row breaks carry no button; they only start a new row.
    if (entry.rowBreak) {
      dialog->NewRow();
      continue;
    }
    const ButtonDescription& b = entry.button;
    dialog->AddButton(b.name.c_str(), b.width, b.caption.c_str(), handlerFor(b));
    // Set only when hasDescription, which is true even for an empty fourth field, so
    // "button=a|5|A|" still sets an empty description.
    if (b.hasDescription) dialog->SetItemDescription(b.name.c_str(), b.description.c_str());
  }
  return dialog;
}
