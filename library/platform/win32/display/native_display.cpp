/*
 * Implements the Windows side of the desktop backend in terms of the plain types of
 * native_display.h: cached GDI fonts and a shared measuring device context, off-screen surfaces, a
 * canvas that copies them, top-level windows, screen queries, the two system dialogs and the
 * message pump. ConnectToDesktop must succeed first, because it registers the window class every
 * NativeWindow is created with. Each NativeWindow passes itself as the creation parameter,
 * WM_NCCREATE stores it in a window property, and WindowProcedure::Run looks it up for every later
 * message and forwards painting, pointer, wheel, key, close and activation to the NativeEvents
 * sink with the window's tag. The font map and the measuring context are process-wide statics
 * shared by drawing and measuring.
 */
#include "platform/win32/windows_api.h"
// After windows_api.h: the common dialogs are outside the lean set.
#include <commdlg.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/win32/display/native_display.h"

namespace platform::win32::display {
namespace {

// The class name is registered by ConnectToDesktop and used by every NativeWindow; the property
// name holds the NativeWindow pointer that WindowProcedure::Run reads back.
constexpr wchar_t kClassName[] = L"ZnDesktopWindow";
constexpr wchar_t kWindowProperty[] = L"ZnNativeWindow";

// The plain header stores handles as void*; these helpers restore the GDI and window types.
HDC AsDc(void* dc) { return static_cast<HDC>(dc); }
HWND AsWindow(void* hwnd) { return static_cast<HWND>(hwnd); }

// One GDI font per distinct description, for the life of the process (the
// dialogs use a handful).
HFONT FontFor(const FontRequest& request) {
  using Key = std::tuple<long, long, long, bool, bool, bool, unsigned char, unsigned char,
                         std::string>;
  // The key holds every FontRequest field, so requests differing only in face or character set get
  // separate fonts; cached fonts are never deleted.
  static std::map<Key, HFONT> fonts;
  Key key{request.height,    request.width,   request.weight,         request.italic, request.underline,
          request.strikeOut, request.charSet, request.pitchAndFamily, request.face};
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  LOGFONTW font{};
  font.lfHeight = request.height;
  font.lfWidth = request.width;
  font.lfWeight = request.weight;
  font.lfItalic = request.italic;
  font.lfUnderline = request.underline;
  font.lfStrikeOut = request.strikeOut;
  font.lfCharSet = request.charSet;
  font.lfPitchAndFamily = request.pitchAndFamily;
  font.lfQuality = DEFAULT_QUALITY;
  std::wstring face = Wide(request.face);
  // Keeping at most LF_FACESIZE - 1 characters leaves the last element zero from
  // value-initialisation, so a 40-character face keeps 31 characters and stays terminated.
  face.resize(std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
  std::copy(face.begin(), face.end(), font.lfFaceName);
  HFONT made = ::CreateFontIndirectW(&font);
  // A failed creation caches the stock GUI font under the same key, so that request is not
  // retried.
  if (!made) made = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(key, made);
  return made;
}

// A memory device context for measuring, alive for the process.
HDC MeasuringDc() {
  // Created on first use, compatible with the screen; Measure and TextExtent select a font into it
  // and always restore the previous one.
  static HDC dc = ::CreateCompatibleDC(nullptr);
  return dc;
}

}  // namespace

// --- surfaces and canvases -----------------------------------------------------

Surface::Surface(int width, int height, std::uint32_t background)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
  // The size was clamped to at least 1, so Surface(0, 20) is 1 by 20; the bitmap is made
  // compatible with the screen because one made from the fresh memory context would be monochrome.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width_, height_);
  ::ReleaseDC(nullptr, screen);
  dc_ = dc;
  bitmap_ = bitmap;
  // The original bitmap is kept so the destructor can select it back; a bitmap still selected into
  // a context cannot be deleted.
  previous_ = ::SelectObject(dc, bitmap);
  Fill(Box{0, 0, width_, height_}, background);
}

Surface::~Surface() {
  ::SelectObject(AsDc(dc_), static_cast<HGDIOBJ>(previous_));
  ::DeleteObject(static_cast<HGDIOBJ>(bitmap_));
  ::DeleteDC(AsDc(dc_));
}

void Surface::Fill(const Box& box, std::uint32_t colour) {
  // Empty or inverted boxes draw nothing; each call creates and frees its own brush.
  if (box.right <= box.left || box.bottom <= box.top) return;
  ::RECT r{box.left, box.top, box.right, box.bottom};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(AsDc(dc_), &r, brush);
  ::DeleteObject(brush);
}

void Surface::Text(int x, int y, std::string_view utf8, const FontRequest& font,
                   std::uint32_t colour) {
  if (utf8.empty()) return;
  std::wstring text = Wide(std::string(utf8));
  HDC dc = AsDc(dc_);
  // The cached font is selected only for this call and the old object restored; transparent mode
  // draws just the glyphs over what was filled before.
  HGDIOBJ old = ::SelectObject(dc, FontFor(font));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  ::SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  ::TextOutW(dc, x, y, text.data(), int(text.size()));
  ::SelectObject(dc, old);
}

// Draws the intersection of the surface's rectangle at (x, y) with `clip`, reading from the
// matching offset: a 100 by 50 surface at (-20, 10) with clip (0, 0, 60, 40) copies 60 by 30
// pixels to (0, 10) from source (20, 0).
void Canvas::Blit(const Surface& surface, long x, long y, const Box& clip) {
  long left = std::max(x, clip.left), top = std::max(y, clip.top);
  long right = std::min(x + surface.width_, clip.right);
  long bottom = std::min(y + surface.height_, clip.bottom);
  if (right <= left || bottom <= top) return;
  ::BitBlt(AsDc(dc_), int(left), int(top), int(right - left), int(bottom - top),
           AsDc(surface.dc_), int(left - x), int(top - y), SRCCOPY);
}

void Canvas::Fill(const Box& box, std::uint32_t colour) {
  if (box.right <= box.left || box.bottom <= box.top) return;
  ::RECT r{box.left, box.top, box.right, box.bottom};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(AsDc(dc_), &r, brush);
  ::DeleteObject(brush);
}

// --- windows -------------------------------------------------------------------

struct WindowProcedure {
  // Messages before WM_NCCREATE, the creation probe (null parameter) and messages after the
  // destructor all reach DefWindowProcW; hwnd_ is also still null during CreateWindowExW, since
  // the constructor assigns it afterwards.
  static LRESULT CALLBACK Run(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      ::SetPropW(hwnd, kWindowProperty, create->lpCreateParams);
    }
    auto* self = static_cast<NativeWindow*>(::GetPropW(hwnd, kWindowProperty));
    if (!self || !self->hwnd_) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    NativeEvents* events = self->events_;
    void* tag = self->tag_;
    // Coordinates are signed 16-bit halves; the cast through short keeps a captured pointer left
    // of the window negative, so 0xFFF6 becomes -10.
    auto x = [&] { return long(short(LOWORD(lParam))); };
    auto y = [&] { return long(short(HIWORD(lParam))); };
    switch (message) {
      case WM_ERASEBKGND:
        return 1;  // the whole client area is composed in WM_PAINT
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = ::BeginPaint(hwnd, &paint);
        ::RECT client;
        ::GetClientRect(hwnd, &client);
        // A zero-sized client area, such as a minimised window, still gets a 1 by 1 bitmap.
        int width = std::max(1, int(client.right)), height = std::max(1, int(client.bottom));
        // Composed off screen first, so buttons never flicker over their parent.
        HDC dc = ::CreateCompatibleDC(target);
        HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        // Compose paints the whole picture into the memory context; a single BitBlt then puts it
        // on screen.
        Canvas canvas(dc);
        events->Compose(tag, canvas);
        ::BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::EndPaint(hwnd, &paint);
        return 0;
      }
      case WM_MOUSEMOVE:
        events->PointerInput(tag, Pointer::Move, x(), y());
        return 0;
      case WM_LBUTTONDOWN:
      // Double-clicks arrive because the class has CS_DBLCLKS and are reported as plain presses;
      // capture keeps moves and releases coming once the pointer leaves the window.
      case WM_LBUTTONDBLCLK:
        ::SetCapture(hwnd);
        events->PointerInput(tag, Pointer::LeftDown, x(), y());
        return 0;
      case WM_LBUTTONUP:
        // wParam lists the buttons still held, so releasing left while right is down keeps the
        // capture until both are up.
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON))) ::ReleaseCapture();
        events->PointerInput(tag, Pointer::LeftUp, x(), y());
        return 0;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
        ::SetCapture(hwnd);
        events->PointerInput(tag, Pointer::RightDown, x(), y());
        return 0;
      case WM_RBUTTONUP:
        if (!(wParam & (MK_LBUTTON | MK_RBUTTON))) ::ReleaseCapture();
        events->PointerInput(tag, Pointer::RightUp, x(), y());
        return 0;
      case WM_MOUSEWHEEL:
        // For WM_MOUSEWHEEL lParam is in screen pixels, hence the screen parameters; the delta is
        // the signed high word, e.g. 120 for one notch away from the user, -120 towards.
        events->Wheel(tag, x(), y(), int(short(HIWORD(wParam))));
        return 0;
      // Each of the four key messages becomes one Key call: `down` for both press kinds, `system`
      // for the Alt variants, the virtual key from wParam.
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        // Alt+F4, mnemonics and the dialog keys are the window system's: the
        // system's default handling of them would bypass it.
        events->Key(tag, message == WM_KEYDOWN || message == WM_SYSKEYDOWN,
                    message == WM_SYSKEYDOWN || message == WM_SYSKEYUP, unsigned(wParam));
        return 0;
      case WM_SYSCHAR:
        return 0;  // no beep, no system menu: Alt+letter went through Key
      case WM_CLOSE:
        // Closing is the window system's decision; the system never destroys it.
        events->CloseRequest(tag);
        return 0;
      case WM_ACTIVATE:
        // Only gaining activation is reported; the break lets DefWindowProcW still handle it.
        if (LOWORD(wParam) != WA_INACTIVE) events->Activated(tag);
        break;
      case WM_MOUSEACTIVATE:
        // Clicks on a non-activating window leave activation where it was, matching the
        // WS_EX_NOACTIVATE style it was created with.
        if (self->look_.noActivate) return MA_NOACTIVATE;
        break;
      default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

namespace {

// A captioned window has no sizing border or minimise and maximise boxes, and gets a system menu
// (the close box) only when asked.
DWORD StyleOf(const WindowLook& look) {
  if (!look.captioned) return WS_POPUP | WS_CLIPCHILDREN;
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
  if (look.closeBox) style |= WS_SYSMENU;
  return style;
}

// Each look flag adds one extended style; captioned windows also get the dialog frame.
DWORD ExStyleOf(const WindowLook& look) {
  DWORD exStyle = 0;
  if (look.topmost) exStyle |= WS_EX_TOPMOST;
  if (look.toolWindow) exStyle |= WS_EX_TOOLWINDOW;
  if (look.noActivate) exStyle |= WS_EX_NOACTIVATE;
  if (look.captioned) exStyle |= WS_EX_DLGMODALFRAME;
  return exStyle;
}

}  // namespace

// The window starts hidden at 1 by 1 until Place and Show; if creation fails hwnd_ stays null,
// Valid reports false and every other method does nothing.
NativeWindow::NativeWindow(NativeEvents* events, void* tag, const WindowLook& look)
    : events_(events), tag_(tag), look_(look) {
  HWND hwnd = ::CreateWindowExW(ExStyleOf(look), kClassName, L"", StyleOf(look), 0, 0, 1, 1,
                                nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
  hwnd_ = hwnd;
}

NativeWindow::~NativeWindow() {
  if (!hwnd_) return;
  HWND hwnd = AsWindow(hwnd_);
  // Removing the property before DestroyWindow sends the destruction messages to default handling.
  hwnd_ = nullptr;  // messages sent while it goes are no longer ours
  ::RemovePropW(hwnd, kWindowProperty);
  ::DestroyWindow(hwnd);
}

// AdjustWindowRectEx grows the rectangle by the frame of the window's current styles, so for a
// captioned window the frame starts above and left of (x, y) and the client area lands exactly
// there; width and height are at least 1.
void NativeWindow::Place(long x, long y, long width, long height) {
  if (!hwnd_) return;
  HWND hwnd = AsWindow(hwnd_);
  // The frame goes around the client area, which lands where asked.
  ::RECT frame{x, y, x + std::max(1L, width), y + std::max(1L, height)};
  ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                       DWORD(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  ::SetWindowPos(hwnd, nullptr, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  ::InvalidateRect(hwnd, nullptr, FALSE);
}

void NativeWindow::Show(bool visible) {
  if (!hwnd_) return;
  // Showing never activates: activation follows the window system (Present).
  ::ShowWindow(AsWindow(hwnd_), visible ? SW_SHOWNA : SW_HIDE);
}

void NativeWindow::SetTitle(const std::string& utf8) {
  if (hwnd_) ::SetWindowTextW(AsWindow(hwnd_), Wide(utf8).c_str());
}

void NativeWindow::SetOwner(NativeWindow* owner) {
  void* ownerHandle = owner ? owner->hwnd_ : nullptr;
  // Nothing changes when the owner is unchanged; a null or invalid owner stores a null handle and
  // clears the ownership.
  if (!hwnd_ || ownerHandle == owner_) return;
  owner_ = ownerHandle;
  // For a top-level window this index is its owner.
  ::SetWindowLongPtrW(AsWindow(hwnd_), GWLP_HWNDPARENT, LONG_PTR(ownerHandle));
}

// Raises the window to the top of the z-order, then makes it foreground, active and focused, in
// that order.
void NativeWindow::Present() {
  if (!hwnd_) return;
  HWND hwnd = AsWindow(hwnd_);
  ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(hwnd);
  ::SetActiveWindow(hwnd);
  ::SetFocus(hwnd);
}

void NativeWindow::Redraw() {
  if (hwnd_) ::InvalidateRect(AsWindow(hwnd_), nullptr, FALSE);
}

// --- the desktop ---------------------------------------------------------------

bool ConnectToDesktop(std::string* why) {
  // A service's window station is not visible: nobody could see a window.
  USEROBJECTFLAGS flags{};
  // If the flags cannot be read, the check is skipped and connection goes on.
  DWORD needed = 0;
  if (::GetUserObjectInformationW(::GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                  &needed) &&
      !(flags.dwFlags & WSF_VISIBLE)) {
    *why = "no display (the window station is not interactive)";
    return false;
  }
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &WindowProcedure::Run;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.lpszClassName = kClassName;
  // An already registered class counts as success, so the call can be repeated.
  if (!::RegisterClassExW(&windowClass) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    *why = "cannot register the window class";
    return false;
  }
  // Under Wine without a reachable X display no window can be made.
  HWND probe = ::CreateWindowExW(0, kClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (!probe) {
    *why = "no display (no window can be created)";
    return false;
  }
  ::DestroyWindow(probe);
  return true;
}

// The screen's vertical LOGPIXELSY; 96 when no screen context is available or it reports nothing
// positive.
int SystemDotsPerInch() {
  HDC screen = ::GetDC(nullptr);
  int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

namespace {

// A monitor whose information cannot be read is skipped; returning TRUE keeps the enumeration
// going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* out = reinterpret_cast<std::vector<Monitor>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
  Monitor m;
  m.area = Box{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
               info.rcMonitor.bottom};
  m.work = Box{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  m.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  out->push_back(m);
  return TRUE;
}

}  // namespace

// Monitors come in enumeration order; the list is empty if enumeration fails.
std::vector<Monitor> Monitors() {
  std::vector<Monitor> out;
  ::EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&out));
  return out;
}

void Measure(const FontRequest& font, FontMetrics* metrics) {
  HDC dc = MeasuringDc();
  HGDIOBJ old = ::SelectObject(dc, FontFor(font));
  // If GetTextMetricsW fails the zeroed structure gives all-zero metrics.
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  metrics->height = tm.tmHeight;
  metrics->ascent = tm.tmAscent;
  metrics->descent = tm.tmDescent;
  metrics->internalLeading = tm.tmInternalLeading;
  metrics->externalLeading = tm.tmExternalLeading;
  metrics->aveCharWidth = tm.tmAveCharWidth;
  metrics->maxCharWidth = tm.tmMaxCharWidth;
  metrics->weight = tm.tmWeight;
  metrics->italic = tm.tmItalic;
  metrics->pitchAndFamily = tm.tmPitchAndFamily;
  metrics->charSet = tm.tmCharSet;
}

std::pair<long, long> TextExtent(const FontRequest& font, std::string_view utf8) {
  HDC dc = MeasuringDc();
  HGDIOBJ old = ::SelectObject(dc, FontFor(font));
  std::wstring text = Wide(std::string(utf8));
  ::SIZE size{};
  ::GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size);
  // Empty text measures zero wide but one line high, so an empty line still takes height.
  if (text.empty()) {
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    size.cy = tm.tmHeight;
  }
  ::SelectObject(dc, old);
  return {size.cx, size.cy};
}

FontRequest MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  FontRequest request;
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // A negative height asks for a 12-pixel character height; 400 is normal weight.
    request.height = -12;
    request.weight = 400;
    request.face = "MS Shell Dlg";
    return request;
  }
  const LOGFONTW& font = metrics.lfMessageFont;
  request.height = font.lfHeight;
  request.width = font.lfWidth;
  request.weight = font.lfWeight;
  request.italic = font.lfItalic;
  request.underline = font.lfUnderline;
  request.strikeOut = font.lfStrikeOut;
  request.charSet = font.lfCharSet;
  request.pitchAndFamily = font.lfPitchAndFamily;
  // The face ends at its first zero or at LF_FACESIZE characters, whichever comes first.
  request.face = Narrow(font.lfFaceName, wcsnlen(font.lfFaceName, LF_FACESIZE));
  return request;
}

// --- the system dialogs --------------------------------------------------------

int ShowMessageBox(NativeWindow* owner, const std::string& text, const std::string& caption,
                   unsigned style) {
  // Without an owner, MB_SETFOREGROUND is added to the style.
  HWND parent = owner ? AsWindow(owner->Handle()) : nullptr;
  // Without an owner the box must not hide behind the program's windows.
  if (!parent) style |= MB_SETFOREGROUND;
  return ::MessageBoxW(parent, Wide(text).c_str(), Wide(caption).c_str(), style);
}

bool RunFileDialog(const FileRequest& request, std::string* path) {
  // Filters in the system's form: description, zero, patterns, zero, ...,
  // a second zero at the end.
  std::wstring filter;
  // Each filter adds description and patterns, each zero-terminated; {"Text", "*.txt"} alone gives
  // "Text\0*.txt\0\0".
  for (const auto& [description, patterns] : request.filters) {
    filter += Wide(description);
    filter.push_back(L'\0');
    filter += Wide(patterns);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  std::wstring initialDir = Wide(request.initialDir);
  if (initialDir.empty()) {
    // No folder proposed: start where the program was started.
    DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size > 0) {
      initialDir.resize(size);
      initialDir.resize(::GetCurrentDirectoryW(size, initialDir.data()));
    }
  }
  std::replace(initialDir.begin(), initialDir.end(), L'/', L'\\');
  std::wstring title = Wide(request.title);
  std::wstring extension = Wide(request.defaultExtension);
  std::wstring buffer = Wide(request.fileName);
  std::replace(buffer.begin(), buffer.end(), L'/', L'\\');
  // The dialog writes its result into this buffer of at least 32768 zero-filled characters, with
  // the proposed name at the start and always room for its terminator.
  buffer.resize(std::max<std::size_t>(buffer.size() + 1, 32768), L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = request.owner ? AsWindow(request.owner->Handle()) : nullptr;
  // With no filters, no filter string and index 0 are passed.
  dialog.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = request.filters.empty() ? 0 : 1;
  dialog.lpstrFile = buffer.data();
  dialog.nMaxFile = DWORD(buffer.size());
  dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The options the caller chose, in the explorer style; the program's
  // current folder stays where it is whatever the person browses.
  dialog.Flags = DWORD(request.flags & (OFN_READONLY | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                                        OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) |
                 OFN_EXPLORER | OFN_NOCHANGEDIR;
  BOOL accepted = request.save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  if (!accepted) return false;
  *path = Narrow(buffer.c_str(), wcsnlen(buffer.c_str(), buffer.size()));
  return true;
}

// --- waiting -------------------------------------------------------------------

bool DispatchPending() {
  // Messages are dispatched without TranslateMessage, so no WM_CHAR or WM_SYSCHAR is made from
  // keys; the result tells the caller whether anything was handled.
  bool any = false;
  ::MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    any = true;
    ::DispatchMessageW(&message);
  }
  return any;
}

// Returns when any input or message arrives or the time passes; the result is ignored, so callers
// cannot tell which.
void WaitForNative(unsigned milliseconds) {
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
}

// Milliseconds since system start, as a 64-bit count.
std::uint64_t NowMilliseconds() { return ::GetTickCount64(); }

}  // namespace platform::win32::display
