/*
 * Lays out a dialog's button items in rows split by RowBreak items, and records each column, row
 * and tile as a chained uni-record whose "parent" field names its owner's id. PlaceItems starts
 * the placement: it skips leading row breaks, then hands every remaining item to PlaceRun, which
 * moves and shows each button control and records its tile. DistributeExtraSpace then pads each
 * stretchable row to the widest row of its column, shares that padding among the row's stretchable
 * tiles, and moves the controls it changed. The records live only for one PlaceItems call, and
 * ReleaseRecords resets the id counter.
 */
#include "dialog/dialog_layout.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/painting.h"
#include "unirecord/uni_record.h"

using platform::WindowHandle;

namespace {

// Fields are read back as text through a 64-byte buffer; Number parses that text with atol, so
// text that is not a number reads as 0.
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
// For example, x 10 with a fitted width of 5 and a width unit of 8 gives 50; larger products stop
// at ±16777216.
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

// Ids run "1", "2", ... from counter_. Records are appended in creation order, so a column comes
// before its rows and a row before its tiles, which DistributeExtraSpace's single forward pass
// relies on.
ZnUniRecordBase* DialogLayout::NewRecord(const char* type, const char* parent) {
  auto* record = new ZnUniRecord;
  record->SetId(std::to_string(++counter_).c_str());
  SetText(record, "type", type);
  if (parent) SetText(record, "parent", parent);
  if (!records_)
    records_ = record;
  else
    records_->AppendSibling(record);
  return record;
}

void DialogLayout::ReleaseRecords() {
  if (records_) records_->ReleaseChain();
  records_ = nullptr;
  counter_ = 0;
}

DialogLayout::DialogLayout(std::vector<std::unique_ptr<DialogItem>>& items, Units units,
                           platform::HFONT font)
    : items_(items), units_(units), font_(font) {}

DialogLayout::~DialogLayout() { ReleaseRecords(); }

void DialogLayout::PlaceItems() {
  ReleaseRecords();
  const int g = units_.gap;
  int x = g, y = g, rowHeight = units_.heightUnit;
  contentWidth_ = g;
  contentHeight_ = g;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->type == DialogItemType::RowBreak) {
      x = g;
      // With gap 4 and height unit 20, a break moves y from 4 to 28.
      y = y + g + rowHeight;
      rowHeight = units_.heightUnit;
    } else {
      RunExtent run = PlaceRun(int(i), x, y);
      x = run.right;
      rowHeight = std::max(rowHeight, run.bottom - y);
      // Moving i to the end makes the check below leave the loop once the extents have taken in
      // the run.
      i = items_.size();  // the run took every remaining item
    }
    contentWidth_ = std::max(contentWidth_, x);
    contentHeight_ = std::max(contentHeight_, y + rowHeight);
    if (i == items_.size()) break;
  }
  DistributeExtraSpace();
}

DialogLayout::RunExtent DialogLayout::PlaceRun(int first, int left, int top) {
  const int g = units_.gap;
  ZnUniRecordBase* column = NewRecord("column", nullptr);
  std::string columnName = NameOf(column);
  ZnUniRecordBase* row = NewRecord("row", columnName.c_str());
  int rowHeight = units_.heightUnit;
  int widest = 0;
  int x = left, y = top;
  for (std::size_t i = std::size_t(first); i < items_.size(); ++i) {
    DialogItem& item = *items_[i];
    if (item.type == DialogItemType::RowBreak) {
      // Row width spans gap + tiles + gaps. For example, left 4, gap 4 and one 40-wide tile leave
      // x at 48, so the width is 48.
      SetNumber(row, "width", g - left + x);
      widest = std::max(widest, g - left + x);
      y = y + g + rowHeight;
      x = left;
      rowHeight = units_.heightUnit;
      row = NewRecord("row", columnName.c_str());
      continue;
    }
    WindowHandle control = item.ControlWindow();
    // Items that are not buttons, and buttons without a control, get no tile and take no room.
    if (item.type != DialogItemType::Button || !control) continue;
    platform::SendMessageA(
        control, platform::WM_SETFONT,
        reinterpret_cast<platform::WPARAM>(font_), 0);
    platform::InvalidateRect(control, nullptr, true);
    if (!item.caption.IsEmpty()) platform::SetWindowTextA(control, item.caption.GetText());
    platform::RECT rect;
    platform::GetWindowRect(control, &rect);
    int height = int(rect.bottom - rect.top);
    int tileLeft = x,
        tileRight = ClampPixels(std::int64_t(x) + std::int64_t(item.fittedWidth) * units_.widthUnit),
        tileTop = y;
    x = tileRight + g;
    rowHeight = std::max(rowHeight, height);
    ZnUniRecordBase* tile = NewRecord("tile", NameOf(row).c_str());
    SetNumber(tile, "tile", long(i));
    SetNumber(tile, "top", tileTop);
    SetNumber(tile, "left", tileLeft);
    SetNumber(tile, "height", height);
    SetNumber(tile, "width", tileRight - tileLeft);
    // A zero fitted width gives a zero-wide tile that only the extra-space pass can widen.
    if (item.fittedWidth == 0) SetText(tile, "resize", "1");
    platform::MoveWindow(control, tileLeft, tileTop, tileRight - tileLeft, height, false);
    platform::InvalidateRect(control, nullptr, true);
    platform::ShowWindow(control, platform::SW_SHOW);
  }
  SetNumber(row, "width", g - left + x);
  widest = std::max(widest, g - left + x);
  // right is where the next run would start after the widest row, and bottom includes a trailing
  // gap.
  return RunExtent{left - g + widest, y + rowHeight + g};
}

void DialogLayout::DistributeExtraSpace() {
  ZnUniRecordBase* head = records_;
  if (!head) return;
  int recordCount = 0;
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) ++recordCount;

  // A stretchable tile makes its row and column stretchable too.
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) {
    if (Number(r, "resize") == 0) continue;
    ZnUniRecordBase* current = r;
    // Walks tile to row to column through the parent ids. The step bound stops the walk if the
    // parent links ever form a cycle.
    for (int steps = 0; current && steps <= recordCount; ++steps) {
      SetText(current, "resize", "1");
      std::string parent = Text(current, "parent");
      current = parent.empty() ? nullptr : head->FindRecord(parent.c_str(), nullptr);
    }
  }

  // Rows that fall short of their column's widest row by no more than half a width unit get no
  // padding.
  const long halfUnit = units_.widthUnit / 2;
  // Passes repeat while a column assigns padding. "processed" makes each record act once, and a
  // column runs before its rows in the same pass.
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
          // For example, tile widths 30 and 10 with extra 8 give a share of 24. The 30-wide tile
          // exceeds it and is excluded, so the share becomes (10 + 8) / 1 = 18.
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
          // Each widened tile pushes every later tile of the row right by the width it gained.
          // ShiftTile marks every tile "modified", even when the offset is 0.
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

  // Only tiles carry "modified" and a "tile" item index, so column and row records are skipped
  // here.
  for (ZnUniRecordBase* r = head; r; r = r->GetNext()) {
    if (Number(r, "modified") != 1) continue;
    long index = Number(r, "tile");
    if (index < 0 || index >= long(items_.size())) continue;
    WindowHandle control = items_[std::size_t(index)]->ControlWindow();
    if (!control) continue;
    platform::MoveWindow(control, int(Number(r, "left")), int(Number(r, "top")),
                         int(Number(r, "width")), int(Number(r, "height")), false);
  }
  // The records are dropped, so the next layout builds them afresh from id 1.
  ReleaseRecords();
}
