// One entry of a dynamic dialog's item table, the press-handler type and the
// keyboard accelerator entry that mnemonics are registered as.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/controls.h"
#include "qs_string/qs_string.h"

enum class DialogItemType : std::int32_t { Empty = 0, Button = 2, RowBreak = 256 };

// Press handler: the dialog window, a heap copy of the item name that lives for
// the call, and the press reason.
using ItemHandler = void (*)(framework::CWnd* dialog, char* name, std::int32_t reason);

// Press reasons.
constexpr std::int32_t kPressClicked = 2;
constexpr std::int32_t kPressEnter = 4;
// A press that must leave the focus where it is.
constexpr std::int32_t kPressKeepFocus = 64;
// Reasons that call the handler of a button that has one.
constexpr std::uint32_t kButtonEventMask = 0x208B7;

struct DialogItem {
  DialogItem() = default;
  DialogItem(const DialogItem&) = delete;
  DialogItem& operator=(const DialogItem&) = delete;
  ~DialogItem();

  qsString name;
  qsString caption;
  char* description = nullptr;  // malloc'd (DuplicateText)
  DialogItemType type = DialogItemType::Empty;
  std::int32_t controlId = 0;
  std::int32_t requestedWidth = 0;
  std::int32_t fittedWidth = 0;
  ItemHandler handler = nullptr;
  std::uint32_t eventMask = 0;
  std::unique_ptr<framework::CButton> control;

  bool HandlesReason(std::int32_t reason) const { return (eventMask & std::uint32_t(reason)) != 0; }
  // The control's window when it exists.
  platform::WindowHandle ControlWindow() const;
};

// The platform accelerator layout: flag byte, key, command id.
struct AcceleratorEntry {
  unsigned char flags = 0;
  std::uint16_t key = 0;
  std::uint16_t command = 0;
};
constexpr unsigned char FALT = 0x10;
