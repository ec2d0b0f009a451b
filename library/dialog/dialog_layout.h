// Layout of a dynamic dialog's items: rows of buttons placed in character
// units, stretchable buttons sharing spare row width. It computes and moves
// the tiles (the item controls) only; sizing, placing and showing the dialog
// window stay with the dialog. The intermediate structure is a chain of uni
// records, which the layout owns for the time of one placement.
#pragma once

#include <memory>
#include <vector>

#include "dialog/dialog_item.h"
#include "platform/painting.h"

class ZnUniRecord;
class ZnUniRecordBase;

class DialogLayout {
 public:
  // Measurement units in pixels.
  struct Units {
    int widthUnit;
    int heightUnit;
    int gap;
  };

  DialogLayout(std::vector<std::unique_ptr<DialogItem>>& items, Units units, platform::HFONT font);
  DialogLayout(const DialogLayout&) = delete;
  DialogLayout& operator=(const DialogLayout&) = delete;
  ~DialogLayout();

  // Sets the font of, sizes, moves and shows every button control.
  void PlaceItems();
  // The extent the items take, gap included, after PlaceItems.
  int ContentWidth() const { return contentWidth_; }
  int ContentHeight() const { return contentHeight_; }

 private:
  struct RunExtent {
    int right;
    int bottom;
  };
  RunExtent PlaceRun(int first, int left, int top);
  void DistributeExtraSpace();
  ZnUniRecordBase* NewRecord(const char* type, const char* parent);
  void ReleaseRecords();

  std::vector<std::unique_ptr<DialogItem>>& items_;
  Units units_;
  platform::HFONT font_;
  ZnUniRecord* records_ = nullptr;
  int counter_ = 0;
  int contentWidth_ = 0;
  int contentHeight_ = 0;
};
