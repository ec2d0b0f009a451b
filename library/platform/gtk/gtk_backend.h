// The desktop backend: the window system's windows shown as GTK 3 windows.
//
// Every top-level window of the window system is one GtkWindow holding one
// drawing area of exactly its client size, placed where the window system
// says. Child windows (buttons, the size grip, static text) get no GTK
// widget: each window has its own cairo surface that its WM_PAINT draws
// into, and the drawing area shows the top-level's surface with its visible
// children's surfaces on top. So the window system stays the master of every
// position and size, and GTK's pointer, key, focus and close events become
// input of our own queue, where hooks, pre-translation and the dialog
// manager see them as on any other backend.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "platform/gtk/pango_fonts.h"
#include "platform/ui_backend.h"

namespace platform::gtk {

class GtkBackend final : public UiBackend {
 public:
  // After a successful gtk_init_check.
  GtkBackend();
  ~GtkBackend() override;

  const char* Name() const override { return "gtk"; }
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

  // A top-level window's GTK window (system dialogs are transient for it).
  GtkWindow* NativeOf(WindowHandle window);

 private:
  struct Surface {
    cairo_surface_t* pixels = nullptr;
    int width = 0, height = 0;
  };
  struct TopLevel {
    GtkBackend* backend = nullptr;
    WindowHandle handle = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    std::string title;
    GtkWindow* transientFor = nullptr;
    bool shown = false;
  };

  // A window's own surface at its current client size (made anew, filled
  // with the button face colour, when the size changed).
  cairo_t* PaintOn(WindowHandle window);
  void Compose(cairo_t* cr, WindowHandle window, double x, double y);
  void Redraw(WindowHandle window);
  // Brings titles, owners and the active window over to GTK.
  void Sync();
  void PlaceTopLevel(TopLevel& top);
  // Input from GTK, as screen points of the window system.
  POINT ScreenPoint(const TopLevel& top, double x, double y);
  void NoteInput() { inputArrived_ = true; }

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data);
  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data);
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data);
  // Activates the window the desktop focused, once our presenting settled.
  void FollowDesktopFocus();

  int dpi_ = 96;
  std::unique_ptr<PangoFonts> fonts_;
  std::map<WindowHandle, std::unique_ptr<TopLevel>> topLevels_;
  std::map<WindowHandle, Surface> surfaces_;
  WindowHandle presentedActive_ = nullptr;
  WindowHandle desktopFocus_ = nullptr;
  bool inputArrived_ = false;
  // While a system dialog runs its own loop, input for our windows waits.
  int systemDialogDepth_ = 0;
  std::int64_t start_ = 0;
  std::int64_t presentedAt_ = 0;
};

}  // namespace platform::gtk
