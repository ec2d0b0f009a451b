/*
 * Implements the Windows desktop backend by mirroring each of the window system's top-level
 * windows as a display::NativeWindow keyed by its handle in topLevels_, while child windows only
 * get an off-screen display::Surface in surfaces_. FillRect and DrawText paint into those
 * surfaces, and the native side calls Compose to stack a top-level's surface with its visible
 * children's surfaces. Native pointer, wheel, key and close events are turned back into injected
 * window-system input. Activations from the desktop are parked in desktopFocus_ and applied later
 * by WaitForInput, which also calls Sync to push titles, owners and the active window to the
 * desktop before it blocks. systemDialogDepth_ and presenting_ make input and activations ignored
 * while a system dialog runs or while this code is presenting a window itself.
 */
#include "platform/win32/display/win32_backend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window_internal.h"

namespace platform::win32 {
namespace {

// WaitForInput never blocks on the native side for longer than this, so that a message posted from
// another thread is noticed within about 50 ms.
constexpr std::uint64_t kMaxBlockMs = 50;  // posts from other threads are seen this soon
// A desktop activation is applied only once this much time has passed since the last Present.
// Example: presented at 1000 ms, activation seen at 1200 ms, so it waits; from 1300 ms it is
// applied.
constexpr std::uint64_t kFocusSettleMs = 300;

unsigned long StyleOf(WindowHandle window) {
  return (unsigned long)GetWindowLongPtrA(window, GWL_STYLE);
}

// Size of the calling thread's own message queue, read under the shared internal lock because
// other threads post into it. WaitForInput compares it before and after dispatching to tell
// whether anything new was queued.
std::size_t QueuedMessages() {
  std::lock_guard guard(internal::Lock());
  return internal::CurrentThread().queue.size();
}

// Converts a LOGFONTA into the display layer's font request field by field. The face name is read
// up to its first NUL or LF_FACESIZE characters, whichever comes first, so a name that fills the
// whole array without a terminator still gives a bounded string.
display::FontRequest SpecOf(const LOGFONTA& font) {
  display::FontRequest request;
  request.height = font.lfHeight;
  request.width = font.lfWidth;
  request.weight = font.lfWeight;
  request.italic = font.lfItalic != 0;
  request.underline = font.lfUnderline != 0;
  request.strikeOut = font.lfStrikeOut != 0;
  request.charSet = font.lfCharSet;
  request.pitchAndFamily = font.lfPitchAndFamily;
  request.face.assign(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
  return request;
}

// The top-level's native window for what a system dialog is owned by.
WindowHandle RootOf(WindowHandle window) {
  // A null window gives null, so NativeOf(nullptr) looks up a null key, finds nothing and returns
  // null.
  return window ? GetAncestor(window, GA_ROOT) : nullptr;
}

}  // namespace

// start_ is taken first, so Now() counts milliseconds from this backend's construction.
Win32Backend::Win32Backend() : start_(display::NowMilliseconds()) {
  systemDpi_ = display::SystemDotsPerInch();
  int dpi = ParseDpiOverride(GetEnvironmentVariable("ZN_UI_DPI"));
  // When ParseDpiOverride returns 0 (no usable ZN_UI_DPI), the system value is used, and
  // MessageFont then applies no scaling.
  dpi_ = dpi ? dpi : systemDpi_;
}

Win32Backend::~Win32Backend() = default;

std::uint64_t Win32Backend::Now() { return display::NowMilliseconds() - start_; }

// Any window, child or top-level, maps to the native window of its root, or to null when that root
// has no native window.
display::NativeWindow* Win32Backend::NativeOf(WindowHandle window) {
  auto it = topLevels_.find(RootOf(window));
  return it == topLevels_.end() ? nullptr : it->second.native.get();
}

bool Win32Backend::Accepting(WindowHandle window) const {
  return systemDialogDepth_ == 0 && IsWindow(window);
}

// --- windows -------------------------------------------------------------------

void Win32Backend::CreateNativeWindow(WindowHandle window) {
  unsigned long style = StyleOf(window);
  // Child windows get no native window; they are only drawn through their surface when their
  // top-level is composed.
  if (style & WS_CHILD) return;  // drawn into its top-level window
  unsigned long exStyle = (unsigned long)GetWindowLongPtrA(window, GWL_EXSTYLE);
  display::WindowLook look;
  look.captioned = (style & WS_CAPTION) == WS_CAPTION;
  look.closeBox = (style & WS_SYSMENU) != 0;
  look.topmost = (exStyle & WS_EX_TOPMOST) != 0;
  look.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
  look.noActivate = (exStyle & WS_EX_NOACTIVATE) != 0;
  // operator[] makes the map entry here; a second call for the same handle replaces the earlier
  // native window.
  TopLevel& top = topLevels_[window];
  top.native = std::make_unique<display::NativeWindow>(static_cast<display::NativeEvents*>(this), window, look);
  PlaceTopLevel(window, top);
}

void Win32Backend::DestroyNativeWindow(WindowHandle window) {
  // The surface goes for any window, including a child; the rest only applies to top-levels.
  surfaces_.erase(window);
  auto it = topLevels_.find(window);
  if (it == topLevels_.end()) return;
  // Windows it owned lose their owner first: the system would take them down.
  for (auto& [handle, other] : topLevels_)
    if (handle != window) {
      WindowHandle owner = GetWindow(handle, GW_OWNER);
      if (!owner || RootOf(owner) == window) other.native->SetOwner(nullptr);
    }
  // Clearing the cached handles keeps Sync and FollowDesktopFocus from acting on a window that no
  // longer has a native counterpart.
  if (presentedActive_ == window) presentedActive_ = nullptr;
  if (desktopFocus_ == window) desktopFocus_ = nullptr;
  // The native window is moved out and only destroyed after its map entry is erased, so anything
  // its destruction triggers finds no entry for this window.
  std::unique_ptr<display::NativeWindow> native = std::move(it->second.native);
  topLevels_.erase(it);
  native.reset();
}

void Win32Backend::PlaceTopLevel(WindowHandle window, TopLevel& top) {
  POINT origin{0, 0};
  // The native window is placed at the client area's screen origin with the client size, since it
  // covers exactly the client area.
  ClientToScreen(window, &origin);
  RECT client;
  GetClientRect(window, &client);
  top.native->Place(origin.x, origin.y, client.right, client.bottom);
}

// For a child window, a move only needs its top-level to be redrawn.
void Win32Backend::PlaceNativeWindow(WindowHandle window) {
  auto it = topLevels_.find(window);
  if (it != topLevels_.end())
    PlaceTopLevel(window, it->second);
  else
    Redraw(window);
}

void Win32Backend::ShowNativeWindow(WindowHandle window, bool visible) {
  auto it = topLevels_.find(window);
  if (it == topLevels_.end()) {
    // Showing or hiding a child only changes what its top-level composes.
    Redraw(window);
    return;
  }
  TopLevel& top = it->second;
  top.shown = visible;
  if (!visible) {
    top.native->Show(false);
    if (presentedActive_ == window) presentedActive_ = nullptr;
    return;
  }
  // Sync runs before showing so the native window already has its title and owner, and again
  // afterwards so that, if this window is the active one, it is presented now that shown is true.
  Sync();
  PlaceTopLevel(window, top);
  top.native->Show(true);
  // The active window is presented once it shows; showing any other window,
  // a popup above all, raises nothing else.
  if (presentedActive_ == window) presentedActive_ = nullptr;
  Sync();
}

// Must run with every native window's TopLevel already in topLevels_. It is called before each
// wait and around each show.
void Win32Backend::Sync() {
  for (auto& [handle, top] : topLevels_) {
    std::string title = GetWindowTextString(handle);
    // SetTitle is only called when the title changed since the last Sync, because Sync runs before
    // every wait.
    if (title != top.title) {
      top.title = title;
      top.native->SetTitle(title);
    }
    // Owned windows stay above their owner's native window.
    WindowHandle owner = GetWindow(handle, GW_OWNER);
    display::NativeWindow* ownerNative = owner ? NativeOf(owner) : nullptr;
    // When the owner's root is this window itself, no native owner is set, so a window is never
    // made its own owner.
    if (ownerNative == top.native.get()) ownerNative = nullptr;
    top.native->SetOwner(ownerNative);
  }
  WindowHandle active = GetActiveWindow();
  // Only a change of the active window is presented, and only once that window is shown. A hidden
  // active window is presented later, when ShowNativeWindow resets presentedActive_.
  if (active == presentedActive_) return;
  auto it = topLevels_.find(active);
  if (it == topLevels_.end() || !it->second.shown) return;
  presentedActive_ = active;
  presentedAt_ = Now();
  // presenting_ makes Activated ignore the activation that Present causes, so it is not queued as
  // a desktop focus change.
  presenting_ = true;
  it->second.native->Present();
  presenting_ = false;
}

// --- painting ------------------------------------------------------------------

display::Surface& Win32Backend::SurfaceOf(WindowHandle window) {
  RECT client;
  GetClientRect(window, &client);
  // A zero-sized client area still gets a 1×1 surface. A size change discards the old pixels; the
  // new surface starts filled with the button face colour.
  int width = std::max(1, int(client.right)), height = std::max(1, int(client.bottom));
  std::unique_ptr<display::Surface>& surface = surfaces_[window];
  if (!surface || surface->Width() != width || surface->Height() != height)
    surface = std::make_unique<display::Surface>(width, height, GetSysColor(COLOR_BTNFACE));
  return *surface;
}

void Win32Backend::FillRect(WindowHandle window, const RECT& rect, std::uint32_t color) {
  // Empty or inverted rectangles are dropped before they can create or resize the surface.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  SurfaceOf(window).Fill(display::Box{rect.left, rect.top, rect.right, rect.bottom}, color);
}

void Win32Backend::DrawText(WindowHandle window, int x, int y, std::string_view text,
                            const LOGFONTA& font, std::uint32_t color) {
  if (text.empty()) return;
  SurfaceOf(window).Text(x, y, text, SpecOf(font), color);
}

// Painting of a child also ends in a redraw of its top-level's native window, which composes
// everything again.
void Win32Backend::FlushPaint(WindowHandle window) { Redraw(window); }

void Win32Backend::Redraw(WindowHandle window) {
  if (display::NativeWindow* native = NativeOf(window)) native->Redraw();
}

// The window's own pixels, then its visible children bottom first, each
// clipped to its client area and its parent's.
void Win32Backend::ComposeWindow(display::Canvas& canvas, WindowHandle window, long x, long y,
                                 const display::Box& outer) {
  RECT client;
  GetClientRect(window, &client);
  // The clip is this window's client rectangle at (x, y) intersected with the parent's clip.
  // Example: outer {0,0,400,300}, child at 350,10 sized 100×50 gives {350,10,400,60}.
  display::Box clip{std::max(outer.left, x), std::max(outer.top, y),
                    std::min(outer.right, x + long(client.right)),
                    std::min(outer.bottom, y + long(client.bottom))};
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  auto surface = surfaces_.find(window);
  // A window that never painted shows the button face colour instead of its surface.
  if (surface != surfaces_.end())
    canvas.Blit(*surface->second, x, y, clip);
  else
    canvas.Fill(clip, GetSysColor(COLOR_BTNFACE));
  std::vector<WindowHandle> children;
  // GW_CHILD then GW_HWNDNEXT lists the children from the top of the z-order down. They are
  // collected first so they can be walked in reverse and the topmost is drawn last.
  for (WindowHandle c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    children.push_back(c);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  for (auto c = children.rbegin(); c != children.rend(); ++c) {
    if (!(StyleOf(*c) & WS_VISIBLE)) continue;
    POINT childOrigin{0, 0};
    ClientToScreen(*c, &childOrigin);
    // A child's offset inside the canvas is its screen origin minus its parent's, added to the
    // parent's canvas position.
    ComposeWindow(canvas, *c, x + (childOrigin.x - origin.x), y + (childOrigin.y - origin.y),
                  clip);
  }
}

void Win32Backend::Compose(void* tag, display::Canvas& canvas) {
  auto window = static_cast<WindowHandle>(tag);
  // The native side may still compose after the window system destroyed the window; then nothing
  // is drawn.
  if (!IsWindow(window)) return;
  RECT client;
  GetClientRect(window, &client);
  ComposeWindow(canvas, window, 0, 0, display::Box{0, 0, client.right, client.bottom});
}

// --- text and screen -----------------------------------------------------------

void Win32Backend::MeasureFont(const LOGFONTA& font, TEXTMETRICA* metrics) {
  display::FontMetrics m;
  display::Measure(SpecOf(font), &m);
  metrics->tmHeight = m.height;
  metrics->tmAscent = m.ascent;
  metrics->tmDescent = m.descent;
  metrics->tmInternalLeading = m.internalLeading;
  metrics->tmExternalLeading = m.externalLeading;
  metrics->tmAveCharWidth = m.aveCharWidth;
  metrics->tmMaxCharWidth = m.maxCharWidth;
  metrics->tmWeight = m.weight;
  metrics->tmItalic = m.italic;
  metrics->tmPitchAndFamily = m.pitchAndFamily;
  metrics->tmCharSet = m.charSet;
}

SIZE Win32Backend::MeasureText(const LOGFONTA& font, std::string_view text) {
  auto [width, height] = display::TextExtent(SpecOf(font), text);
  return SIZE{width, height};
}

void Win32Backend::MessageFont(LOGFONTA* font) {
  display::FontRequest request = display::MessageFont();
  *font = LOGFONTA{};
  // The system gives it at its own dots per inch; ZN_UI_DPI scales it.
  font->lfHeight = systemDpi_ > 0 ? request.height * dpi_ / systemDpi_ : request.height;
  font->lfWidth = request.width;
  font->lfWeight = request.weight;
  font->lfItalic = request.italic;
  font->lfUnderline = request.underline;
  font->lfStrikeOut = request.strikeOut;
  font->lfCharSet = request.charSet;
  font->lfPitchAndFamily = request.pitchAndFamily;
  // The face name is truncated to LF_FACESIZE-1 characters. The LOGFONTA was zeroed just above, so
  // the name stays NUL-terminated.
  std::size_t length = std::min<std::size_t>(request.face.size(), LF_FACESIZE - 1);
  std::memcpy(font->lfFaceName, request.face.data(), length);
}

std::vector<MonitorLayout> Win32Backend::Monitors() {
  std::vector<MonitorLayout> out;
  for (const display::Monitor& m : display::Monitors()) {
    MonitorLayout layout{RECT{m.area.left, m.area.top, m.area.right, m.area.bottom},
                         RECT{m.work.left, m.work.top, m.work.right, m.work.bottom}};
    // The primary monitor comes first, as the window system expects.
    if (m.primary)
      out.insert(out.begin(), layout);
    else
      out.push_back(layout);
  }
  // When the display layer reports no monitor, the base class's monitor list is returned instead
  // of an empty one.
  if (out.empty()) return UiBackend::Monitors();
  return out;
}

// --- system dialogs ------------------------------------------------------------

int Win32Backend::ShowMessageBox(WindowHandle owner, const char* text, const char* caption,
                                 unsigned style) {
  // The box shows what the window system asked for; its modality over our
  // windows is the window system's already.
  unsigned shown = style & (MB_TYPEMASK | 0xF0 | MB_TOPMOST);
  // The depth counts nested dialogs. While it is above zero, Accepting refuses native input and
  // FollowDesktopFocus waits.
  ++systemDialogDepth_;
  int result = display::ShowMessageBox(NativeOf(owner), text ? text : "", caption ? caption : "",
                                       shown);
  --systemDialogDepth_;
  presentedActive_ = nullptr;  // the keyboard goes back to our active window
  // A box closed without a button answer (result 0) reports IDNO for a Yes/No box and IDCANCEL for
  // any other type.
  if (result == 0) result = (style & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL;
  return result;
}

bool Win32Backend::RunFileDialog(const FileDialogRequest& request, std::string* path) {
  display::FileRequest native;
  native.save = request.save;
  native.owner = NativeOf(request.owner);
  native.title = request.title;
  native.filters = request.filters;
  native.defaultExtension = request.defaultExtension;
  native.initialDir = request.initialDir;
  native.fileName = request.fileName;
  native.flags = request.flags;
  ++systemDialogDepth_;
  bool accepted = display::RunFileDialog(native, path);
  --systemDialogDepth_;
  presentedActive_ = nullptr;
  return accepted;
}

// --- input ---------------------------------------------------------------------

void Win32Backend::PointerInput(void* tag, display::Pointer what, long clientX, long clientY) {
  auto window = static_cast<WindowHandle>(tag);
  if (!Accepting(window)) return;
  POINT p{clientX, clientY};
  ClientToScreen(window, &p);
  // Every pointer event first moves the mouse to the point, so a button press or release is
  // injected where it happened.
  InjectMouse(WM_MOUSEMOVE, p);
  switch (what) {
    case display::Pointer::Move:
      break;
    case display::Pointer::LeftDown:
      InjectMouse(WM_LBUTTONDOWN, p);
      break;
    case display::Pointer::LeftUp:
      InjectMouse(WM_LBUTTONUP, p);
      break;
    case display::Pointer::RightDown:
      InjectMouse(WM_RBUTTONDOWN, p);
      break;
    case display::Pointer::RightUp:
      InjectMouse(WM_RBUTTONUP, p);
      break;
  }
  inputArrived_ = true;
}

void Win32Backend::Wheel(void* tag, long screenX, long screenY, int delta) {
  auto window = static_cast<WindowHandle>(tag);
  // A zero wheel delta is dropped and not counted as input.
  if (!Accepting(window) || delta == 0) return;
  InjectWheel(POINT{screenX, screenY}, delta);
  inputArrived_ = true;
}

void Win32Backend::Key(void* tag, bool down, bool system, unsigned virtualKey) {
  auto window = static_cast<WindowHandle>(tag);
  // Only virtual-key codes 1 to 0xFE are injected; 0 and anything above are dropped.
  if (!Accepting(window) || virtualKey == 0 || virtualKey > 0xFE) return;
  unsigned message =
      down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  InjectKey(message, virtualKey);
  inputArrived_ = true;
}

void Win32Backend::CloseRequest(void* tag) {
  auto window = static_cast<WindowHandle>(tag);
  // The window system decides what closing means.
  if (Accepting(window) && IsWindowEnabled(window) && (StyleOf(window) & WS_SYSMENU)) {
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    inputArrived_ = true;
  }
}

// The desktop gave one of our windows the keyboard (a click on it, a window
// switcher). It is activated once our own presenting has settled, so that an
// activation still on its way from an earlier presenting cannot undo a
// newer one.
void Win32Backend::Activated(void* tag) {
  auto window = static_cast<WindowHandle>(tag);
  if (presenting_ || !Accepting(window)) return;
  auto it = topLevels_.find(window);
  // A window that is not shown, or not a top-level, is never queued for activation.
  if (it != topLevels_.end() && it->second.shown) desktopFocus_ = window;
}

void Win32Backend::FollowDesktopFocus() {
  WindowHandle focused = desktopFocus_;
  // The parked focus stays pending while a system dialog runs, and is retried on a later pass.
  if (!focused || systemDialogDepth_ > 0) return;
  if (Now() - presentedAt_ < kFocusSettleMs) return;
  desktopFocus_ = nullptr;
  // The request is consumed before these checks, so a destroyed, already active or disabled window
  // drops it for good.
  if (!IsWindow(focused) || GetActiveWindow() == focused || !IsWindowEnabled(focused)) return;
  SetActiveWindow(focused);
  // Recording the resulting active window keeps the next Sync from presenting it again.
  presentedActive_ = GetActiveWindow();
  inputArrived_ = true;
}

void Win32Backend::WaitForInput(WaitKind kind, std::uint64_t deadline) {
  Sync();
  // A message wait with no deadline and no window a person could use would never end, so the
  // program is ended instead.
  if (kind == WaitKind::Messages && deadline == kNoDeadline && WindowsAwaitingAPerson().empty())
    EndForLackOfAPerson(
        "win32: the program waits for input but shows no window a person could use");
  std::size_t queued = QueuedMessages();
  inputArrived_ = false;
  for (;;) {
    display::DispatchPending();
    FollowDesktopFocus();
    // A message wait returns as soon as native input was injected or this thread's queue changed
    // size. A timed wait only returns at its deadline.
    if (kind == WaitKind::Messages && (inputArrived_ || QueuedMessages() != queued)) return;
    std::uint64_t now = Now();
    if (now >= deadline) return;
    // Example: a deadline 120 ms away blocks for 50, 50 and then 20 ms, with native events
    // dispatched between blocks.
    display::WaitForNative(unsigned(std::min(deadline - now, kMaxBlockMs)));
  }
}

}  // namespace platform::win32
