// Observer of a PopDialog's life: eight hooks around creation, buttons,
// showing and running. Every default does nothing and returns non-zero; the
// results of AfterCreate, AfterAddButton and AfterShow become the results of
// the operations they close.
#pragma once

#include "dialog/dialog_item.h"

class PopDialog;

class PopDialogEvent {
 public:
  // Hooks, in slot order.
  virtual int BeforeCreate(PopDialog* dialog);
  virtual int AfterCreate(PopDialog* dialog);
  virtual int BeforeAddButton(PopDialog* dialog, const char* name, int width, const char* caption,
                              ItemHandler handler);
  virtual int AfterAddButton(PopDialog* dialog, const char* name, int width, const char* caption,
                             ItemHandler handler);
  virtual int BeforeShow(PopDialog* dialog);
  virtual int AfterShow(PopDialog* dialog);
  virtual int BeforeRun(PopDialog* dialog);
  virtual int AfterRun(PopDialog* dialog);
  // After the hooks, so that their slots stay first.
  virtual ~PopDialogEvent() = default;
};
