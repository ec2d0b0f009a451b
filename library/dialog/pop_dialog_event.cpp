/*
 * Gives every PopDialogEvent hook a default body that ignores its arguments and returns 1, so an
 * observer that overrides nothing changes no step of creation, buttons, showing or running.
 */
#include "dialog/pop_dialog_event.h"

int PopDialogEvent::BeforeCreate(PopDialog*) { return 1; }
int PopDialogEvent::AfterCreate(PopDialog*) { return 1; }
int PopDialogEvent::BeforeAddButton(PopDialog*, const char*, int, const char*, ItemHandler) {
  return 1;
}
int PopDialogEvent::AfterAddButton(PopDialog*, const char*, int, const char*, ItemHandler) {
  return 1;
}
int PopDialogEvent::BeforeShow(PopDialog*) { return 1; }
int PopDialogEvent::AfterShow(PopDialog*) { return 1; }
int PopDialogEvent::BeforeRun(PopDialog*) { return 1; }
int PopDialogEvent::AfterRun(PopDialog*) { return 1; }
