// Windows and messages: window objects with handles, classes and window
// procedures, parents and owners, styles, rectangles, focus, activation,
// z-order, capture, and one message queue per thread.
//
// Threads: a window belongs to the thread that created it, and only that
// thread may call the operations below on it, with two exceptions that are
// safe from any thread: IsWindow and PostMessage/PostThreadMessage. A send to
// a window of another thread calls its procedure directly on the sender's
// thread (the program has one user-interface thread).
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_handle.h"

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct POINT {
  long x = 0;
  long y = 0;
};
struct SIZE {
  long cx = 0;
  long cy = 0;
};
struct RECT {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;
};

struct MSG {
  WindowHandle hwnd = nullptr;
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  unsigned long time = 0;
  POINT pt;
};

using WNDPROC = LRESULT (*)(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam);

constexpr unsigned LOWORD(std::uintptr_t v) { return unsigned(v & 0xFFFF); }
constexpr unsigned HIWORD(std::uintptr_t v) { return unsigned((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high) {
  return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr LPARAM MAKELPARAM(long low, long high) {
  return LPARAM(std::uint32_t((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr long GET_X_LPARAM(LPARAM l) { return long(std::int16_t(l & 0xFFFF)); }
constexpr long GET_Y_LPARAM(LPARAM l) { return long(std::int16_t((l >> 16) & 0xFFFF)); }

// Window styles.
constexpr unsigned long WS_OVERLAPPED = 0x00000000;
constexpr unsigned long WS_POPUP = 0x80000000;
constexpr unsigned long WS_CHILD = 0x40000000;
constexpr unsigned long WS_MINIMIZE = 0x20000000;
constexpr unsigned long WS_VISIBLE = 0x10000000;
constexpr unsigned long WS_DISABLED = 0x08000000;
constexpr unsigned long WS_CLIPSIBLINGS = 0x04000000;
constexpr unsigned long WS_CLIPCHILDREN = 0x02000000;
constexpr unsigned long WS_MAXIMIZE = 0x01000000;
constexpr unsigned long WS_BORDER = 0x00800000;
constexpr unsigned long WS_DLGFRAME = 0x00400000;
constexpr unsigned long WS_CAPTION = 0x00C00000;
constexpr unsigned long WS_VSCROLL = 0x00200000;
constexpr unsigned long WS_HSCROLL = 0x00100000;
constexpr unsigned long WS_SYSMENU = 0x00080000;
constexpr unsigned long WS_THICKFRAME = 0x00040000;
constexpr unsigned long WS_GROUP = 0x00020000;
constexpr unsigned long WS_TABSTOP = 0x00010000;
constexpr unsigned long WS_MINIMIZEBOX = 0x00020000;
constexpr unsigned long WS_MAXIMIZEBOX = 0x00010000;

// Extended styles.
constexpr unsigned long WS_EX_DLGMODALFRAME = 0x00000001;
constexpr unsigned long WS_EX_TOPMOST = 0x00000008;
constexpr unsigned long WS_EX_TOOLWINDOW = 0x00000080;
constexpr unsigned long WS_EX_APPWINDOW = 0x00040000;
constexpr unsigned long WS_EX_NOACTIVATE = 0x08000000;

// Control styles of the built-in classes.
constexpr unsigned long BS_PUSHBUTTON = 0x0;
constexpr unsigned long BS_DEFPUSHBUTTON = 0x1;
constexpr unsigned long SBS_HORZ = 0x0;
constexpr unsigned long SBS_VERT = 0x1;
constexpr unsigned long SBS_SIZEGRIP = 0x10;

// Built-in window classes.
inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kScrollBarClass = "ScrollBar";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kDialogClass = "#32770";
inline constexpr const char* kToolTipClass = "tooltips_class32";

// Messages.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_ENABLE = 0x000A;
constexpr unsigned WM_SETTEXT = 0x000C;
constexpr unsigned WM_GETTEXT = 0x000D;
constexpr unsigned WM_GETTEXTLENGTH = 0x000E;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_SHOWWINDOW = 0x0018;
constexpr unsigned WM_SETCURSOR = 0x0020;
constexpr unsigned WM_MOUSEACTIVATE = 0x0021;
constexpr unsigned WM_GETMINMAXINFO = 0x0024;
constexpr unsigned WM_WINDOWPOSCHANGED = 0x0047;
constexpr unsigned WM_NOTIFY = 0x004E;
constexpr unsigned WM_SETFONT = 0x0030;
constexpr unsigned WM_GETFONT = 0x0031;
constexpr unsigned WM_SETICON = 0x0080;
constexpr unsigned WM_NCCREATE = 0x0081;
constexpr unsigned WM_NCDESTROY = 0x0082;
constexpr unsigned WM_NCHITTEST = 0x0084;
constexpr unsigned WM_NCACTIVATE = 0x0086;
constexpr unsigned WM_GETDLGCODE = 0x0087;
constexpr unsigned WM_NCMOUSEMOVE = 0x00A0;
constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1;
constexpr unsigned WM_NCLBUTTONUP = 0x00A2;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_SYSCHAR = 0x0106;
constexpr unsigned WM_KEYFIRST = 0x0100;
constexpr unsigned WM_KEYLAST = 0x0109;
constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_SYSTIMER = 0x0118;
constexpr unsigned WM_ENTERIDLE = 0x0121;
constexpr unsigned WM_CTLCOLORMSGBOX = 0x0132;
constexpr unsigned WM_CTLCOLOREDIT = 0x0133;
constexpr unsigned WM_CTLCOLORLISTBOX = 0x0134;
constexpr unsigned WM_CTLCOLORBTN = 0x0135;
constexpr unsigned WM_CTLCOLORDLG = 0x0136;
constexpr unsigned WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr unsigned WM_CTLCOLORSTATIC = 0x0138;
constexpr unsigned WM_MOUSEFIRST = 0x0200;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned WM_MOUSELAST = 0x020E;
constexpr unsigned WM_CAPTURECHANGED = 0x0215;
constexpr unsigned WM_USER = 0x0400;
// Button messages.
constexpr unsigned BM_GETSTATE = 0x00F2;
constexpr unsigned BM_SETSTATE = 0x00F3;
constexpr unsigned BM_CLICK = 0x00F5;
constexpr unsigned BST_PUSHED = 0x0004;
constexpr unsigned BST_FOCUS = 0x0008;

// Notification codes and parameters.
constexpr unsigned BN_CLICKED = 0;
constexpr int WA_INACTIVE = 0;
constexpr int WA_ACTIVE = 1;
constexpr int WA_CLICKACTIVE = 2;
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr int WHEEL_DELTA = 120;

// Hit-test results.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

// Dialog codes (WM_GETDLGCODE).
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Virtual keys.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_MENU = 0x12;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_SPACE = 0x20;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_F1 = 0x70;
constexpr unsigned VK_F4 = 0x73;
constexpr unsigned VK_F12 = 0x7B;
// Key-message lParam bits.
constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
constexpr LPARAM KF_REPEAT_BIT = LPARAM(1) << 30;
constexpr LPARAM KF_UP_BIT = LPARAM(1u) << 31;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos.
constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;
constexpr unsigned SWP_NOREDRAW = 0x0008;
constexpr unsigned SWP_NOACTIVATE = 0x0010;
constexpr unsigned SWP_SHOWWINDOW = 0x0040;
constexpr unsigned SWP_HIDEWINDOW = 0x0080;
inline const WindowHandle HWND_TOP = nullptr;
inline const WindowHandle HWND_BOTTOM = reinterpret_cast<WindowHandle>(std::uintptr_t(1));
inline const WindowHandle HWND_TOPMOST = reinterpret_cast<WindowHandle>(~std::uintptr_t(0));
inline const WindowHandle HWND_NOTOPMOST = reinterpret_cast<WindowHandle>(~std::uintptr_t(1));

// GetWindow, GetAncestor, Get/SetWindowLongPtr.
constexpr unsigned GW_HWNDFIRST = 0;
constexpr unsigned GW_HWNDLAST = 1;
constexpr unsigned GW_HWNDNEXT = 2;
constexpr unsigned GW_HWNDPREV = 3;
constexpr unsigned GW_OWNER = 4;
constexpr unsigned GW_CHILD = 5;
constexpr unsigned GA_PARENT = 1;
constexpr unsigned GA_ROOT = 2;
constexpr unsigned GA_ROOTOWNER = 3;
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// PeekMessage.
constexpr unsigned PM_NOREMOVE = 0x0000;
constexpr unsigned PM_REMOVE = 0x0001;
// SendMessageTimeout.
constexpr unsigned SMTO_ABORTIFHUNG = 0x0002;

// The header of a WM_NOTIFY notification (lParam).
struct NMHDR {
  WindowHandle hwndFrom = nullptr;
  std::uintptr_t idFrom = 0;
  int code = 0;
};

// Minimum and maximum tracking sizes (WM_GETMINMAXINFO).
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// Window classes.
struct WNDCLASSA {
  unsigned style = 0;
  WNDPROC lpfnWndProc = nullptr;
  const char* lpszClassName = nullptr;
};
bool RegisterClassA(const WNDCLASSA& windowClass);
bool UnregisterClassA(const char* className);

// Creation and destruction. The parent of a WS_CHILD window is `parent`;
// for any other window `parent` is its owner (its root window when a child
// is named). Fails (null, last error set) for an unknown class or a child
// without a valid parent.
WindowHandle CreateWindowExA(unsigned long exStyle, const char* className, const char* text,
                             unsigned long style, int x, int y, int width, int height,
                             WindowHandle parent, int id, void* createParam = nullptr);
// Destroys the window, the windows it owns and its children (owned windows
// first, then WM_DESTROY to the window and its children parent first, then
// WM_NCDESTROY children first). Posted messages to them are discarded.
bool DestroyWindow(WindowHandle window);
// Data passed with WM_NCCREATE/WM_CREATE in lParam.
struct CREATESTRUCTA {
  void* lpCreateParams = nullptr;
  WindowHandle hwndParent = nullptr;
  int id = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  unsigned long style = 0;
  const char* lpszName = nullptr;
  const char* lpszClass = nullptr;
  unsigned long dwExStyle = 0;
};

// Queries.
WindowHandle GetActiveWindow();
WindowHandle GetLastActivePopup(WindowHandle window);
bool IsWindow(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
WindowHandle GetParent(WindowHandle window);
bool IsWindowEnabled(WindowHandle window);
bool IsChild(WindowHandle parent, WindowHandle window);
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);
WindowHandle GetWindow(WindowHandle window, unsigned relation);
WindowHandle GetAncestor(WindowHandle window, unsigned kind);
WindowHandle GetDesktopWindow();
int GetClassNameA(WindowHandle window, char* buffer, int size);
int GetDlgCtrlID(WindowHandle window);
WindowHandle GetDlgItem(WindowHandle dialog, int id);
unsigned long GetWindowThreadProcessId(WindowHandle window, unsigned long* processId);
LPARAM GetWindowLongPtrA(WindowHandle window, int index);
// Returns the previous value. GWLP_WNDPROC subclasses the window.
LPARAM SetWindowLongPtrA(WindowHandle window, int index, LPARAM value);
LRESULT CallWindowProcA(WNDPROC procedure, WindowHandle window, unsigned message, WPARAM wParam,
                        LPARAM lParam);

// Text (WM_SETTEXT / WM_GETTEXT).
bool SetWindowTextA(WindowHandle window, const char* text);
int GetWindowTextA(WindowHandle window, char* buffer, int size);
int GetWindowTextLengthA(WindowHandle window);
std::string GetWindowTextString(WindowHandle window);

// Rectangles: window rectangles in screen pixels, client rectangles from 0,0.
bool GetWindowRect(WindowHandle window, RECT* rect);
bool GetClientRect(WindowHandle window, RECT* rect);
bool ClientToScreen(WindowHandle window, POINT* point);
bool ScreenToClient(WindowHandle window, POINT* point);
int MapWindowPoints(WindowHandle from, WindowHandle to, POINT* points, unsigned count);
// Positions are in the parent's client pixels for a child, screen pixels
// otherwise.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
                  int height, unsigned flags);
bool ShowWindow(WindowHandle window, int command);
bool EnableWindow(WindowHandle window, bool enable);

// Rectangle helpers.
bool PtInRect(const RECT& rect, POINT point);
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
bool IsRectEmpty(const RECT& rect);

// Focus, activation, capture.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
WindowHandle SetActiveWindow(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// Windows at a point (screen pixels): the deepest visible, enabled window.
WindowHandle WindowFromPoint(POINT point);
bool GetCursorPos(POINT* point);

// Enumeration in z-order (topmost first); the callback returns false to stop.
using WNDENUMPROC = bool (*)(WindowHandle window, LPARAM data);
bool EnumWindows(WNDENUMPROC callback, LPARAM data);
bool EnumChildWindows(WindowHandle parent, WNDENUMPROC callback, LPARAM data);
bool EnumThreadWindows(unsigned long threadId, WNDENUMPROC callback, LPARAM data);
unsigned long GetCurrentThreadId();

// Messages.
LRESULT SendMessageA(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam);
bool SendMessageTimeoutA(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam,
                         unsigned flags, unsigned timeoutMs, LRESULT* result);
bool PostMessageA(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam);
bool PostThreadMessageA(unsigned long threadId, unsigned message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Fetches the next message of the calling thread, waiting for one (input
// from the backend). Returns 0 for WM_QUIT, -1 on error, else non-zero.
int GetMessageA(MSG* msg, WindowHandle window, unsigned filterMin, unsigned filterMax);
bool PeekMessageA(MSG* msg, WindowHandle window, unsigned filterMin, unsigned filterMax,
                  unsigned removeFlags);
// Waits until the calling thread's queue holds a message.
bool WaitMessage();
// Key-down messages produce character messages (WM_CHAR / WM_SYSCHAR).
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
// Position and time of the last message fetched by this thread.
unsigned long GetMessagePos();
long GetMessageTime();
// Key state as of the last key message fetched (high bit set: down).
short GetKeyState(int virtualKey);

LRESULT DefWindowProcA(WindowHandle window, unsigned message, WPARAM wParam, LPARAM lParam);

// Painting requests (the painting functions live in painting.h).
bool InvalidateRect(WindowHandle window, const RECT* rect, bool erase);
bool ValidateRect(WindowHandle window, const RECT* rect);
bool UpdateWindow(WindowHandle window);
bool GetUpdateRect(WindowHandle window, RECT* rect, bool erase);

}  // namespace platform
