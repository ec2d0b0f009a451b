// Dialog windows, the dialog procedure, the dialog manager and centring.
#include "platform/dialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/last_error.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace platform {
namespace internal {
namespace {

// The procedure of the dialog being created, taken by its first message.
thread_local DLGPROC pendingProcedure = nullptr;

// Reads one UTF-16 string of a template (at most `limit` units) and returns
// the position after it.
const std::uint16_t* ReadTemplateString(const std::uint16_t* p, std::string* out) {
  // An ordinal, 0xFFFF and one number, is skipped as two units without reading a name; with a null
  // `out` a string is passed over without being kept.
  if (*p == 0xFFFF) return p + 2;  // an ordinal
  std::u16string text;
  constexpr std::size_t limit = 1024;
  while (*p && text.size() < limit) text.push_back(char16_t(*p++));
  if (out) *out = ToUtf8(text);
  return *p ? p : p + 1;
}

// Tab order uses visible, enabled controls with WS_TABSTOP; arrow keys use any visible, enabled
// control.
bool TakesTabStop(const Window* c) {
  return (c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}
bool TakesArrowFocus(const Window* c) {
  return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

// Climbs from a nested window to the dialog's direct child that holds it; null when `w` is not
// inside the dialog.
Window* DirectChildContaining(Window* dialog, Window* w) {
  while (w && w->parent != dialog) w = w->parent;
  return w;
}

Window* FirstTabItem(Window* dialog) {
  for (Window* c : dialog->children)
    if (TakesTabStop(c)) return c;
  return nullptr;
}

// The remembered control is used only while its handle still resolves to that same window and it
// still lies inside the dialog; otherwise the first tab stop gets the focus, or nothing when there
// is none.
void RestoreDialogFocus(Window* d) {
  Window* target = d->dialogFocus;
  if (!target || Find(target->handle) != target || !IsDescendant(d, target))
    target = FirstTabItem(d);
  if (target) SetFocus(target->handle);
}

}  // namespace

LRESULT DialogClassProcedure(WindowHandle handle, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(handle);
  if (!w) return 0;
  // The procedure handed over by CreateDialogIndirectParamA through the thread-local is bound at
  // WM_NCCREATE, the first message, so it sees every later message.
  if (message == WM_NCCREATE && pendingProcedure) {
    w->dialogProcedure = pendingProcedure;
    pendingProcedure = nullptr;
  }
  if (w->dialogProcedure) {
    LPARAM handled = w->dialogProcedure(handle, message, wParam, lParam);
    // A nonzero result means handled. WM_INITDIALOG, WM_GETDLGCODE and the colour messages return
    // the procedure's own value; other handled messages return the stored dialogResult, looked up
    // again because the procedure may have destroyed the window.
    if (handled) {
      bool direct = message == WM_INITDIALOG || message == WM_GETDLGCODE ||
                    (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
      if (direct) return handled;
      Window* still = Find(handle);
      return still ? still->dialogResult : 0;
    }
  }
  // Unhandled messages, and dialogs without a procedure, go to DefDlgProcA.
  return DefDlgProcA(handle, message, wParam, lParam);
}

}  // namespace internal

using namespace internal;

WindowHandle CreateDialogIndirectParamA(void*, const DLGTEMPLATE* dialogTemplate,
                                        WindowHandle owner, DLGPROC procedure, LPARAM initParam) {
  // Fails with no template, a template with controls, or an owner handle that names no window; the
  // error code tells a template with controls apart from the other cases.
  if (!dialogTemplate || dialogTemplate->cdit != 0 || (owner && !Find(owner))) {
    SetLastError(dialogTemplate && dialogTemplate->cdit ? 87 : ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const auto* p = reinterpret_cast<const std::uint16_t*>(dialogTemplate + 1);
  std::string title, face;
  // The menu and class names are read past and ignored.
  p = ReadTemplateString(p, nullptr);  // menu
  p = ReadTemplateString(p, nullptr);  // class
  p = ReadTemplateString(p, &title);
  unsigned long style = dialogTemplate->style;
  HFONT font = nullptr;
  bool ownFont = false;
  if (style & DS_SETFONT) {
    int points = *p++;
    ReadTemplateString(p, &face);
    LOGFONTA description;
    // Points to pixels, rounded to the nearest: 8 points at 96 dots per inch give (768 + 36) / 72
    // = 11, so lfHeight is -11.
    description.lfHeight = -long((points * Backend().DotsPerInch() + 36) / 72);
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(description.lfFaceName, LF_FACESIZE, "%s", face.c_str());
    font = CreateFontIndirectA(&description);
    ownFont = true;
  } else {
    font = GetStockObject(SYSTEM_FONT);
  }
  // Template coordinates are dialog units: a quarter of the base width across and an eighth of the
  // base height down, so cx 200 with base width 8 is 400 pixels.
  SIZE units = BaseUnitsOf(FontDescription(font));
  unsigned long exStyle = dialogTemplate->dwExtendedStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  int x = dialogTemplate->x * int(units.cx) / 4, y = dialogTemplate->y * int(units.cy) / 8;
  int cx = dialogTemplate->cx * int(units.cx) / 4, cy = dialogTemplate->cy * int(units.cy) / 8;
  // The thread-local carries the procedure into DialogClassProcedure during CreateWindowExA and is
  // cleared after, so a creation that never reached WM_NCCREATE leaves nothing for the next
  // window.
  pendingProcedure = procedure;
  // Made hidden, so sizing, WM_INITDIALOG and centring happen before it is shown.
  WindowHandle dialog = CreateWindowExA(exStyle, kDialogClass, title.c_str(), style & ~WS_VISIBLE,
                                        x, y, cx, cy, owner, 0, nullptr);
  pendingProcedure = nullptr;
  if (!dialog) {
    if (ownFont) DeleteObject(font);
    return nullptr;
  }
  Window* w = Find(dialog);
  // Kept for MapDialogRect.
  w->dialogBaseUnits = units;
  // The template gives the client size; the frame comes on top of it.
  RECT client = ClientRectInWindow(*w);
  // Example: a 208 by 227 window with a 200 by 200 client gives frameX 8 and frameY 27, so the
  // window becomes cx + 8 by cy + 27.
  int frameX = int((w->rect.right - w->rect.left) - (client.right - client.left));
  int frameY = int((w->rect.bottom - w->rect.top) - (client.bottom - client.top));
  SetWindowPos(dialog, nullptr, 0, 0, cx + frameX, cy + frameY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  // The dialog procedure may destroy the dialog while handling WM_SETFONT or WM_INITDIALOG, so the
  // dialog is checked after each; a font made here is deleted when the dialog is gone.
  if (!IsWindow(dialog)) {
    if (ownFont) DeleteObject(font);
    return nullptr;
  }
  // A font made from the template belongs to the dialog.
  if (ownFont) w->ownedFont = font;
  Window* first = FirstTabItem(w);
  // A nonzero WM_INITDIALOG result puts the focus on the first tab stop, the control passed in
  // wParam.
  if (SendMessageA(dialog, WM_INITDIALOG, WPARAM(first ? first->handle : nullptr), initParam) &&
      first && IsWindow(dialog))
    SetFocus(first->handle);
  if (!IsWindow(dialog)) return nullptr;
  if (style & DS_CENTER) CenterWindow(dialog, nullptr);
  if (style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

LRESULT DefDlgProcA(WindowHandle dialog, unsigned message, WPARAM wParam, LPARAM lParam) {
  Window* d = Find(dialog);
  if (!d) return 0;
  switch (message) {
    case WM_CLOSE:
      // Posted, so the IDCANCEL command is handled later from the queue; lParam is the IDCANCEL
      // control, null when the dialog has none.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_ACTIVATE:
      // On deactivation the focused control inside the dialog is remembered; on activation it gets
      // the focus back.
      if (LOWORD(wParam) == unsigned(WA_INACTIVE)) {
        Window* focus = Find(GetFocus());
        if (focus && focus != d && IsDescendant(d, focus)) d->dialogFocus = focus;
      } else {
        RestoreDialogFocus(d);
      }
      return 0;
    case WM_SETFOCUS:
      RestoreDialogFocus(d);
      return 0;
    case DM_GETDEFID:
      // Low word: the default id, IDOK while defaultId is 0; high word: DC_HASDEFID.
      return LRESULT(MAKELPARAM(d->defaultId ? d->defaultId : IDOK, long(DC_HASDEFID)));
    case DM_SETDEFID:
      d->defaultId = int(wParam);
      return 1;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

bool IsDialogMessageA(WindowHandle dialog, MSG* msg) {
  Window* d = Find(dialog);
  Window* w = msg ? Find(msg->hwnd) : nullptr;
  // False for a window that is neither the dialog nor inside it, so a caller can try other
  // dialogs.
  if (!d || !w || !IsDescendant(d, w)) return false;
  if (CallMsgFilterA(msg, MSGF_DIALOGBOX)) return true;
  // The dialog itself is not asked for WM_GETDLGCODE and so wants no keys.
  LRESULT code =
      w == d ? 0
             : SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
  if (msg->message == WM_KEYDOWN && !wantsAll) {
    switch (msg->wParam) {
      case VK_TAB:
        if (code & DLGC_WANTTAB) break;
        if (WindowHandle next =
                GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(int(VK_SHIFT)) < 0))
          SetFocus(next);
        return true;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        if (code & DLGC_WANTARROWS) break;
        if (WindowHandle next = GetNextDlgGroupItem(dialog, GetFocus(),
                                                    msg->wParam == VK_LEFT || msg->wParam == VK_UP))
          SetFocus(next);
        return true;
      case VK_ESCAPE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(unsigned(IDCANCEL), BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
      case VK_RETURN: {
        LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // The default id is asked for with DM_GETDEFID so the dialog procedure can answer; without
        // DC_HASDEFID in the high word, IDOK is used.
        int id = HIWORD(WPARAM(defId)) == unsigned(DC_HASDEFID) ? int(LOWORD(WPARAM(defId))) : IDOK;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        return true;
      }
      default:
        break;
    }
  }
  // The characters Tab, Enter and Escape produce are dropped unless the control wants all keys.
  if (msg->message == WM_CHAR && !wantsAll &&
      (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27))
    return true;
  // Every other message for the dialog is translated and dispatched, and counts as handled.
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return true;
}

WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  auto& list = d->children;
  if (list.empty()) return nullptr;
  Window* current = DirectChildContaining(d, Find(control));
  std::ptrdiff_t n = std::ptrdiff_t(list.size());
  // With no current control the search begins at the first child going forward (start n - 1) or at
  // the last going back (start 0). The double modulo keeps the index in range: n 5, start 0, going
  // back gives ((0 - 1) % 5 + 5) % 5 = 4.
  std::ptrdiff_t start = current ? std::find(list.begin(), list.end(), current) - list.begin()
                                 : (previous ? 0 : n - 1);
  // Each child is tried at most once and the current one last, so it is returned when it is the
  // only tab stop.
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    std::ptrdiff_t i = ((start + (previous ? -step : step)) % n + n) % n;
    if (TakesTabStop(list[std::size_t(i)])) return list[std::size_t(i)]->handle;
  }
  return nullptr;
}

WindowHandle GetNextDlgGroupItem(WindowHandle dialog, WindowHandle control, bool previous) {
  Window* d = Find(dialog);
  if (!d || d->children.empty()) return nullptr;
  auto& list = d->children;
  Window* current = DirectChildContaining(d, Find(control));
  std::size_t at =
      current ? std::size_t(std::find(list.begin(), list.end(), current) - list.begin()) : 0;
  // The group runs from a WS_GROUP control to the one before the next.
  std::size_t first = at;
  while (first > 0 && !(list[first]->style & WS_GROUP)) --first;
  std::size_t last = at + 1;
  while (last < list.size() && !(list[last]->style & WS_GROUP)) ++last;
  // Example: children A (WS_GROUP), B, C, D (WS_GROUP) with C current give first 0, last 3 and n
  // 3, and going forward from C wraps to A.
  std::ptrdiff_t n = std::ptrdiff_t(last - first);
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    std::ptrdiff_t offset = std::ptrdiff_t(at - first) + (previous ? -step : step);
    std::size_t i = first + std::size_t((offset % n + n) % n);
    // The current control is never returned, so a group with no other usable control gives null.
    if (TakesArrowFocus(list[i]) && list[i] != current) return list[i]->handle;
  }
  return nullptr;
}

bool MapDialogRect(WindowHandle dialog, RECT* rect) {
  Window* d = Find(dialog);
  if (!d || !rect) return false;
  // A dialog not made from a template (base width zero) uses its current font.
  SIZE u = d->dialogBaseUnits.cx ? d->dialogBaseUnits : BaseUnitsOf(FontDescription(d->font));
  rect->left = rect->left * u.cx / 4;
  rect->right = rect->right * u.cx / 4;
  rect->top = rect->top * u.cy / 8;
  rect->bottom = rect->bottom * u.cy / 8;
  return true;
}

long GetDialogBaseUnits() {
  SIZE u = BaseUnitsOf(FontDescription(GetStockObject(SYSTEM_FONT)));
  return long(MAKELPARAM(u.cx, u.cy));
}

bool CenterWindow(WindowHandle window, WindowHandle over) {
  Window* w = Find(window);
  if (!w) return false;
  RECT rect = ScreenRect(*w);
  long width = rect.right - rect.left, height = rect.bottom - rect.top;
  RECT area, center;
  // A child window is centred in its parent's client area, in coordinates relative to the parent,
  // with no clamping.
  if (w->parent) {
    GetClientRect(w->parent->handle, &area);
    center = area;
    long x = (center.left + center.right) / 2 - width / 2;
    long y = (center.top + center.bottom) / 2 - height / 2;
    return SetWindowPos(window, nullptr, int(x), int(y), 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  WindowHandle target = over ? over : GetWindow(window, GW_OWNER);
  // A hidden or minimised target is dropped, and the work area is used instead.
  if (target && (!IsWindowVisible(target) || IsIconic(target))) target = nullptr;
  MONITORINFO info;
  HMONITOR monitor = target ? MonitorFromWindow(target, MONITOR_DEFAULTTONEAREST)
                            : MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  if (!GetMonitorInfoA(monitor, &info)) return false;
  area = info.rcWork;
  if (target)
    GetWindowRect(target, &center);
  else
    center = area;
  // Example: work area 0 to 1024, width 400, target centred at 1000 gives x 800; the right edge
  // would reach 1200, so x becomes 624.
  long x = (center.left + center.right) / 2 - width / 2;
  long y = (center.top + center.bottom) / 2 - height / 2;
  // Keep the window on the work area.
  if (x + width > area.right) x = area.right - width;
  // The left edge is clamped after the right one, so a window wider than the area keeps its left
  // edge on it; top and bottom work the same way.
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = area.bottom - height;
  if (y < area.top) y = area.top;
  return SetWindowPos(window, nullptr, int(x), int(y), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform
