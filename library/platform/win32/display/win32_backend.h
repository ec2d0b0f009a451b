// The desktop backend on Windows: the window system's windows shown as
// real Win32 windows, painted with GDI.
//
// As with GTK on Linux, the window system stays the master of every window,
// message and position: each of its top-level windows is one native window
// of exactly its client size, placed where the window system says; child
// windows (buttons, the size grip, static text) get no native control but a
// GDI bitmap of their own that their WM_PAINT draws into, and the native
// window's WM_PAINT composes the top-level's bitmap with its visible
// children's on top. Native pointer, key, close and activation messages
// become input of our own queue, where hooks, pre-translation and the dialog
// manager see them as on any backend. The message box and the file dialog
// are the system's own.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui_backend.h"
#include "platform/win32/display/native_display.h"

namespace platform::win32 {

class Win32Backend final : public UiBackend, private display::NativeEvents {
 public:
  Win32Backend();
  ~Win32Backend() override;

  const char* Name() const override { return "win32"; }
  void CreateNativeWindow(WindowHandle window) override;
  void DestroyNativeWindow(WindowHandle window) override;
  void PlaceNativeWindow(WindowHandle window) override;
  void ShowNativeWindow(WindowHandle window, bool visible) override;
  void FillRect(WindowHandle window, const RECT& rect, std::uint32_t color) override;
  void DrawText(WindowHandle window, int x, int y, std::string_view text, const LOGFONTA& font,
                std::uint32_t color) override;
  void FlushPaint(WindowHandle window) override;
  void MeasureFont(const LOGFONTA& font, TEXTMETRICA* metrics) override;
  SIZE MeasureText(const LOGFONTA& font, std::string_view text) override;
  void MessageFont(LOGFONTA* font) override;
  int DotsPerInch() override { return dpi_; }
  std::vector<MonitorLayout> Monitors() override;
  int ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                     unsigned style) override;
  bool RunFileDialog(const FileDialogRequest& request, std::string* path) override;
  void WaitForInput(WaitKind kind, std::uint64_t deadline) override;
  std::uint64_t Now() override;

 private:
  struct TopLevel {
    std::unique_ptr<display::NativeWindow> native;
    std::string title;
    bool shown = false;
  };

  // NativeEvents: the tag is the window system's handle of the top-level.
  void Compose(void* tag, display::Canvas& canvas) override;
  void PointerInput(void* tag, display::Pointer what, long clientX, long clientY) override;
  void Wheel(void* tag, long screenX, long screenY, int delta) override;
  void Key(void* tag, bool down, bool system, unsigned virtualKey) override;
  void CloseRequest(void* tag) override;
  void Activated(void* tag) override;

  // Whether input from the native side is taken now.
  bool Accepting(WindowHandle window) const;
  display::NativeWindow* NativeOf(WindowHandle window);
  // A window's own bitmap at its current client size (made anew, filled
  // with the button face colour, when the size changed).
  display::Surface& SurfaceOf(WindowHandle window);
  void ComposeWindow(display::Canvas& canvas, WindowHandle window, long x, long y,
                     const display::Box& clip);
  void Redraw(WindowHandle window);
  void PlaceTopLevel(WindowHandle window, TopLevel& top);
  // Brings titles, owners and the active window over to the desktop.
  void Sync();
  void FollowDesktopFocus();

  int dpi_ = 96;
  int systemDpi_ = 96;
  std::map<WindowHandle, TopLevel> topLevels_;
  std::map<WindowHandle, std::unique_ptr<display::Surface>> surfaces_;
  WindowHandle presentedActive_ = nullptr;
  WindowHandle desktopFocus_ = nullptr;
  std::uint64_t presentedAt_ = 0;
  bool inputArrived_ = false;
  // While a system dialog runs its own loop, input for our windows waits;
  // while we present a window, the activation it causes is our own.
  int systemDialogDepth_ = 0;
  bool presenting_ = false;
  std::uint64_t start_ = 0;
};

}  // namespace platform::win32
