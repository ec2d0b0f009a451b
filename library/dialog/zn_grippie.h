// The size grip in the lower right corner of a resizable dynamic dialog.
#pragma once

#include "platform/framework/controls.h"

class ZnGrippie : public framework::CScrollBar {
 public:
  explicit ZnGrippie(framework::CWnd* owner) : owner_(owner) {}
  // Creates the grip window in the owner's lower right corner.
  bool CreateGrip(unsigned id);
  // Follows the owner's lower right corner; hidden while it is maximised.
  void FollowOwner();
  int Side() const { return side_; }

  // Over the grip the cursor is the diagonal sizing arrow.
  platform::LRESULT WindowProc(unsigned message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

 private:
  framework::CWnd* owner_;
  int side_ = 0;
};
