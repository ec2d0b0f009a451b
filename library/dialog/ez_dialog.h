// The engine side of a dynamic dialog: the item table, mnemonic accelerators,
// character-based units, the layout, and the run state. It sees its dialog
// window only through the window pointer it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dialog/dialog_item.h"
#include "platform/framework/cfont.h"
#include "platform/framework/cwnd.h"

class EZDialog {
 public:
  static constexpr int kMaxItems = 1000;
  static constexpr int kMaxAccelerators = 1000;
  static constexpr int kFirstControlId = 2027;
  // The longest description kept, in bytes (a terminator follows).
  static constexpr int kMaxDescription = 259;

  EZDialog();
  EZDialog(const EZDialog&) = delete;
  EZDialog& operator=(const EZDialog&) = delete;

  // Virtual operations, in slot order.
  virtual ~EZDialog();
  // While both are non-zero, Show keeps the window's size.
  virtual void SetFixedSize(std::int32_t width, std::int32_t height);
  virtual void PumpMessages();
  virtual int Hide(bool rememberPosition);
  virtual int Show(int showCommand, bool centre);
  virtual int Run();
  virtual void OnItemPressed();
  virtual void DispatchPending();
  virtual bool IsFocusInside();
  virtual bool HandleUnclaimedPress(const char* name, std::int32_t reason);
  virtual bool HasUnclaimedPressHandler();

  // Items. AddButtonItem returns the item's index, or -1 when the table is
  // full (the item is refused).
  int AddButtonItem(const char* name, int width, const char* caption, ItemHandler handler);
  void SetItemDescription(const char* name, const char* text);
  void NewRow();
  int FindItem(const char* name, bool quiet);
  int FindItemByControl(int controlId);
  int GetItemCount() const { return int(items_.size()); }
  const DialogItem* GetItem(int index) const;
  const std::vector<AcceleratorEntry>& GetAccelerators() const { return accelerators_; }

  // Run state, for handlers.
  void PressItem(int index, std::int32_t reason);
  // Sets the result, stops the run and posts one close request unless
  // another holder has the dispatch semaphore.
  void EndWithResult(int code);
  void SetResultCode(int code) { result_ = code; }
  int GetResultCode() const { return result_; }
  void StopRunning() { running_ = false; }
  bool IsRunning() const { return running_; }
  int GetPendingIndex() const { return pendingIndex_; }

  // Measurement units in pixels (the display factor is 1.0 at 96 dpi).
  int WidthUnit() const { return widthUnit_; }
  int HeightUnit() const { return heightUnit_; }
  int Gap() const { return gap_; }
  double DisplayFactor() const { return displayFactor_; }
  bool IsNonEnglish() const { return nonEnglish_; }

 protected:
  platform::WindowHandle DialogWindow() const;
  // Measures the units on the dialog's device context with the dialog font.
  void MeasureUnits();
  // Width in character units after fitting the caption (requested > 0).
  int FitWidthToCaption(int requested, const char* caption);
  void RegisterMnemonic(const char* name, const char* caption);
  void LayOut();
  // Focus handling of the run loop.
  void ChooseFocusTarget(bool pickFirst);
  void ApplyFocusTarget();
  bool CanTakeFocus(platform::WindowHandle window) const;
  // The item whose control is `window` or contains it; -1 for none.
  int ItemOfWindow(platform::WindowHandle window) const;

  framework::CWnd* window_ = nullptr;
  std::unique_ptr<framework::CFont> dialogFont_;
  std::vector<std::unique_ptr<DialogItem>> items_;
  int controlCounter_ = 0;
  std::vector<AcceleratorEntry> accelerators_;
  int widthUnit_ = 0;
  int heightUnit_ = 0;
  int gap_ = 0;
  double displayFactor_ = 1.0;
  bool nonEnglish_ = false;
  int layoutMode_ = 0;

  bool running_ = false;
  int result_ = 0;
  int pendingIndex_ = -1;
  std::int32_t pendingReason_ = 0;
  bool inPump_ = false;
  platform::WindowHandle focusTarget_ = nullptr;
  platform::WindowHandle lastFocused_ = nullptr;

  platform::RECT rememberedRect_;
  bool rememberPosition_ = false;
  std::int32_t fixedWidth_ = 0;
  std::int32_t fixedHeight_ = 0;
  bool laidOut_ = false;
  bool quietLookup_ = false;
  int contentWidth_ = 0;
  int contentHeight_ = 0;

 private:
  static bool IsRectOnDisplay(const platform::RECT& rect);
};

// The dialog the input hooks serve; process-wide, touched on the dialog
// thread only.
extern EZDialog* CurrentDialog;

// The rounding of the layout: floor, plus one when the fraction exceeds one
// half (exactly one half rounds down). For non-negative values.
int RoundLayout(double value);
