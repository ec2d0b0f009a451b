// Layout of a dynamic dialog: rows of buttons placed in character units,
// stretchable buttons sharing spare row width, then sizing and placing the
// window. The intermediate structure is a chain of uni records.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog/ez_dialog.h"
#include "platform/dialog.h"
#include "platform/painting.h"
#include "unirecord/uni_record.h"

using platform::WindowHandle;

namespace {

std::string Text(const ZnUniRecordBase* record, const char* key) {
  char buffer[64];
  record->GetTextValue(key, buffer, sizeof buffer);
  return buffer;
}

bool Has(const ZnUniRecordBase* record, const char* key) {
  return record->FindValue(key) != nullptr;
}

long Number(const ZnUniRecordBase* record, const char* key) {
  return std::atol(Text(record, key).c_str());
}

void SetNumber(ZnUniRecordBase* record, const char* key, long value) {
  record->AddLong(key, std::int32_t(value), 1, nullptr);
}

void SetText(ZnUniRecordBase* record, const char* key, const char* value) {
  record->AddValue(key, value, 1, nullptr);
}

// Widths are the caller's numbers; pixel positions stay far inside int.
constexpr std::int64_t kPixelLimit = 1 << 24;
int ClampPixels(std::int64_t value) {
  return int(std::clamp<std::int64_t>(value, -kPixelLimit, kPixelLimit));
}

std::string NameOf(const ZnUniRecordBase* record) { return record->GetId() ? record->GetId() : ""; }

// The records of `type` whose parent is `parent`, in list order.
std::vector<ZnUniRecordBase*> ChildrenOf(ZnUniRecordBase* head, const std::string& parent,
                                         const char* type) {
  std::vector<ZnUniRecordBase*> out;
  for (ZnUniRecordBase* r = head; r; r = r->GetNext())
    if (Text(r, "type") == type && Text(r, "parent") == parent) out.push_back(r);
  return out;
}

void ShiftTile(ZnUniRecordBase* tile, long offset) {
  SetNumber(tile, "left", Number(tile, "left") + offset);
  SetText(tile, "modified", "1");
}

}  // namespace

ZnUniRecordBase* EZDialog::NewLayoutRecord(const char* type, const char* parent) {
  auto* record = new ZnUniRecord;
  record->SetId(std::to_string(++layoutCounter_).c_str());
  SetText(record, "type", type);
  if (parent) SetText(record, "parent", parent);
  if (!layoutRecords_)
    layoutRecords_ = record;
  else
    layoutRecords_->AppendSibling(record);
  return record;
}

void EZDialog::ReleaseLayoutRecords() {
  if (layoutRecords_) layoutRecords_->ReleaseChain();
  layoutRecords_ = nullptr;
  layoutCounter_ = 0;
}

void EZDialog::LayOut() {
  WindowHandle dialog = DialogWindow();
  if (!dialog) return;
  CurrentDialog = this;
  bool wasVisible = platform::IsWindowVisible(dialog);
  if (wasVisible) platform::ShowWindow(dialog, platform::SW_HIDE);

  ReleaseLayoutRecords();
  const int g = gap_;
  int x = g, y = g, rowHeight = heightUnit_;
  contentWidth_ = g;
  contentHeight_ = g;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->type == DialogItemType::RowBreak) {
      x = g;
      y = y + g + rowHeight;
      rowHeight = heightUnit_;
    } else {
      RunExtent run = LayOutRun(int(i), x, y);
      x = run.right;
      rowHeight = std::max(rowHeight, run.bottom - y);
      i = items_.size();  // the run took every remaining item
    }
    contentWidth_ = std::max(contentWidth_, x);
    contentHeight_ = std::max(contentHeight_, y + rowHeight);
    if (i == items_.size()) break;
  }
  DistributeExtraSpace();

  platform::InvalidateRect(dialog, nullptr, true);
  if (wasVisible) platform::ShowWindow(dialog, platform::SW_SHOW);
}

EZDialog::RunExtent EZDialog::LayOutRun(int first, int left, int top) {
  const int g = gap_;
  ZnUniRecordBase* column = NewLayoutRecord("column", nullptr);
  std::string columnName = NameOf(column);
  ZnUniRecordBase* row = NewLayoutRecord("row", columnName.c_str());
  int rowHeight = heightUnit_;
  int widest = 0;
  int x = left, y = top;
  for (std::size_t i = std::size_t(first); i < items_.size(); ++i) {
    DialogItem& item = *items_[i];
    if (item.type == DialogItemType::RowBreak) {
      SetNumber(row, "width", g - left + x);
      widest = std::max(widest, g - left + x);
      y = y + g + rowHeight;
      x = left;
      rowHeight = heightUnit_;
      row = NewLayoutRecord("row", columnName.c_str());
      continue;
    }
    WindowHandle control = item.ControlWindow();
    if (item.type != DialogItemType::Button || !control) continue;
    platform::SendMessageA(
        control, platform::WM_SETFONT,
        reinterpret_cast<platform::WPARAM>(dialogFont_ ? dialogFont_->m_hObject : nullptr), 0);
    platform::InvalidateRect(control, nullptr, true);
    if (!item.caption.IsEmpty()) platform::SetWindowTextA(control, item.caption.GetText());
    platform::RECT rect;
    platform::GetWindowRect(control, &rect);
    int height = int(rect.bottom - rect.top);
    int tileLeft = x,
        tileRight = ClampPixels(std::int64_t(x) + std::int64_t(item.fittedWidth) * widthUnit_),
        tileTop = y;
    x = tileRight + g;
    rowHeight = std::max(rowHeight, height);
    ZnUniRecordBase* tile = NewLayoutRecord("tile", NameOf(row).c_str());
    SetNumber(tile, "tile", long(i));
    SetNumber(tile, "top", tileTop);
    SetNumber(tile, "left", tileLeft);
    SetNumber(tile, "height", height);
    SetNumber(tile, "width", tileRight - tileLeft);
    if (item.fittedWidth == 0) SetText(tile, "resize", "1");
    platform::MoveWindow(control, tileLeft, tileTop, tileRight - tileLeft, height, false);
    platform::InvalidateRect(control, nullptr, true);
    platform::ShowWindow(control, platform::SW_SHOW);
  }
  SetNumber(row, "width", g - left + x);
  widest = std::max(widest, g - left + x);
  return RunExtent{left - g + widest, y + rowHeight + g};
}

void EZDialog::DistributeExtraSpace() {
  ZnUniRecordBase* head = layoutRecords_;
  if (!head) return;
  int recordCount = 0;
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) ++recordCount;

  // A stretchable tile makes its row and column stretchable too.
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) {
    if (Number(r, "resize") == 0) continue;
    ZnUniRecordBase* current = r;
    for (int steps = 0; current && steps <= recordCount; ++steps) {
      SetText(current, "resize", "1");
      std::string parent = Text(current, "parent");
      current = parent.empty() ? nullptr : head->FindRecord(parent.c_str(), nullptr);
    }
  }

  const long halfUnit = widthUnit_ / 2;
  for (bool changed = true; changed;) {
    changed = false;
    for (ZnUniRecordBase* r = head; r; r = r->GetNext()) {
      if (Number(r, "resize") != 1 || Number(r, "processed") != 0) continue;
      std::string type = Text(r, "type");
      if (type == "column") {
        std::vector<ZnUniRecordBase*> rows = ChildrenOf(head, NameOf(r), "row");
        long target = 0;
        for (ZnUniRecordBase* row : rows) target = std::max(target, Number(row, "width"));
        for (ZnUniRecordBase* row : rows) {
          if (Number(row, "resize") != 1) continue;
          long width = Number(row, "width");
          if (target - width > halfUnit) {
            SetNumber(row, "extra_space", target - width);
            changed = true;
          }
        }
      } else if (type == "row") {
        std::vector<ZnUniRecordBase*> tiles = ChildrenOf(head, NameOf(r), "tile");
        long k = 0, sum = 0;
        for (ZnUniRecordBase* t : tiles)
          if (Number(t, "resize") == 1) {
            ++k;
            sum += Number(t, "width");
          }
        if (k > 0) {
          long extra = Number(r, "extra_space");
          long share = (sum + extra) / k;
          // Tiles already wider than a share keep their width.
          for (;;) {
            ZnUniRecordBase* tooWide = nullptr;
            for (ZnUniRecordBase* t : tiles)
              if (Number(t, "resize") == 1 && !Has(t, "resize_up") && Number(t, "width") > share) {
                tooWide = t;
                break;
              }
            if (!tooWide) break;
            SetText(tooWide, "resize_up", "0");
            --k;
            sum -= Number(tooWide, "width");
            if (k == 0 || sum < 1) break;
            share = (sum + extra) / k;
          }
          long offset = 0;
          for (ZnUniRecordBase* t : tiles) {
            long width = Number(t, "width");
            if (Has(t, "resize_up") || Number(t, "resize") != 1 || share - width <= 0) {
              ShiftTile(t, offset);
            } else {
              ShiftTile(t, offset);
              SetNumber(t, "width", share);
              offset += share - width;
            }
          }
        }
      }
      SetText(r, "processed", "1");
    }
  }

  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) {
    if (Number(r, "modified") != 1) continue;
    long index = Number(r, "tile");
    if (index < 0 || index >= long(items_.size())) continue;
    WindowHandle control = items_[std::size_t(index)]->ControlWindow();
    if (!control) continue;
    platform::MoveWindow(control, int(Number(r, "left")), int(Number(r, "top")),
                         int(Number(r, "width")), int(Number(r, "height")), false);
  }
  ReleaseLayoutRecords();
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
  running_ = true;
  return shown;
}
