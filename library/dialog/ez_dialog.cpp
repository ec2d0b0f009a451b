/*
 * Keeps a dynamic dialog's item table, accelerators, measured units and run state, and drives the
 * dialog window held in window_. Buttons and row breaks are appended in order. Show lays them out
 * once through DialogLayout, sizes the window to the content and sets running_, and Run then loops
 * until running_ drops. Each pass pumps messages through the virtual PumpMessages, and a press
 * recorded by PressItem is handled afterwards by DispatchPending, outside the pump. Focus is
 * chosen by ChooseFocusTarget and set once by ApplyFocusTarget.
 */
#include "dialog/ez_dialog.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dialog/dialog_layout.h"
#include "dialog/dialog_semaphores.h"
#include "mthread/semaphore.h"
#include "platform/hooks_timers.h"
#include "platform/painting.h"
#include "platform/window.h"
#include "qs_string/format.h"
#include "qs_string/localisation.h"
#include "shell/user_message.h"

using platform::WindowHandle;

EZDialog* CurrentDialog = nullptr;

int RoundLayout(double value) {
  double whole = std::floor(value);
  return int(whole) + (value - whole > 0.5 ? 1 : 0);
}

DialogItem::~DialogItem() { std::free(description); }

WindowHandle DialogItem::ControlWindow() const {
  if (!control || !control->m_hWnd || !platform::IsWindow(control->m_hWnd)) return nullptr;
  return control->m_hWnd;
}

EZDialog::EZDialog() {
  qsString language, base;
  GetLanguageMode(language, base, nullptr);
  // Only a language code of en, in any case, counts as English; FitWidthToCaption allows English
  // captions two units of slack that other languages do not get.
  nonEnglish_ = CompareTextNoCase(language.GetText(), "en") != 0;
}

EZDialog::~EZDialog() {
  running_ = false;
  if (CurrentDialog == this) CurrentDialog = nullptr;
  dialogFont_.reset();
  items_.clear();
}

WindowHandle EZDialog::DialogWindow() const {
  if (!window_ || !window_->m_hWnd || !platform::IsWindow(window_->m_hWnd)) return nullptr;
  return window_->m_hWnd;
}

void EZDialog::SetFixedSize(std::int32_t width, std::int32_t height) {
  fixedWidth_ = width;
  fixedHeight_ = height;
}

void EZDialog::PumpMessages() {}

// Polls every 10 milliseconds, so the loop also ends when a handler or EndWithResult clears
// running_ between passes; it returns result_, which is 0 if nothing set it.
int EZDialog::Run() {
  while (running_) {
    platform::Sleep(10);
    // A dialog whose window is gone can never be pressed again.
    if (!DialogWindow()) {
      running_ = false;
      break;
    }
    CurrentDialog = this;
    // Focus chosen by Show or by the last dispatch is applied before pumping, so the pumped input
    // reaches that control.
    ApplyFocusTarget();
    inPump_ = true;
    PumpMessages();
    inPump_ = false;
    // The focus at press time is captured before the handler runs, so DispatchPending can restore
    // it afterwards unless the reason is kPressKeepFocus.
    if (running_ && pendingIndex_ != -1) {
      ChooseFocusTarget(true);
      DispatchPending();
    }
  }
  return result_;
}

void EZDialog::OnItemPressed() {}

void EZDialog::DispatchPending() {
  int index = pendingIndex_;
  std::int32_t reason = pendingReason_;
  // Cleared before the handler runs, so a press made by the handler is kept for the next pass
  // rather than wiped out.
  pendingIndex_ = -1;
  if (index < 0 || index >= kMaxItems || index >= int(items_.size())) return;
  ItemHandler handler = items_[std::size_t(index)]->handler;
  if (handler) {
    // The handler receives a heap copy of the name, freed when it returns, never the item's own
    // string.
    char* copy = DuplicateText(nullptr, items_[std::size_t(index)]->name.GetText());
    handler(window_, copy, reason);
    std::free(copy);
  } else if (HasUnclaimedPressHandler()) {
    qsString name = items_[std::size_t(index)]->name;
    HandleUnclaimedPress(name.GetText(), reason);
  }
  if (WindowHandle dialog = DialogWindow(); dialog && !platform::IsWindowEnabled(dialog))
    platform::EnableWindow(dialog, true);
  if (reason != kPressKeepFocus) ApplyFocusTarget();
  // Set again because the handler may have run or laid out another dialog, which repoints the
  // global.
  CurrentDialog = this;
}

bool EZDialog::IsFocusInside() { return true; }

bool EZDialog::HandleUnclaimedPress(const char*, std::int32_t) { return false; }

bool EZDialog::HasUnclaimedPressHandler() { return false; }

const DialogItem* EZDialog::GetItem(int index) const {
  if (index < 0 || index >= int(items_.size())) return nullptr;
  return items_[std::size_t(index)].get();
}

int EZDialog::AddButtonItem(const char* name, int width, const char* caption, ItemHandler handler) {
  // The table has a fixed number of slots; a further item is refused.
  if (int(items_.size()) >= kMaxItems) {
    Trace("Internal Error: Tile %s is refused, the dialog holds %d items\n", name ? name : "",
          kMaxItems);
    return -1;
  }
  if (!name) name = "";
  if (!caption) caption = "";
  auto item = std::make_unique<DialogItem>();
  // Four thirds of the height unit in integer arithmetic, plus two edge heights: a height unit of
  // 17 gives 22 before the edges.
  int buttonHeight = heightUnit_ * 4 / 3 + 2 * platform::GetSystemMetrics(platform::SM_CYEDGE);
  item->control = std::make_unique<framework::CButton>();
  // Ids count buttons only, since NewRow never advances controlCounter_; the first button gets
  // kFirstControlId.
  int controlId = kFirstControlId + controlCounter_;
  // Without a dialog window no control is created, yet the item is still added, without a control,
  // after the Bad button message.
  bool created =
      DialogWindow() &&
      item->control->Create(caption, platform::WS_CHILD | platform::WS_VISIBLE,
                            platform::RECT{0, 0, 100, buttonHeight}, window_, unsigned(controlId));
  if (!created) item->control.reset();
  item->name = name;
  item->caption = caption;
  item->controlId = controlId;
  item->requestedWidth = width;
  item->fittedWidth = width != 0 ? FitWidthToCaption(width, caption) : 0;
  item->type = DialogItemType::Button;
  if (!created) ShowMessage(Translate("Bad button"));
  items_.push_back(std::move(item));
  int index = int(items_.size()) - 1;
  RegisterMnemonic(name, caption);
  ++controlCounter_;
  if (handler || HasUnclaimedPressHandler()) {
    // FindItem returns the first item of this name, so if the name is already taken the handler
    // and mask go to that earlier item.
    int found = FindItem(name, false);
    if (found >= 0) {
      items_[std::size_t(found)]->handler = handler;
      items_[std::size_t(found)]->eventMask = kButtonEventMask;
    }
  }
  return index;
}

void EZDialog::SetItemDescription(const char* name, const char* text) {
  int index = FindItem(name, false);
  if (index < 0) return;
  // Descriptions are shown from a fixed buffer; keep only what it holds.
  std::string kept(text ? text : "");
  if (kept.size() > std::size_t(kMaxDescription)) kept.resize(std::size_t(kMaxDescription));
  DialogItem& item = *items_[std::size_t(index)];
  item.description = DuplicateText(item.description, kept.c_str());
}

void EZDialog::NewRow() {
  if (int(items_.size()) >= kMaxItems) {
    Trace("Internal Error: row break refused, the dialog holds %d items\n", kMaxItems);
    return;
  }
  auto item = std::make_unique<DialogItem>();
  item->type = DialogItemType::RowBreak;
  items_.push_back(std::move(item));
}

int EZDialog::FindItem(const char* name, bool quiet) {
  const char* wanted = name ? name : "";
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (std::strcmp(items_[i]->name.GetText(), wanted) == 0) return int(i);
  if (!quiet && !quietLookup_) Trace("Internal Error: Tile %s is not found", wanted);
  return -1;
}

int EZDialog::FindItemByControl(int controlId) {
  // Id 0 never matches. When no button has the id, the item owning the focused child of the dialog
  // is returned instead.
  if (controlId == 0) return -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->controlId == controlId && items_[i]->type == DialogItemType::Button)
      return int(i);
  WindowHandle dialog = DialogWindow();
  WindowHandle focus = platform::GetFocus();
  if (dialog && focus && platform::IsChild(dialog, focus)) return ItemOfWindow(focus);
  return -1;
}

int EZDialog::ItemOfWindow(WindowHandle window) const {
  if (!window) return -1;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    WindowHandle control = items_[i]->ControlWindow();
    if (control && (control == window || platform::IsChild(control, window))) return int(i);
  }
  return -1;
}

void EZDialog::PressItem(int index, std::int32_t reason) {
  pendingIndex_ = index;
  pendingReason_ = reason;
  OnItemPressed();
}

void EZDialog::EndWithResult(int code) {
  result_ = code;
  running_ = false;
  WindowHandle dialog = DialogWindow();
  if (!dialog) return;
  // A zero wait posts the close only if the semaphore is free at once; otherwise no close is sent,
  // but running_ is already false so Run still ends.
  Semaphore* guard = DialogCloseRequestGuard();
  if (!guard) {
    // Without the semaphore nobody else can hold the request.
    platform::PostMessageA(dialog, platform::WM_CLOSE, 0, 0);
    return;
  }
  if (guard->TryLock(0)) {
    platform::PostMessageA(dialog, platform::WM_CLOSE, 0, 0);
    guard->Unlock();
  }
}

void EZDialog::MeasureUnits() {
  WindowHandle dialog = DialogWindow();
  if (!dialog) return;
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  platform::HDC dc = platform::GetDC(dialog);
  if (!dc) return;
  platform::HGDIOBJ previous =
      dialogFont_ ? platform::SelectObject(dc, dialogFont_->m_hObject) : nullptr;
  platform::SIZE extent;
  // The average width of the 52 letters, rounded, plus one: an extent of 364 pixels gives 7 and so
  // 8.
  platform::GetTextExtentPoint32A(dc, kAlphabet, 52, &extent);
  platform::TEXTMETRICA metrics;
  platform::GetTextMetricsA(dc, &metrics);
  widthUnit_ = RoundLayout(double(extent.cx) / 52.0) + 1;
  // One more when the widest character exceeds the average by over a quarter of the widest: a
  // maximum of 12 and an average of 7 give 41.7 percent, so 8 becomes 9.
  if (metrics.tmMaxCharWidth > 0 && double(metrics.tmMaxCharWidth - metrics.tmAveCharWidth) *
                                            100.0 / double(metrics.tmMaxCharWidth) >
                                        25.0)
    ++widthUnit_;
  heightUnit_ = int(metrics.tmHeight) + 1;
  // Both resolutions summed over 192, so 96 dpi each way gives 1.0 and 120 each way gives 1.25.
  displayFactor_ = double(platform::GetDeviceCaps(dc, platform::LOGPIXELSX) +
                          platform::GetDeviceCaps(dc, platform::LOGPIXELSY)) /
                   192.0;
  gap_ = RoundLayout(double(heightUnit_) / 3.0);
  if (previous) platform::SelectObject(dc, previous);
  platform::ReleaseDC(dialog, dc);
}

int EZDialog::FitWidthToCaption(int requested, const char* caption) {
  int w = requested - 1;
  // A requested width of 1, or a caption shorter than the request minus one, returns the request
  // unmeasured: a request of 10 with the caption OK returns 10.
  if (w == 0 || std::strlen(caption) < std::size_t(w < 0 ? 0 : w)) return w + 1;
  WindowHandle dialog = DialogWindow();
  if (!dialog || widthUnit_ <= 0) return w + 1;
  platform::HDC dc = platform::GetDC(dialog);
  if (!dc) return w + 1;
  platform::HGDIOBJ previous =
      dialogFont_ ? platform::SelectObject(dc, dialogFont_->m_hObject) : nullptr;
  constexpr int kMaxLine = 259;
  char line[kMaxLine + 1];
  qsTokenizer lines(caption, "\n");
  // The widest line decides. With width unit 8 and a request of 10, w is 9 and an 80-pixel line is
  // 10 units: at factor 1.25 or less English keeps 9 and returns 10 while other languages return
  // 11; above 1.25 the ceiling also gives 11.
  while (lines.NextToken(line, kMaxLine)) {
    platform::SIZE extent;
    platform::GetTextExtentPoint32A(dc, line, int(std::strlen(line)), &extent);
    double units = double(extent.cx) / double(widthUnit_);
    if (displayFactor_ <= 1.25) {
      int a = RoundLayout(units);
      // English captions may run two units past the requested width.
      if (nonEnglish_ ? a > w : a > w + 2) w = a;
    } else {
      int a = int(std::ceil(units));
      if (a > w) w = a;
    }
  }
  if (previous) platform::SelectObject(dc, previous);
  platform::ReleaseDC(dialog, dc);
  return w + 1;
}

void EZDialog::RegisterMnemonic(const char* name, const char* caption) {
  if (int(accelerators_.size()) >= kMaxAccelerators) return;
  // Only the first ampersand counts, and only with a character after it: &Save adds Alt+S for the
  // item's control id, and identical entries are added once.
  const char* mark = std::strchr(caption, '&');
  if (!mark || mark[1] == '\0') return;
  int index = FindItem(name, false);
  if (index < 0) return;
  AcceleratorEntry entry;
  entry.flags = FALT;
  entry.key = std::uint16_t(std::toupper(static_cast<unsigned char>(mark[1])));
  entry.command = std::uint16_t(items_[std::size_t(index)]->controlId);
  for (const AcceleratorEntry& e : accelerators_)
    if (e.flags == entry.flags && e.key == entry.key && e.command == entry.command) return;
  accelerators_.push_back(entry);
}

bool EZDialog::CanTakeFocus(WindowHandle window) const {
  return window && platform::IsWindow(window) && platform::IsWindowVisible(window) &&
         platform::IsWindowEnabled(window);
}

void EZDialog::ChooseFocusTarget(bool pickFirst) {
  // Prefers the window now focused, then the one last set by ApplyFocusTarget, then with pickFirst
  // the first visible, enabled item control; a candidate that is not a child of the dialog leaves
  // no target.
  WindowHandle target = platform::GetFocus();
  if (!target) target = lastFocused_;
  if (!target && pickFirst) {
    for (const auto& item : items_) {
      WindowHandle control = item->ControlWindow();
      if (control && CanTakeFocus(control)) {
        target = control;
        break;
      }
    }
  }
  WindowHandle dialog = DialogWindow();
  if (target && !(dialog && platform::IsWindow(target) && platform::IsChild(dialog, target)))
    target = nullptr;
  focusTarget_ = target;
}

void EZDialog::ApplyFocusTarget() {
  WindowHandle target = focusTarget_;
  focusTarget_ = nullptr;
  if (!target || !platform::IsWindow(target)) return;
  if (platform::GetFocus() != target) platform::SetFocus(target);
  lastFocused_ = target;
}

void EZDialog::LayOut() {
  WindowHandle dialog = DialogWindow();
  if (!dialog) return;
  CurrentDialog = this;
  bool wasVisible = platform::IsWindowVisible(dialog);
  // Hidden while the layout moves the controls and shown again after; the whole client area is
  // invalidated to repaint the new placement.
  if (wasVisible) platform::ShowWindow(dialog, platform::SW_HIDE);

  DialogLayout layout(items_, DialogLayout::Units{widthUnit_, heightUnit_, gap_},
                      dialogFont_ ? dialogFont_->m_hObject : nullptr);
  layout.PlaceItems();
  contentWidth_ = layout.ContentWidth();
  contentHeight_ = layout.ContentHeight();

  platform::InvalidateRect(dialog, nullptr, true);
  if (wasVisible) platform::ShowWindow(dialog, platform::SW_SHOW);
}

int EZDialog::Hide(bool rememberPosition) {
  WindowHandle dialog = DialogWindow();
  if (!dialog) return 0;
  if (rememberPosition) {
    platform::GetWindowRect(dialog, &rememberedRect_);
    rememberPosition_ = true;
  }
  return platform::ShowWindow(dialog, platform::SW_HIDE) ? 1 : 0;
}

bool EZDialog::IsRectOnDisplay(const platform::RECT& r) {
  using namespace platform;
  if (r.left > r.right || r.top > r.bottom) return false;
  RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  desktop.right = desktop.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  desktop.bottom = desktop.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (r.right - r.left > desktop.right - desktop.left ||
      r.bottom - r.top > desktop.bottom - desktop.top)
    return false;
  RECT overlap;
  if (!IntersectRect(&overlap, r, desktop)) return false;
  // A top-left corner on any monitor suffices; otherwise the monitor holding most of the rectangle
  // must have its work area's top no lower than the rectangle's top plus a caption height.
  if (MonitorFromPoint(POINT{r.left, r.top}, MONITOR_DEFAULTTONULL)) return true;
  HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONULL);
  MONITORINFO info;
  return monitor && GetMonitorInfoA(monitor, &info) &&
         info.rcWork.top <= r.top + GetSystemMetrics(SM_CYCAPTION);
}

int EZDialog::Show(int showCommand, bool centre) {
  WindowHandle dialog = DialogWindow();
  if (!dialog) return 0;
  Hide(false);
  if (!laidOut_) {
    LayOut();
    laidOut_ = true;
  }
  // Unless both fixed dimensions are set, the window is fitted to the content: the frame is the
  // distance from the window's left edge to the client origin, and the width is content plus one
  // gap plus two frames, so 300, 6 and 8 give 322. The fitted size is then kept as the fixed size
  // for later shows.
  if (!(fixedWidth_ != 0 && fixedHeight_ != 0)) {
    using namespace platform;
    constexpr unsigned kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    RECT window;
    GetWindowRect(dialog, &window);
    SetWindowPos(dialog, nullptr, 0, 0, contentWidth_ + gap_, int(window.bottom - window.top),
                 kSizeOnly);
    GetWindowRect(dialog, &window);
    POINT clientOrigin{0, 0};
    ClientToScreen(dialog, &clientOrigin);
    int frame = int(clientOrigin.x - window.left);
    int width = contentWidth_ + gap_ + 2 * frame;
    int height = int(clientOrigin.y - window.top) + contentHeight_ + gap_ + frame;
    SetWindowPos(dialog, nullptr, 0, 0, width, height, kSizeOnly);
    fixedWidth_ = width;
    fixedHeight_ = height;
  }
  // A remembered position is used once, and only when IsRectOnDisplay accepts it.
  if (rememberPosition_ && IsRectOnDisplay(rememberedRect_)) {
    platform::SetWindowPos(
        dialog, nullptr, int(rememberedRect_.left), int(rememberedRect_.top), 0, 0,
        platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    rememberPosition_ = false;
  } else if (centre) {
    window_->CenterWindow();
  }
  int shown = platform::ShowWindow(dialog, showCommand) ? 1 : 0;
  ChooseFocusTarget(true);
  // Focus now rather than after the run loop's first sleep, so that input
  // arriving during that sleep already reaches the focused button.
  ApplyFocusTarget();
  // Set only here, so Run without a successful Show returns at once.
  running_ = true;
  return shown;
}
