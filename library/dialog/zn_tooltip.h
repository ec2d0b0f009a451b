// The description box of a dynamic dialog: a tooltip drawn into a borderless
// popup (CCanvasDialog) next to the pointer, in the system tooltip colours.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/cdialog.h"
#include "platform/framework/cfont.h"
#include "platform/framework/cwnd.h"

class ZnToolTip;

// The tooltip's popup: no caption, no border, no controls. It deletes itself
// once its window is destroyed.
class CCanvasDialog : public framework::CDialog {
 public:
  explicit CCanvasDialog(ZnToolTip* toolTip) : toolTip_(toolTip) {}
  bool CreateCanvas(framework::CWnd* owner);
  void DetachToolTip() { toolTip_ = nullptr; }

  platform::LRESULT WindowProc(unsigned message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  ZnToolTip* toolTip_;
};

class ZnToolTip : public framework::CWnd {
 public:
  // The longest line kept, in bytes (a terminator follows).
  static constexpr int kMaxText = 259;

  ZnToolTip();
  ~ZnToolTip() override;

  // Added operations, in slot order.
  virtual void PlaceBox(platform::POINT point);
  virtual void MeasureLines();

  // Makes the popup for `owner` (the dialog), replacing an earlier one, and
  // picks the font.
  bool CreatePopup(framework::CWnd* owner);
  // The text the next ShowAt shows.
  void SetText(const char* text);
  // Shows the text at a point of the owner's client area.
  void ShowAt(platform::POINT point);
  void Hide();
  // Hides unless the pointer is still where the box was shown.
  void HideIfMoved(platform::POINT point);
  // Paints the box into the popup's device context.
  void Paint(platform::HDC dc);

  bool IsVisible() const { return visible_; }
  platform::RECT GetBox() const { return box_; }
  int GetLineHeight() const { return lineHeight_; }
  const std::string& GetDigest() const { return digest_; }
  platform::WindowHandle GetPopupWindow() const;
  bool UsesSystemFont() const { return useSystemFont_; }
  void PopupDestroyed() { popup_ = nullptr; }

 private:
  platform::WindowHandle owner_ = nullptr;
  CCanvasDialog* popup_ = nullptr;
  std::vector<std::string> lines_;
  std::string digest_;
  std::string text_;
  platform::POINT lastShown_{0, 0};
  bool visible_ = false;
  platform::RECT box_;
  int boxWidth_ = 0;
  int boxHeight_ = 0;
  int lineHeight_ = 16;
  int offsetX_ = 0;
  int offsetY_ = 0;
  platform::COLORREF textColour_ = 0;
  platform::HBRUSH background_ = nullptr;
  std::unique_ptr<framework::CFont> font_;
  bool useSystemFont_ = true;
};
