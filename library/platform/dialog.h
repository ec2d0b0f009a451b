// Dialogs: windows made from an in-memory template, the dialog procedure,
// the dialog manager's keyboard handling and centring.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace platform {

// Dialog styles.
constexpr unsigned long DS_3DLOOK = 0x0004;
constexpr unsigned long DS_SETFONT = 0x0040;
constexpr unsigned long DS_MODALFRAME = 0x0080;
constexpr unsigned long DS_NOIDLEMSG = 0x0100;
constexpr unsigned long DS_CONTROL = 0x0400;
constexpr unsigned long DS_CENTER = 0x0800;

// Dialog messages.
constexpr unsigned DM_GETDEFID = WM_USER + 0;
constexpr unsigned DM_SETDEFID = WM_USER + 1;
constexpr LRESULT DC_HASDEFID = 0x534B;

// Dialog window data (Get/SetWindowLongPtr on a dialog).
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;

// The template header; in memory it is followed by three UTF-16 strings
// (menu, class, title; a single zero word each for none) and, with
// DS_SETFONT, a 16-bit point size and a UTF-16 face name. Templates with
// controls are refused: this system adds its controls at run time.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  std::uint32_t style = 0;
  std::uint32_t dwExtendedStyle = 0;
  std::uint16_t cdit = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t cx = 0;
  std::int16_t cy = 0;
};
// A whole template without menu, class, title and font.
struct EmptyDialogTemplate {
  DLGTEMPLATE header;
  std::uint16_t menu = 0;
  std::uint16_t windowClass = 0;
  std::uint16_t title = 0;
};
#pragma pack(pop)

// A dialog procedure returns true when it handled the message (its result,
// when it has one, goes into DWLP_MSGRESULT).
using DLGPROC = LPARAM (*)(WindowHandle dialog, unsigned message, WPARAM wParam, LPARAM lParam);

// Creates a modeless dialog (class kDialogClass) owned by `owner`, sized from
// dialog units with the template's font (the system font without
// DS_SETFONT). Sends WM_SETFONT and WM_INITDIALOG; shows it when the template
// has WS_VISIBLE.
WindowHandle CreateDialogIndirectParamA(void* instance, const DLGTEMPLATE* dialogTemplate,
                                        WindowHandle owner, DLGPROC procedure, LPARAM initParam);
LRESULT DefDlgProcA(WindowHandle dialog, unsigned message, WPARAM wParam, LPARAM lParam);

// The dialog manager: handles a keyboard message meant for `dialog` or one of
// its controls (Tab and Shift+Tab over WS_TABSTOP controls, arrow keys over
// the controls, Escape as IDCANCEL, Enter as the default id, IDOK unless set)
// and dispatches the dialog's other messages. False when the message is not
// for this dialog.
bool IsDialogMessageA(WindowHandle dialog, MSG* msg);
WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle control, bool previous);
WindowHandle GetNextDlgGroupItem(WindowHandle dialog, WindowHandle control, bool previous);
// Dialog units to pixels with the dialog's font.
bool MapDialogRect(WindowHandle dialog, RECT* rect);
// Base units of the system font: width in the low word, height in the high.
long GetDialogBaseUnits();

// Centres `window` over `over` (its owner when null), or over the work area
// of its monitor when there is no visible, non-minimised owner; the result is
// kept inside that work area.
bool CenterWindow(WindowHandle window, WindowHandle over);

}  // namespace platform
