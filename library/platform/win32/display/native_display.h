// The Windows API side of the desktop backend, in plain types.
//
// Our window system spells its API with the Windows names (RECT, WM_PAINT,
// MessageBoxA ...), which <windows.h> defines too, partly as macros. So the
// backend is cut in two: native_display.cpp alone includes <windows.h> and
// never the window system's headers; win32_backend.cpp alone includes the
// window system's headers and reaches the system only through this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::win32::display {

struct Box {
  long left = 0, top = 0, right = 0, bottom = 0;
};

// A font as the window system describes it (the fields of its LOGFONTA).
struct FontRequest {
  long height = 0, width = 0, weight = 0;
  bool italic = false, underline = false, strikeOut = false;
  unsigned char charSet = 0, pitchAndFamily = 0;
  std::string face;  // UTF-8
};

struct FontMetrics {
  long height = 0, ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  long aveCharWidth = 0, maxCharWidth = 0, weight = 0;
  unsigned char italic = 0, pitchAndFamily = 0, charSet = 0;
};

// One window's own pixels (a GDI bitmap of its client size). Colours are
// 0x00BBGGRR.
class Surface {
 public:
  Surface(int width, int height, std::uint32_t background);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Fill(const Box& box, std::uint32_t colour);
  void Text(int x, int y, std::string_view utf8, const FontRequest& font, std::uint32_t colour);

 private:
  friend class Canvas;
  int width_, height_;
  void* dc_ = nullptr;      // HDC
  void* bitmap_ = nullptr;  // HBITMAP
  void* previous_ = nullptr;
};

// The picture of one top-level window being composed for the screen.
class Canvas {
 public:
  explicit Canvas(void* dc) : dc_(dc) {}
  // Copies `surface` to (x, y), clipped to `clip` (canvas pixels).
  void Blit(const Surface& surface, long x, long y, const Box& clip);
  void Fill(const Box& box, std::uint32_t colour);

 private:
  void* dc_;
};

enum class Pointer { Move, LeftDown, LeftUp, RightDown, RightUp };

// What a native window reports, tagged with the owner's key.
class NativeEvents {
 public:
  virtual ~NativeEvents() = default;
  virtual void Compose(void* tag, Canvas& canvas) = 0;
  virtual void PointerInput(void* tag, Pointer what, long clientX, long clientY) = 0;
  virtual void Wheel(void* tag, long screenX, long screenY, int delta) = 0;
  virtual void Key(void* tag, bool down, bool system, unsigned virtualKey) = 0;
  virtual void CloseRequest(void* tag) = 0;
  virtual void Activated(void* tag) = 0;
};

struct WindowLook {
  bool captioned = false;  // a frame and a caption; otherwise a bare popup
  bool closeBox = false;
  bool topmost = false;
  bool toolWindow = false;
  bool noActivate = false;
};

// A top-level native window whose client area shows what Compose paints.
class NativeWindow {
 public:
  NativeWindow(NativeEvents* events, void* tag, const WindowLook& look);
  ~NativeWindow();
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  bool Valid() const { return hwnd_ != nullptr; }
  void* Handle() const { return hwnd_; }
  // The client area at (x, y) of the screen, `width` by `height`.
  void Place(long x, long y, long width, long height);
  void Show(bool visible);
  void SetTitle(const std::string& utf8);
  void SetOwner(NativeWindow* owner);
  // Raises the window and gives it the keyboard.
  void Present();
  void Redraw();

 private:
  friend struct WindowProcedure;
  NativeEvents* events_;
  void* tag_;
  WindowLook look_;
  void* hwnd_ = nullptr;
  void* owner_ = nullptr;
};

// Registers the window class and checks that this process can show
// windows (an interactive desktop; under Wine, a reachable X display).
bool ConnectToDesktop(std::string* why);

int SystemDotsPerInch();
struct Monitor {
  Box area, work;
  bool primary = false;
};
std::vector<Monitor> Monitors();

void Measure(const FontRequest& font, FontMetrics* metrics);
std::pair<long, long> TextExtent(const FontRequest& font, std::string_view utf8);
// The system's message font; its height in pixels at SystemDotsPerInch.
FontRequest MessageFont();

// The real message box, owned by `owner` (may be null); returns the
// button (IDOK, IDCANCEL, IDYES, IDNO values).
int ShowMessageBox(NativeWindow* owner, const std::string& text, const std::string& caption,
                   unsigned style);

struct FileRequest {
  bool save = false;
  NativeWindow* owner = nullptr;
  std::string title;
  std::vector<std::pair<std::string, std::string>> filters;
  std::string defaultExtension;
  std::string initialDir;
  std::string fileName;
  unsigned long flags = 0;  // the OFN_ options the caller asked for
};
bool RunFileDialog(const FileRequest& request, std::string* path);

// Dispatches every waiting native message of this thread; true when there
// was any.
bool DispatchPending();
// Blocks until a native message arrives or `milliseconds` pass.
void WaitForNative(unsigned milliseconds);
std::uint64_t NowMilliseconds();

}  // namespace platform::win32::display
