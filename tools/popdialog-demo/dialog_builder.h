// Building the dynamic dialog a text description names, the one way the demo
// and the description fuzz target both do it.
#pragma once

#include <functional>
#include <memory>

#include "dialog/pop_dialog.h"
#include "tools/popdialog-demo/dialog_description.h"

// The handler a described button gets.
using HandlerChoice = std::function<ItemHandler(const ButtonDescription&)>;

// Creates the dialog's window, sets its title, adds the buttons and row
// breaks in order with their descriptions; the dialog is not yet shown.
std::unique_ptr<PopDialog> BuildDialog(const DialogDescription& description,
                                       const HandlerChoice& handlerFor);
