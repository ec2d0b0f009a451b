/*
 * Drives the program's windows through GTK. Each top-level window gets a GTK window holding one
 * drawing area, while child windows get no native widget and are drawn into their root's area.
 * Painting goes into a cached Cairo image surface per window, and the draw signal composes the
 * root's surface with those of its visible children. GTK input signals become injected mouse,
 * wheel and key messages, and closing a frame posts a close command. Sync pushes titles, owner
 * stacking and the active window out to GTK, and WaitForInput runs GTK's main loop until messages,
 * input or a deadline arrive.
 */
#include "platform/gtk/gtk_backend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gtk/font_mapping.h"
#include "platform/gtk/key_mapping.h"
#include "platform/process.h"
#include "platform/window_internal.h"

namespace platform::gtk {
namespace {

constexpr std::uint64_t kMaxBlockMs = 50;  // posts from other threads are seen this soon
// How long after Sync presents a window a desktop focus change is held back: 300 ms, in the
// microseconds of g_get_monotonic_time.
constexpr std::int64_t kFocusSettleUs = 300 * 1000;

// Colours carry red in the low byte, then green, then blue, so 0x0000FF gives pure red (1.0, 0,
// 0).
void SetColour(cairo_t* cr, std::uint32_t colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

unsigned long StyleOf(WindowHandle window) {
  return (unsigned long)GetWindowLongPtrA(window, GWL_STYLE);
}

// The lock is taken because other threads can post into this thread's queue.
std::size_t QueuedMessages() {
  std::lock_guard guard(internal::Lock());
  return internal::CurrentThread().queue.size();
}

// A nonzero ZN_UI_DPI override wins. Otherwise gtk-xft-dpi is used, which counts 1024ths of a dot
// per inch (98304 gives 96), then the screen resolution, each clamped to 48..960, and 96 when
// neither is positive.
int DesktopDotsPerInch() {
  int dpi = ParseDpiOverride(GetEnvironmentVariable("ZN_UI_DPI"));
  if (dpi) return dpi;
  gint xftDpi = -1;
  g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &xftDpi, nullptr);
  if (xftDpi > 0) return std::clamp(int(std::lround(xftDpi / 1024.0)), 48, 960);
  double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
  if (resolution > 0) return std::clamp(int(std::lround(resolution)), 48, 960);
  return 96;
}

// Falls back to "Sans 10" when the setting is unset; the string from g_object_get is copied, then
// freed.
std::string InterfaceFontName() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  std::string out = name ? name : "Sans 10";
  g_free(name);
  return out;
}

}  // namespace

// start_ anchors Now's clock; the dots per inch and the interface font are read only here, once.
GtkBackend::GtkBackend() : start_(g_get_monotonic_time()) {
  dpi_ = DesktopDotsPerInch();
  fonts_ = std::make_unique<PangoFonts>(gdk_pango_context_get(), InterfaceFontName());
}

// Native windows and surfaces still held at teardown are destroyed here.
GtkBackend::~GtkBackend() {
  for (auto& [handle, top] : topLevels_) gtk_widget_destroy(top->window);
  for (auto& [handle, surface] : surfaces_) cairo_surface_destroy(surface.pixels);
}

// g_get_monotonic_time counts microseconds, so this yields milliseconds since construction.
std::uint64_t GtkBackend::Now() { return std::uint64_t((g_get_monotonic_time() - start_) / 1000); }

// Any window, child or not, maps to the GTK window of its root ancestor; the result is null for a
// null handle or for a root that has no native window.
GtkWindow* GtkBackend::NativeOf(WindowHandle window) {
  if (!window) return nullptr;
  auto it = topLevels_.find(GetAncestor(window, GA_ROOT));
  return it == topLevels_.end() ? nullptr : GTK_WINDOW(it->second->window);
}

// --- windows -----------------------------------------------------------------

void GtkBackend::CreateNativeWindow(WindowHandle window) {
  unsigned long style = StyleOf(window);
  // A child window only ever gets a surface, which Compose draws into its root's area.
  if (style & WS_CHILD) return;  // drawn into its top-level window
  unsigned long exStyle = (unsigned long)GetWindowLongPtrA(window, GWL_EXSTYLE);
  // Only a full caption (both bits of WS_CAPTION) makes a decorated top-level; anything else
  // becomes an undecorated popup.
  bool captioned = (style & WS_CAPTION) == WS_CAPTION;
  auto top = std::make_unique<TopLevel>();
  top->backend = this;
  top->handle = window;
  top->window = gtk_window_new(captioned ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP);
  GtkWindow* gw = GTK_WINDOW(top->window);
  // Positions name the client area's corner, whatever frame the desktop adds.
  gtk_window_set_gravity(gw, GDK_GRAVITY_STATIC);
  // The program sets the size through PlaceTopLevel, so the desktop may not resize the window.
  gtk_window_set_resizable(gw, FALSE);
  gtk_window_set_deletable(gw, (style & WS_SYSMENU) != 0);
  char className[64] = {};
  GetClassNameA(window, className, sizeof className);
  // Captioned windows that have an owner are hinted as dialogs, and uncaptioned tooltip-class
  // windows as tooltips.
  if (captioned)
    gtk_window_set_type_hint(gw, GetWindow(window, GW_OWNER) ? GDK_WINDOW_TYPE_HINT_DIALOG
                                                             : GDK_WINDOW_TYPE_HINT_NORMAL);
  else if (std::string(className) == kToolTipClass)
    gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_TOOLTIP);
  if (exStyle & WS_EX_TOPMOST) gtk_window_set_keep_above(gw, TRUE);
  if (exStyle & WS_EX_TOOLWINDOW) gtk_window_set_skip_taskbar_hint(gw, TRUE);
  if (exStyle & WS_EX_NOACTIVATE) gtk_window_set_accept_focus(gw, FALSE);
  top->area = gtk_drawing_area_new();
  gtk_widget_add_events(top->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                       GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK);
  gtk_widget_add_events(top->window,
                        GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
  // The TopLevel sits behind a unique_ptr in topLevels_, so this pointer given to every signal
  // does not move when the map changes.
  TopLevel* data = top.get();
  g_signal_connect(top->area, "draw", G_CALLBACK(OnDraw), data);
  g_signal_connect(top->area, "button-press-event", G_CALLBACK(OnButton), data);
  g_signal_connect(top->area, "button-release-event", G_CALLBACK(OnButton), data);
  g_signal_connect(top->area, "motion-notify-event", G_CALLBACK(OnMotion), data);
  g_signal_connect(top->area, "scroll-event", G_CALLBACK(OnScroll), data);
  g_signal_connect(top->window, "key-press-event", G_CALLBACK(OnKey), data);
  g_signal_connect(top->window, "key-release-event", G_CALLBACK(OnKey), data);
  g_signal_connect(top->window, "delete-event", G_CALLBACK(OnDelete), data);
  g_signal_connect(top->window, "focus-in-event", G_CALLBACK(OnFocusIn), data);
  g_signal_connect(top->window, "focus-out-event", G_CALLBACK(OnFocusOut), data);
  gtk_container_add(GTK_CONTAINER(top->window), top->area);
  gtk_widget_show(top->area);
  topLevels_[window] = std::move(top);
  // Placed at once, so the GTK window carries the program's client position and size even before
  // it is shown.
  PlaceTopLevel(*topLevels_[window]);
}

void GtkBackend::DestroyNativeWindow(WindowHandle window) {
  // The surface is dropped for children and top-levels alike; only top-levels go further.
  if (auto s = surfaces_.find(window); s != surfaces_.end()) {
    cairo_surface_destroy(s->second.pixels);
    surfaces_.erase(s);
  }
  auto it = topLevels_.find(window);
  if (it == topLevels_.end()) return;
  GtkWidget* native = it->second->window;
  // Windows kept above this one are detached from it first, so that no GTK window stays transient
  // for a destroyed one.
  for (auto& [handle, other] : topLevels_)
    if (other->transientFor == GTK_WINDOW(native)) {
      gtk_window_set_transient_for(GTK_WINDOW(other->window), nullptr);
      other->transientFor = nullptr;
    }
  // Stale handles are cleared so that Sync and FollowDesktopFocus never act on them.
  if (presentedActive_ == window) presentedActive_ = nullptr;
  if (desktopFocus_ == window) desktopFocus_ = nullptr;
  topLevels_.erase(it);
  gtk_widget_destroy(native);
}

void GtkBackend::PlaceTopLevel(TopLevel& top) {
  // The GTK window goes to the client area's screen corner, which static gravity makes the client
  // corner; an empty client area still gets a 1x1 size.
  POINT origin{0, 0};
  ClientToScreen(top.handle, &origin);
  RECT client;
  GetClientRect(top.handle, &client);
  int width = std::max(1, int(client.right)), height = std::max(1, int(client.bottom));
  gtk_widget_set_size_request(top.area, width, height);
  gtk_window_resize(GTK_WINDOW(top.window), width, height);
  gtk_window_move(GTK_WINDOW(top.window), int(origin.x), int(origin.y));
  gtk_widget_queue_draw(top.area);
}

// Top-levels are moved and resized; a child only needs its root redrawn, since it is composed
// there.
void GtkBackend::PlaceNativeWindow(WindowHandle window) {
  auto it = topLevels_.find(window);
  if (it != topLevels_.end())
    PlaceTopLevel(*it->second);
  else
    Redraw(window);
}

void GtkBackend::ShowNativeWindow(WindowHandle window, bool visible) {
  auto it = topLevels_.find(window);
  if (it == topLevels_.end()) {
    Redraw(window);
    return;
  }
  TopLevel& top = *it->second;
  // `shown` gates both Sync's presenting and OnFocusIn's tracking.
  top.shown = visible;
  if (!visible) {
    gtk_widget_hide(top.window);
    // Clearing this lets the window be presented again when it is next shown while active.
    if (presentedActive_ == window) presentedActive_ = nullptr;
    return;
  }
  // Sync runs before mapping so that the title and the transient owner are already set when GTK
  // shows the window.
  Sync();
  PlaceTopLevel(top);
  gtk_widget_show(top.window);
  // The active window is presented (raised and focused) once it shows;
  // showing any other window, a popup above all, raises nothing else.
  if (presentedActive_ == window) presentedActive_ = nullptr;
  // Because the presentation was forgotten just above, this Sync presents the window if it is the
  // active one; otherwise nothing new is presented.
  Sync();
}

void GtkBackend::Sync() {
  for (auto& [handle, top] : topLevels_) {
    // A title is pushed only when it changed; g_utf8_make_valid replaces bad bytes because GTK
    // takes UTF-8 titles.
    std::string title = GetWindowTextString(handle);
    if (title != top->title) {
      top->title = title;
      gchar* valid = g_utf8_make_valid(title.c_str(), gssize(title.size()));
      gtk_window_set_title(GTK_WINDOW(top->window), valid);
      g_free(valid);
    }
    // Owned windows stay above their owner's native window.
    WindowHandle owner = GetWindow(handle, GW_OWNER);
    GtkWindow* ownerNative = owner ? NativeOf(owner) : nullptr;
    // An owner inside the same root would make the window transient for itself, so that case is
    // treated as having no owner.
    if (ownerNative == GTK_WINDOW(top->window)) ownerNative = nullptr;
    if (ownerNative != top->transientFor) {
      top->transientFor = ownerNative;
      gtk_window_set_transient_for(GTK_WINDOW(top->window), ownerNative);
    }
  }
  // The active window is presented once per change; presentedAt_ starts the settle period that
  // FollowDesktopFocus waits out.
  WindowHandle active = GetActiveWindow();
  if (active == presentedActive_) return;
  auto it = topLevels_.find(active);
  // An active window with no native widget, or one not shown yet, is left alone;
  // ShowNativeWindow's Sync presents it later.
  if (it == topLevels_.end() || !it->second->shown) return;
  presentedActive_ = active;
  presentedAt_ = g_get_monotonic_time();
  gtk_window_present(GTK_WINDOW(it->second->window));
}

// --- painting ------------------------------------------------------------------

cairo_t* GtkBackend::PaintOn(WindowHandle window) {
  RECT client;
  GetClientRect(window, &client);
  // Surfaces are at least 1x1. A surface is recreated and filled with the button-face colour
  // whenever the client size changes, which discards earlier drawing.
  int width = std::max(1, int(client.right)), height = std::max(1, int(client.bottom));
  Surface& surface = surfaces_[window];
  if (!surface.pixels || surface.width != width || surface.height != height) {
    if (surface.pixels) cairo_surface_destroy(surface.pixels);
    surface.pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    surface.width = width;
    surface.height = height;
    cairo_t* cr = cairo_create(surface.pixels);
    SetColour(cr, GetSysColor(COLOR_BTNFACE));
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // Each call gives a fresh Cairo context on the cached surface, which the caller must destroy.
  return cairo_create(surface.pixels);
}

void GtkBackend::FillRect(WindowHandle window, const RECT& rect, std::uint32_t color) {
  // An empty or inverted rectangle draws nothing and creates no surface.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  cairo_t* cr = PaintOn(window);
  SetColour(cr, color);
  cairo_rectangle(cr, double(rect.left), double(rect.top), double(rect.right - rect.left),
                  double(rect.bottom - rect.top));
  cairo_fill(cr);
  cairo_destroy(cr);
}

void GtkBackend::DrawText(WindowHandle window, int x, int y, std::string_view text,
                          const LOGFONTA& font, std::uint32_t color) {
  if (text.empty()) return;
  cairo_t* cr = PaintOn(window);
  // The layout is drawn with its top-left corner at (x, y) in client coordinates.
  PangoLayout* layout = fonts_->Layout(font, dpi_, text);
  SetColour(cr, color);
  cairo_move_to(cr, double(x), double(y));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
}

// Painting reaches the screen only through the root's draw signal, so flushing means queuing a
// redraw.
void GtkBackend::FlushPaint(WindowHandle window) { Redraw(window); }

void GtkBackend::Redraw(WindowHandle window) {
  // A change to any window redraws its whole root, since Compose repaints the entire tree.
  auto it = topLevels_.find(GetAncestor(window, GA_ROOT));
  if (it != topLevels_.end()) gtk_widget_queue_draw(it->second->area);
}

// The window's own pixels, then its visible children bottom first, each
// clipped to its client area.
void GtkBackend::Compose(cairo_t* cr, WindowHandle window, double x, double y) {
  RECT client;
  GetClientRect(window, &client);
  // Saving and restoring around the clip makes each child's clip intersect its parent's.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, double(client.right), double(client.bottom));
  cairo_clip(cr);
  auto surface = surfaces_.find(window);
  // A window that never painted shows the button-face colour.
  if (surface != surfaces_.end()) {
    cairo_set_source_surface(cr, surface->second.pixels, x, y);
  } else {
    SetColour(cr, GetSysColor(COLOR_BTNFACE));
  }
  cairo_paint(cr);
  std::vector<WindowHandle> children;
  for (WindowHandle c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    children.push_back(c);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // Children run in reverse of GetWindow order, so the first child in that order ends on top. A
  // hidden child skips its whole subtree. Example: a child at screen (110,70) under a parent at
  // (100,50) is drawn at x+10, y+20.
  for (auto c = children.rbegin(); c != children.rend(); ++c) {
    if (!(StyleOf(*c) & WS_VISIBLE)) continue;
    POINT childOrigin{0, 0};
    ClientToScreen(*c, &childOrigin);
    Compose(cr, *c, x + double(childOrigin.x - origin.x), y + double(childOrigin.y - origin.y));
  }
  cairo_restore(cr);
}

gboolean GtkBackend::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  // The handle may be gone before its native window is; TRUE stops further draw handlers.
  if (IsWindow(top->handle)) top->backend->Compose(cr, top->handle, 0, 0);
  return TRUE;
}

// --- text and screen ---------------------------------------------------------

void GtkBackend::MeasureFont(const LOGFONTA& font, TEXTMETRICA* metrics) {
  fonts_->Measure(font, dpi_, metrics);
}

SIZE GtkBackend::MeasureText(const LOGFONTA& font, std::string_view text) {
  return fonts_->Extent(font, dpi_, text);
}

void GtkBackend::MessageFont(LOGFONTA* font) { fonts_->MessageFont(dpi_, font); }

std::vector<MonitorLayout> GtkBackend::Monitors() {
  GdkDisplay* display = gdk_display_get_default();
  std::vector<MonitorLayout> out;
  int count = display ? gdk_display_get_n_monitors(display) : 0;
  GdkMonitor* primary = display ? gdk_display_get_primary_monitor(display) : nullptr;
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(monitor, &g);
    gdk_monitor_get_workarea(monitor, &w);
    // GDK's x, y, width and height become edges: a monitor at x 0 that is 1920 wide spans left 0
    // to right 1920.
    MonitorLayout layout{RECT{g.x, g.y, g.x + g.width, g.y + g.height},
                         RECT{w.x, w.y, w.x + w.width, w.y + w.height}};
    // The primary monitor comes first, as the window system expects.
    if (monitor == primary)
      out.insert(out.begin(), layout);
    else
      out.push_back(layout);
  }
  // With no display, or no monitors, the base class's layout is used.
  if (out.empty()) return UiBackend::Monitors();
  return out;
}

// --- input ---------------------------------------------------------------------

POINT GtkBackend::ScreenPoint(const TopLevel& top, double x, double y) {
  // GTK gives fractional positions in the area, which matches the client area. Flooring turns -0.3
  // into -1 rather than 0, and the point is then moved to screen coordinates.
  POINT p{long(std::floor(x)), long(std::floor(y))};
  ClientToScreen(top.handle, &p);
  return p;
}

gboolean GtkBackend::OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  GtkBackend* self = top->backend;
  // Input is swallowed while a system dialog runs, or once the window is gone.
  if (self->systemDialogDepth_ > 0 || !IsWindow(top->handle)) return TRUE;
  // A double click also arrives as two single presses; the extra event adds nothing.
  if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
  bool down = event->type == GDK_BUTTON_PRESS;
  unsigned message = 0;
  // Only the left (1) and right (3) buttons map; any other button is dropped.
  if (event->button == 1) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  if (event->button == 3) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
  if (!message) return TRUE;
  POINT p = self->ScreenPoint(*top, event->x, event->y);
  // A move to the press point goes first, so the window sees the pointer where the button acts.
  InjectMouse(WM_MOUSEMOVE, p);
  InjectMouse(message, p);
  self->NoteInput();
  return TRUE;
}

gboolean GtkBackend::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  GtkBackend* self = top->backend;
  if (self->systemDialogDepth_ > 0 || !IsWindow(top->handle)) return TRUE;
  InjectMouse(WM_MOUSEMOVE, self->ScreenPoint(*top, event->x, event->y));
  self->NoteInput();
  return TRUE;
}

gboolean GtkBackend::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  GtkBackend* self = top->backend;
  if (self->systemDialogDepth_ > 0 || !IsWindow(top->handle)) return TRUE;
  int delta = 0;
  if (event->direction == GDK_SCROLL_UP) delta = WHEEL_DELTA;
  if (event->direction == GDK_SCROLL_DOWN) delta = -WHEEL_DELTA;
  // Smooth scrolling scales delta_y by WHEEL_DELTA with the sign flipped, so a delta_y of 0.5
  // gives minus half a notch; a result that rounds to zero is dropped.
  if (event->direction == GDK_SCROLL_SMOOTH)
    delta = int(std::lround(-event->delta_y * WHEEL_DELTA));
  if (delta == 0) return TRUE;
  InjectWheel(self->ScreenPoint(*top, event->x, event->y), delta);
  self->NoteInput();
  return TRUE;
}

gboolean GtkBackend::OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  GtkBackend* self = top->backend;
  if (self->systemDialogDepth_ > 0 || !IsWindow(top->handle)) return TRUE;
  unsigned key = VirtualKeyFromKeyval(event->keyval);
  // Keys with no virtual-key mapping are swallowed.
  if (!key) return TRUE;
  // With Alt held (and for Alt itself) keys are system keys: menus, Alt+F4
  // and mnemonics depend on it.
  bool system = (event->state & GDK_MOD1_MASK) != 0 || key == VK_MENU;
  bool down = event->type == GDK_KEY_PRESS;
  unsigned message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  InjectKey(message, key);
  self->NoteInput();
  return TRUE;
}

gboolean GtkBackend::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  GtkBackend* self = top->backend;
  // The window system decides what closing means; GTK never destroys it.
  if (self->systemDialogDepth_ == 0 && IsWindow(top->handle) && IsWindowEnabled(top->handle) &&
      (StyleOf(top->handle) & WS_SYSMENU)) {
    PostMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    self->NoteInput();
  }
  return TRUE;
}

// The desktop gave one of our windows the keyboard (a click on its frame, a
// window switcher). It is remembered here and activated once our own
// presenting has settled, so that a focus event still on its way from an
// earlier presenting cannot undo a newer activation.
gboolean GtkBackend::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  GtkBackend* self = top->backend;
  if (self->systemDialogDepth_ == 0 && IsWindow(top->handle) && top->shown)
    self->desktopFocus_ = top->handle;
  // FALSE lets GTK's own focus handling go on.
  return FALSE;
}

gboolean GtkBackend::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* top = static_cast<TopLevel*>(data);
  // Losing focus before the settle time has passed cancels the pending activation.
  if (top->backend->desktopFocus_ == top->handle) top->backend->desktopFocus_ = nullptr;
  return FALSE;
}

void GtkBackend::FollowDesktopFocus() {
  WindowHandle focused = desktopFocus_;
  if (!focused || systemDialogDepth_ > 0) return;
  // Waits until kFocusSettleUs have passed since Sync last presented a window; a later focus-in in
  // the meantime replaces the pending window.
  if (g_get_monotonic_time() - presentedAt_ < kFocusSettleUs) return;
  desktopFocus_ = nullptr;
  // The pending focus is used up even when nothing is done: a destroyed, already active or
  // disabled window is left alone.
  if (!IsWindow(focused) || GetActiveWindow() == focused || !IsWindowEnabled(focused)) return;
  SetActiveWindow(focused);
  // Recording the result keeps the next Sync from presenting the window again.
  presentedActive_ = GetActiveWindow();
  NoteInput();
}

void GtkBackend::WaitForInput(WaitKind kind, std::uint64_t deadline) {
  // Sync runs first so that the screen is up to date before blocking.
  Sync();
  // A wait for messages with no deadline and no window a person could use is handed to
  // EndForLackOfAPerson instead.
  if (kind == WaitKind::Messages && deadline == kNoDeadline && WindowsAwaitingAPerson().empty())
    EndForLackOfAPerson("gtk: the program waits for input but shows no window a person could use");
  // The queue size is the baseline: a Messages wait returns as soon as the size changes or input
  // arrives.
  std::size_t queued = QueuedMessages();
  inputArrived_ = false;
  for (;;) {
    // Pending GTK events are drained without blocking before each check.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    FollowDesktopFocus();
    if (kind == WaitKind::Messages && (inputArrived_ || QueuedMessages() != queued)) return;
    std::uint64_t now = Now();
    if (now >= deadline) return;
    bool fired = false;
    // Each block lasts at most kMaxBlockMs, or until the deadline if that is sooner; a deadline
    // 200 ms away is waited out in slices of 50.
    guint timeout = g_timeout_add(
        guint(std::min(deadline - now, kMaxBlockMs)),
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &fired);
    g_main_context_iteration(nullptr, TRUE);
    // A timeout that has not fired is removed, so it cannot later write into this iteration's
    // `fired` after that flag has gone out of scope.
    if (!fired) g_source_remove(timeout);
  }
}

}  // namespace platform::gtk
