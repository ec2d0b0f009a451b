/*
 * Draws a hover description in a popup dialog of its own. ZnToolTip holds the text, font, colours
 * and box geometry, and CCanvasDialog is the popup window that paints through it and reports its
 * own destruction. CreatePopup must run before ShowAt. ShowAt then measures the text set by
 * SetText, places the box beside the point within the owner and shows the popup without activating
 * it, skipping all work when the same text is asked for at the same point.
 */
#include "dialog/zn_tooltip.h"

#include <algorithm>

#include "dialog/md5.h"
#include "platform/dialog.h"
#include "platform/framework/controls.h"
#include "qs_string/qs_string.h"

using platform::WindowHandle;

namespace {

bool SamePoint(platform::POINT a, platform::POINT b) { return a.x == b.x && a.y == b.y; }

// A canvas with a window deletes itself when the window goes; the window is
// destroyed through its handle because the object is gone afterwards.
void DestroyCanvas(CCanvasDialog* canvas) {
  canvas->DetachToolTip();
  if (canvas->m_hWnd && platform::IsWindow(canvas->m_hWnd))
    platform::DestroyWindow(canvas->m_hWnd);
  else
    delete canvas;
}

}  // namespace

bool CCanvasDialog::CreateCanvas(framework::CWnd* owner) {
  // A 100 by 100 popup built from an empty in-memory template; ShowAt sets the real size and
  // position.
  platform::EmptyDialogTemplate form;
  form.header.style = platform::WS_POPUP;
  form.header.cx = 100;
  form.header.cy = 100;
  return CreateIndirect(&form.header, owner);
}

platform::LRESULT CCanvasDialog::WindowProc(unsigned message, platform::WPARAM wParam,
                                            platform::LPARAM lParam) {
  if (message == platform::WM_PAINT && toolTip_) {
    platform::PAINTSTRUCT paint;
    platform::HDC dc = platform::BeginPaint(m_hWnd, &paint);
    if (dc) toolTip_->Paint(dc);
    platform::EndPaint(m_hWnd, &paint);
    return 0;
  }
  // The tooltip is told only if this window is still its popup. A canvas that the tooltip is
  // replacing or destroying has already left popup_, so no callback happens for it.
  if (message == platform::WM_DESTROY && toolTip_) {
    if (toolTip_->GetPopupWindow() == m_hWnd) toolTip_->PopupDestroyed();
    toolTip_ = nullptr;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// The object deletes itself once its window is gone, which is why DestroyCanvas deletes directly
// only a canvas that has no live window.
void CCanvasDialog::PostNcDestroy() { delete this; }

ZnToolTip::ZnToolTip() {
  // The tip sits a quarter of a cursor width to the right of the point and half a cursor height
  // below it, for example 8 and 16 pixels for a 32 by 32 cursor. The background brush belongs to
  // this object and is deleted in the destructor.
  offsetX_ = platform::GetSystemMetrics(platform::SM_CXCURSOR) / 4;
  offsetY_ = platform::GetSystemMetrics(platform::SM_CYCURSOR) / 2;
  textColour_ = platform::GetSysColor(platform::COLOR_INFOTEXT);
  background_ = platform::CreateSolidBrush(platform::GetSysColor(platform::COLOR_INFOBK));
}

ZnToolTip::~ZnToolTip() {
  if (popup_) {
    CCanvasDialog* popup = popup_;
    popup_ = nullptr;
    DestroyCanvas(popup);
  }
  if (background_) platform::DeleteObject(background_);
}

WindowHandle ZnToolTip::GetPopupWindow() const {
  return popup_ && popup_->m_hWnd && platform::IsWindow(popup_->m_hWnd) ? popup_->m_hWnd : nullptr;
}

bool ZnToolTip::CreatePopup(framework::CWnd* owner) {
  // Any earlier popup is destroyed before a new canvas is made, so each tooltip has at most one.
  // If creation fails, popup_ stays null and ShowAt does nothing.
  owner_ = owner ? owner->m_hWnd : nullptr;
  if (popup_) {
    CCanvasDialog* previous = popup_;
    popup_ = nullptr;
    DestroyCanvas(previous);
  }
  auto* popup = new CCanvasDialog(this);
  if (!popup->CreateCanvas(owner)) {
    delete popup;
    return false;
  }
  popup_ = popup;
  visible_ = false;

  // The system tooltip font is copied from a temporary tooltip control. If the control or its font
  // cannot be had, the flag is cleared for later calls too, and Courier New with height 16 is used
  // instead.
  if (useSystemFont_) {
    framework::CToolTipCtrl probe;
    platform::LOGFONTA description;
    framework::CFont* systemFont = probe.Create(popup_) ? probe.GetFont() : nullptr;
    if (systemFont && systemFont->GetLogFont(&description)) {
      font_ = std::make_unique<framework::CFont>();
      font_->CreateFontIndirect(&description);
    } else {
      useSystemFont_ = false;
    }
    if (probe.m_hWnd) probe.DestroyWindow();
  }
  if (!useSystemFont_) {
    font_ = std::make_unique<framework::CFont>();
    font_->CreateFont(16, 0, 0, 0, platform::FW_NORMAL, 0, 0, 0, platform::ANSI_CHARSET, 0, 0, 0, 0,
                      "Courier New");
  }
  return true;
}

void ZnToolTip::SetText(const char* text) {
  text_ = text ? text : "";
  if (text_.size() > std::size_t(kMaxText)) text_.resize(std::size_t(kMaxText));
}

void ZnToolTip::ShowAt(platform::POINT point) {
  WindowHandle popup = GetPopupWindow();
  if (!popup || text_.empty()) return;
  // Only one line is ever shown. New text resets lastShown_ to 0,0, so the same point still
  // redraws when the text differs, while the same text at the same point returns early.
  lines_.assign(1, text_);
  std::string joined;
  for (const std::string& line : lines_) joined += "\n" + line;
  std::string digest = Md5Hex(joined);
  if (CompareTextNoCase(digest.c_str(), digest_.c_str()) != 0) {
    digest_ = digest;
    lastShown_ = platform::POINT{0, 0};
  }
  if (SamePoint(point, lastShown_)) return;
  // The popup is hidden before the owner check, so a disabled or missing owner leaves no tip
  // showing.
  if (platform::IsWindowVisible(popup)) platform::ShowWindow(popup, platform::SW_HIDE);
  if (!owner_ || !platform::IsWindowEnabled(owner_)) return;
  lastShown_ = point;
  visible_ = true;

  MeasureLines();
  PlaceBox(point);

  // The dialog repaints around the box only.
  if (platform::HDC dc = platform::GetDC(owner_)) {
    platform::ExcludeClipRect(dc, int(box_.left), int(box_.top), int(box_.right), int(box_.bottom));
    platform::ReleaseDC(owner_, dc);
  }
  platform::UpdateWindow(owner_);

  if (platform::HDC dc = platform::GetDC(popup)) {
    Paint(dc);
    platform::ReleaseDC(popup, dc);
  }
  // box_ is in the owner's client coordinates; adding the owner's client origin gives the screen
  // position for the popup.
  platform::POINT origin{0, 0};
  platform::ClientToScreen(owner_, &origin);
  int x = int(box_.left + origin.x), y = int(box_.top + origin.y);
  if (platform::IsWindowVisible(popup)) {
    platform::SetWindowPos(popup, nullptr, x, y, boxWidth_, boxHeight_,
                           platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
    platform::InvalidateRect(popup, nullptr, true);
  } else {
    platform::SetWindowPos(
        popup, nullptr, x, y, boxWidth_, boxHeight_,
        platform::SWP_NOZORDER | platform::SWP_NOACTIVATE | platform::SWP_SHOWWINDOW);
  }
  // Putting the owner directly behind the popup in Z order keeps the tip above the dialog without
  // activating either window.
  platform::SetWindowPos(owner_, popup, 0, 0, 0, 0,
                         platform::SWP_NOMOVE | platform::SWP_NOSIZE | platform::SWP_NOACTIVATE);
}

void ZnToolTip::MeasureLines() {
  platform::HDC dc = platform::GetDC(nullptr);
  if (!dc) return;
  platform::HGDIOBJ previous = font_ ? platform::SelectObject(dc, font_->m_hObject) : nullptr;
  long widest = 0;
  platform::SIZE extent{0, 0};
  for (const std::string& line : lines_) {
    std::string padded = line + "  ";
    platform::GetTextExtentPoint32A(dc, padded.data(), int(padded.size()), &extent);
    widest = std::max(widest, extent.cx);
  }
  if (!lines_.empty()) {
    const std::string& last = lines_.back();
    platform::GetTextExtentPoint32A(dc, last.data(), int(last.size()), &extent);
    lineHeight_ = int(extent.cy) - 1;
  } else {
    platform::TEXTMETRICA metrics;
    platform::GetTextMetricsA(dc, &metrics);
    lineHeight_ = int(metrics.tmHeight);
  }
  boxWidth_ = int(widest);
  boxHeight_ = lineHeight_ * int(lines_.size()) + 4;
  if (previous) platform::SelectObject(dc, previous);
  platform::ReleaseDC(nullptr, dc);
}

// On each axis the box goes after the point plus the offset if it and a 4-pixel margin fit within
// the owner's window size. Otherwise it goes before the point if that stays above 0, and failing
// both it ends 4 short of the far edge but not below 0. For example, x 300, offset 8, width 120
// and owner width 400 give left = 172.
void ZnToolTip::PlaceBox(platform::POINT point) {
  platform::RECT window{0, 0, 0, 0};
  if (owner_) platform::GetWindowRect(owner_, &window);
  long ownerWidth = window.right - window.left, ownerHeight = window.bottom - window.top;
  auto place = [](long p, long offset, long size, long limit) {
    if (p + offset + size + 4 <= limit) return p + offset;
    if (p - size - offset - 4 > 0) return p - offset - size;
    p = std::max(limit - (offset + size + 4), -offset);
    return p + offset;
  };
  box_.left = place(point.x, offsetX_, boxWidth_, ownerWidth);
  box_.top = place(point.y, offsetY_, boxHeight_, ownerHeight);
  box_.right = box_.left + boxWidth_;
  box_.bottom = box_.top + boxHeight_;
}

// The box is filled and edged only when there are lines. Text starts 3 pixels in and 2 down, one
// lineHeight_ per line, drawn transparent over the fill.
void ZnToolTip::Paint(platform::HDC dc) {
  platform::RECT rect{0, 0, boxWidth_, boxHeight_};
  platform::SetBkMode(dc, platform::TRANSPARENT);
  platform::SetTextColor(dc, textColour_);
  platform::HGDIOBJ previous = font_ ? platform::SelectObject(dc, font_->m_hObject) : nullptr;
  if (!lines_.empty()) {
    platform::FillRect(dc, &rect, background_);
    platform::DrawEdge(dc, &rect, platform::EDGE_RAISED, platform::BF_RECT);
  }
  for (std::size_t i = 0; i < lines_.size(); ++i)
    platform::TextOutA(dc, 3, 2 + int(i) * lineHeight_, lines_[i].data(), int(lines_[i].size()));
  if (previous) platform::SelectObject(dc, previous);
}

void ZnToolTip::Hide() {
  // Does nothing unless ShowAt marked the tip visible, and it clears visible_ even when the popup
  // window no longer exists.
  if (!visible_) return;
  if (WindowHandle popup = GetPopupWindow()) {
    platform::ShowWindow(popup, platform::SW_HIDE);
    platform::InvalidateRect(popup, nullptr, true);
    platform::UpdateWindow(popup);
  }
  visible_ = false;
}

void ZnToolTip::HideIfMoved(platform::POINT point) {
  // A tip stays while the cursor is still on the exact point it was shown for.
  if (visible_ && !SamePoint(point, lastShown_)) Hide();
}
