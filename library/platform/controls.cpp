// The built-in control classes: push button, scroll bar (size grip), static
// text and the tooltip control.
#include <cstring>

#include "platform/window_internal.h"

namespace platform::internal {
namespace {

// Sends WM_COMMAND with BN_CLICKED and the button's id to the parent and waits for it to be
// handled; a window that is not found or has no parent sends nothing.
void NotifyClicked(WindowHandle button) {
  Window* w = Find(button);
  if (!w || !w->parent) return;
  SendMessageA(w->parent->handle, WM_COMMAND, MAKEWPARAM(unsigned(w->id), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// Drops each '&' that has a character after it and keeps that character, so "&&" becomes "&" and
// "&Save" becomes "Save", while a trailing '&' stays.
std::string WithoutMnemonicMarks(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

void PaintControl(WindowHandle handle, unsigned colourMessage, bool raised) {
  Window* w = Find(handle);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(handle, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(handle, &client);
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  // The parent picks the background by answering colourMessage with a brush; a zero answer keeps
  // the button-face brush.
  if (w->parent) {
    auto answer = SendMessageA(w->parent->handle, colourMessage, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(handle));
    if (answer) brush = reinterpret_cast<HBRUSH>(answer);
  }
  FillRect(dc, &client, brush);
  // Only buttons get the raised edge, and only while not pushed, so a pressed button draws flat.
  if (raised && !(w->pushed)) DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
  std::string text = WithoutMnemonicMarks(w->text);
  if (!text.empty()) {
    SetBkMode(dc, TRANSPARENT);
    SIZE extent;
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &extent);
    // Buttons centre the text in the client area, while scroll bars and statics draw it at the
    // top-left corner.
    int x = raised ? int((client.right - extent.cx) / 2) : 0;
    int y = raised ? int((client.bottom - extent.cy) / 2) : 0;
    TextOutA(dc, x, y, text.data(), int(text.size()));
  }
  EndPaint(handle, &paint);
}

}  // namespace

LRESULT ButtonProcedure(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(handle);
  if (!w) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      // The low four style bits hold the button type, so only a BS_DEFPUSHBUTTON reports itself as
      // the default push button.
      return DLGC_BUTTON |
             ((w->style & 0xF) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_LBUTTONDOWN:
      SetCapture(handle);
      if (GetFocus() != handle) SetFocus(handle);
      // The window is looked up again because SetFocus sends focus messages whose handlers can
      // destroy it, which would leave w dangling.
      if (Window* still = Find(handle)) {
        still->pushed = true;
        InvalidateRect(handle, nullptr, false);
      }
      return 0;
    case WM_LBUTTONUP: {
      bool wasPushed = w->pushed;
      bool captured = GetCapture() == handle;
      w->pushed = false;
      if (captured) ReleaseCapture();
      RECT client;
      GetClientRect(handle, &client);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A click needs a press that started on this button, capture still held at release, and a
      // release inside the client rect, so dragging out before letting go cancels it.
      if (wasPushed && captured && PtInRect(client, p)) NotifyClicked(handle);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing capture or focus drops the pushed state without a click.
      w->pushed = false;
      InvalidateRect(handle, nullptr, false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) w->pushed = true;
      return 0;
    case WM_KEYUP:
      // A space release clicks only if the press was not cancelled in between, e.g. by losing
      // focus.
      if (wParam == VK_SPACE && w->pushed) {
        w->pushed = false;
        NotifyClicked(handle);
      }
      return 0;
    case WM_KILLFOCUS:
      w->pushed = false;
      InvalidateRect(handle, nullptr, false);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(handle, nullptr, false);
      return 0;
    case BM_CLICK:
      // Notifies straight away without touching the pushed state, and only while the button is
      // enabled.
      if (IsWindowEnabled(handle)) NotifyClicked(handle);
      return 0;
    case BM_GETSTATE:
      return (w->pushed ? BST_PUSHED : 0) | (GetFocus() == handle ? BST_FOCUS : 0);
    case BM_SETSTATE:
      w->pushed = wParam != 0;
      InvalidateRect(handle, nullptr, false);
      return 0;
    case WM_PAINT:
      PaintControl(handle, WM_CTLCOLORBTN, true);
      return 0;
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

LRESULT ScrollBarProcedure(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintControl(handle, WM_CTLCOLORSCROLLBAR, false);
    return 0;
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

LRESULT StaticProcedure(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintControl(handle, WM_CTLCOLORSTATIC, false);
    return 0;
  }
  // HTTRANSPARENT passes mouse hits on static text to the window beneath it.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcA(handle, message, wParam, lParam);
}

LRESULT ToolTipProcedure(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETFONT) {
    // Until told otherwise a tooltip control uses the system's status font.
    Window* w = Find(handle);
    if (w && w->font) return reinterpret_cast<LRESULT>(w->font);
    // The status font is created once for the process and shared by every tooltip that has no font
    // of its own; it is kept for the life of the process.
    static HFONT statusFont = nullptr;
    if (!statusFont) {
      NONCLIENTMETRICSA metrics;
      SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
      statusFont = CreateFontIndirectA(&metrics.lfStatusFont);
    }
    return reinterpret_cast<LRESULT>(statusFont);
  }
  return DefWindowProcA(handle, message, wParam, lParam);
}

}  // namespace platform::internal
