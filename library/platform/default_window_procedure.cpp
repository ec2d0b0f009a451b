// The default window procedure, the non-client area included.
#include <algorithm>
#include <cstring>

#include "platform/resources.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

// Classifies a screen point: outside the window's screen rectangle is HTNOWHERE, inside the client
// rectangle (kept in window coordinates, hence the shift to `local`) is HTCLIENT, the caption band
// is HTCAPTION or HTCLOSE, and the rest of the frame is HTBORDER.
LRESULT HitTest(Window* w, POINT screen) {
  RECT wr = ScreenRect(*w);
  if (!PtInRect(wr, screen)) return HTNOWHERE;
  RECT c = ClientRectInWindow(*w);
  POINT local{screen.x - wr.left, screen.y - wr.top};
  if (PtInRect(c, local)) return HTCLIENT;
  int caption = CaptionHeight(*w);
  int fy = FrameHeight(*w);
  // The caption band starts below the top frame and is `caption` pixels high; a caption height of
  // zero means no band. Close-box example: width 300, frame width 4 and caption 20 give HTCLOSE
  // from local.x 276, and only with WS_SYSMENU.
  if (caption && local.y >= fy && local.y < fy + caption) {
    // The close box is the caption's rightmost square.
    if ((w->style & WS_SYSMENU) && local.x >= (wr.right - wr.left) - FrameWidth(*w) - caption)
      return HTCLOSE;
    return HTCAPTION;
  }
  return HTBORDER;
}

}  // namespace
}  // namespace internal

using namespace internal;

LRESULT DefWindowProcA(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(handle);
  // An unknown handle gets 0 for every message.
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (create && create->lpszName) w->text = create->lpszName;
      // Returning 1 lets creation go on; the text comes from the create structure's name when it
      // has one.
      return 1;
    }
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      NotifyPlaced(w);
      return 1;
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // At most wParam - 1 bytes are copied so the terminator fits, and the count returned leaves
      // it out: wParam 5 and text "Settings" give n 4, the buffer "Sett" and the result 4.
      std::size_t n = std::min<std::size_t>(wParam - 1, w->text.size());
      std::memcpy(buffer, w->text.data(), n);
      buffer[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before matching.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageA(handle, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(handle, SW_MINIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(handle, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
        SendMessageA(RootOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_NCHITTEST:
      return HitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCLBUTTONDOWN:
      // A click on the close box closes the root only when the root has a system menu.
      if (wParam == WPARAM(HTCLOSE) && (RootOf(w)->style & WS_SYSMENU))
        SendMessageA(RootOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATE:
      // On activation while not minimised (high word zero), the focus moves here unless it already
      // lies within this window.
      if (LOWORD(wParam) != unsigned(WA_INACTIVE) && !HIWORD(wParam)) {
        ThreadState& thread = CurrentThread();
        if (!thread.focus || !IsDescendant(w, thread.focus)) SetFocus(handle);
      }
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_SETCURSOR:
      // The parent decides first; otherwise the client area shows the arrow.
      if (w->parent && SendMessageA(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return 1;
      if (LOWORD(WPARAM(lParam)) == unsigned(HTCLIENT)) SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return 0;
    case WM_MOUSEACTIVATE:
      return 1;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      // A nonzero lParam asks for a redraw with the new font.
      if (lParam) Invalidate(w);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font);
    case WM_MOUSEWHEEL:
      // Wheel messages climb the parent chain; a top-level window returns 0.
      if (w->parent) return SendMessageA(w->parent->handle, message, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The control's device context arrives in wParam, and the button-face brush returned paints
      // its background.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return 0;
  }
}

}  // namespace platform
