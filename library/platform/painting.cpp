// Painting and fonts, system metrics and colours, monitors.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/window_internal.h"

namespace platform {

struct GdiObject {
  enum class Kind { Font, Brush } kind;
  LOGFONTA font;
  COLORREF color = 0;
  bool stock = false;
};

struct DeviceContext {
  WindowHandle window = nullptr;
  HFONT font = nullptr;
  COLORREF textColor = 0;
  COLORREF backColor = 0xFFFFFF;
  int backMode = OPAQUE;
  std::vector<RECT> excluded;
};

namespace internal {
namespace {

std::set<GdiObject*>& Objects() {
  static auto* objects = new std::set<GdiObject*>;
  return *objects;
}

bool Valid(HGDIOBJ object) {
  std::lock_guard guard(Lock());
  return object && Objects().count(object) > 0;
}

HGDIOBJ MakeObject(GdiObject::Kind kind, bool stock) {
  auto* object = new GdiObject{kind, LOGFONTA{}, 0, stock};
  std::lock_guard guard(Lock());
  Objects().insert(object);
  return object;
}

void SystemFont(LOGFONTA* font) {
  *font = LOGFONTA{};
  font->lfHeight = 16;
  font->lfWeight = FW_BOLD;
  font->lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(font->lfFaceName, "System");
}

long Scale(long value) { return long(std::lround(double(value) * Backend().DotsPerInch() / 96.0)); }

bool ValidDc(HDC dc) { return dc != nullptr; }

}  // namespace

void DefaultGuiFont(LOGFONTA* font) { Backend().MessageFont(font); }

LOGFONTA FontDescription(HFONT font) {
  if (Valid(font) && font->kind == GdiObject::Kind::Font) return font->font;
  LOGFONTA system;
  SystemFont(&system);
  return system;
}

SIZE BaseUnitsOf(const LOGFONTA& font) {
  SIZE extent = Backend().MeasureText(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  TEXTMETRICA metrics;
  Backend().MeasureFont(font, &metrics);
  return SIZE{std::max<long>(1, (extent.cx / 26 + 1) / 2), std::max<long>(1, metrics.tmHeight)};
}

// Deterministic metrics: a font of pixel height h (|lfHeight|, 16 scaled to
// the DPI when 0) is h high with ascent 4h/5; every character is
// (h + 1) / 2 wide (lfWidth when given); the maximum character width equals
// the average for fixed-pitch fonts and is twice it otherwise.
void FixedMeasureFont(const LOGFONTA& font, int dpi, TEXTMETRICA* metrics) {
  long h = font.lfHeight != 0 ? std::labs(font.lfHeight) : std::lround(16.0 * dpi / 96.0);
  h = std::max<long>(1, h);
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = h;
  metrics->tmAscent = h * 4 / 5;
  metrics->tmDescent = h - metrics->tmAscent;
  metrics->tmAveCharWidth = font.lfWidth > 0 ? font.lfWidth : std::max<long>(1, (h + 1) / 2);
  bool fixedPitch = (font.lfPitchAndFamily & 3) == FIXED_PITCH;
  metrics->tmMaxCharWidth = fixedPitch ? metrics->tmAveCharWidth : 2 * metrics->tmAveCharWidth;
  metrics->tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  metrics->tmItalic = font.lfItalic;
  metrics->tmPitchAndFamily = font.lfPitchAndFamily;
  metrics->tmCharSet = font.lfCharSet;
}

SIZE FixedMeasureText(const LOGFONTA& font, int dpi, std::string_view text) {
  TEXTMETRICA metrics;
  FixedMeasureFont(font, dpi, &metrics);
  long characters = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++characters;  // one per UTF-8 sequence
  return SIZE{characters * metrics.tmAveCharWidth, metrics.tmHeight};
}

void FixedMessageFont(int dpi, LOGFONTA* font) {
  *font = LOGFONTA{};
  font->lfHeight = -std::lround(12.0 * dpi / 96.0);
  font->lfWeight = FW_NORMAL;
  font->lfCharSet = DEFAULT_CHARSET;
  font->lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(font->lfFaceName, "Segoe UI");
}

}  // namespace internal

using namespace internal;

unsigned char GetAnsiCharSet() { return ANSI_CHARSET; }

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  HGDIOBJ object = MakeObject(GdiObject::Kind::Font, false);
  object->font = *font;
  object->font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return object;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  HGDIOBJ object = MakeObject(GdiObject::Kind::Brush, false);
  object->color = color;
  return object;
}

bool DeleteObject(HGDIOBJ object) {
  if (!Valid(object)) return false;
  if (object->stock) return true;
  {
    std::lock_guard guard(Lock());
    Objects().erase(object);
  }
  delete object;
  return true;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  if (!Valid(object) || object->kind != GdiObject::Kind::Font) return 0;
  if (!buffer) return int(sizeof(LOGFONTA));
  if (size < int(sizeof(LOGFONTA))) return 0;
  std::memcpy(buffer, &object->font, sizeof(LOGFONTA));
  return int(sizeof(LOGFONTA));
}

HGDIOBJ GetStockObject(int which) {
  static HGDIOBJ guiFont = nullptr;
  static HGDIOBJ systemFont = nullptr;
  if (which == DEFAULT_GUI_FONT) {
    if (!guiFont) {
      guiFont = MakeObject(GdiObject::Kind::Font, true);
      DefaultGuiFont(&guiFont->font);
    }
    return guiFont;
  }
  if (which == SYSTEM_FONT) {
    if (!systemFont) {
      systemFont = MakeObject(GdiObject::Kind::Font, true);
      SystemFont(&systemFont->font);
    }
    return systemFont;
  }
  return nullptr;
}

HBRUSH GetSysColorBrush(int index) {
  static std::map<int, HGDIOBJ> brushes;
  auto it = brushes.find(index);
  if (it != brushes.end()) return it->second;
  HGDIOBJ brush = MakeObject(GdiObject::Kind::Brush, true);
  brush->color = GetSysColor(index);
  brushes[index] = brush;
  return brush;
}

HDC GetDC(WindowHandle window) {
  if (window && !Find(window)) return nullptr;
  auto* dc = new DeviceContext;
  dc->window = window;
  dc->font = GetStockObject(SYSTEM_FONT);
  return dc;
}

int ReleaseDC(WindowHandle, HDC dc) {
  if (!dc) return 0;
  if (dc->window && Find(dc->window)) Backend().FlushPaint(dc->window);
  delete dc;
  return 1;
}

HDC BeginPaint(WindowHandle window, PAINTSTRUCT* paint) {
  Window* w = Find(window);
  if (!w || !paint) return nullptr;
  paint->rcPaint = w->needsPaint ? w->updateRect : RECT{};
  paint->fErase = true;
  w->needsPaint = false;
  w->updateRect = RECT{};
  paint->hdc = GetDC(window);
  if (w->font) paint->hdc->font = w->font;
  return paint->hdc;
}

bool EndPaint(WindowHandle window, const PAINTSTRUCT* paint) {
  if (!paint) return false;
  ReleaseDC(window, paint->hdc);
  return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  if (!ValidDc(dc) || !Valid(object)) return nullptr;
  if (object->kind == GdiObject::Kind::Font) {
    HGDIOBJ old = dc->font;
    dc->font = object;
    return old;
  }
  return object;  // brushes are passed to each fill; selecting keeps nothing
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  if (!ValidDc(dc)) return 0;
  COLORREF old = dc->textColor;
  dc->textColor = color;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  if (!ValidDc(dc)) return 0;
  COLORREF old = dc->backColor;
  dc->backColor = color;
  return old;
}

COLORREF GetBkColor(HDC dc) { return ValidDc(dc) ? dc->backColor : 0; }

int SetBkMode(HDC dc, int mode) {
  if (!ValidDc(dc)) return 0;
  int old = dc->backMode;
  dc->backMode = mode;
  return old;
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!ValidDc(dc)) return 0;
  dc->excluded.push_back(RECT{left, top, right, bottom});
  if (Window* w = Find(dc->window); w && w->needsPaint) {
    // A pending repaint that lies wholly inside the excluded box is dropped.
    const RECT& u = w->updateRect;
    if (u.left >= left && u.top >= top && u.right <= right && u.bottom <= bottom)
      w->needsPaint = false;
  }
  return COMPLEXREGION;
}

bool GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
  if (!ValidDc(dc) || !size || (!text && length > 0) || length < 0) return false;
  *size = Backend().MeasureText(FontDescription(dc->font),
                                std::string_view(text ? text : "", std::size_t(length)));
  return true;
}

bool GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!ValidDc(dc) || !metrics) return false;
  Backend().MeasureFont(FontDescription(dc->font), metrics);
  return true;
}

int GetDeviceCaps(HDC dc, int index) {
  if (!ValidDc(dc)) return 0;
  if (index == LOGPIXELSX || index == LOGPIXELSY) return Backend().DotsPerInch();
  return 0;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!ValidDc(dc) || !rect || !Valid(brush)) return 0;
  if (dc->window) Backend().FillRect(dc->window, *rect, brush->color);
  return 1;
}

bool DrawEdge(HDC dc, RECT* rect, unsigned edge, unsigned flags) {
  if (!ValidDc(dc) || !rect) return false;
  if (!dc->window || !(edge & EDGE_RAISED) || (flags & BF_RECT) != BF_RECT) return true;
  const RECT& r = *rect;
  COLORREF light = RGB(255, 255, 255), dark = RGB(105, 105, 105);
  UiBackend& backend = Backend();
  backend.FillRect(dc->window, RECT{r.left, r.top, r.right, r.top + 1}, light);
  backend.FillRect(dc->window, RECT{r.left, r.top, r.left + 1, r.bottom}, light);
  backend.FillRect(dc->window, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
  backend.FillRect(dc->window, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
  return true;
}

bool TextOutA(HDC dc, int x, int y, const char* text, int length) {
  if (!ValidDc(dc) || length < 0 || (!text && length > 0)) return false;
  if (dc->window)
    Backend().DrawText(dc->window, x, y, std::string_view(text ? text : "", std::size_t(length)),
                       FontDescription(dc->font), dc->textColor);
  return true;
}

int DrawTextA(HDC dc, const char* text, int length, RECT* rect, unsigned format) {
  if (!ValidDc(dc) || !rect || !text) return 0;
  std::string_view all =
      length < 0 ? std::string_view(text) : std::string_view(text, std::size_t(length));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  int lines = 0;
  while (true) {
    std::size_t end = (format & DT_SINGLELINE) ? all.npos : all.find('\n');
    std::string_view line = all.substr(0, end);
    TextOutA(dc, rect->left, rect->top + lines * metrics.tmHeight, line.data(), int(line.size()));
    ++lines;
    if (end == all.npos) break;
    all.remove_prefix(end + 1);
  }
  return lines * metrics.tmHeight;
}

int GetSystemMetrics(int index) {
  UiBackend& backend = Backend();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
      auto monitors = backend.Monitors();
      if (monitors.empty()) return 0;
      const RECT& r = monitors.front().monitor;
      return index == SM_CXSCREEN ? r.right - r.left : r.bottom - r.top;
    }
    case SM_CYCAPTION:
      return Scale(23);
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return Scale(3);
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return Scale(32);
    case SM_CXFRAME:
    case SM_CYFRAME:
      return Scale(4);
    case SM_CXEDGE:
    case SM_CYEDGE:
      return Scale(2);
    case SM_CMONITORS:
      return int(backend.Monitors().size());
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
      auto monitors = backend.Monitors();
      if (monitors.empty()) return 0;
      RECT all = monitors.front().monitor;
      for (const auto& m : monitors) {
        all.left = std::min(all.left, m.monitor.left);
        all.top = std::min(all.top, m.monitor.top);
        all.right = std::max(all.right, m.monitor.right);
        all.bottom = std::max(all.bottom, m.monitor.bottom);
      }
      if (index == SM_XVIRTUALSCREEN) return all.left;
      if (index == SM_YVIRTUALSCREEN) return all.top;
      if (index == SM_CXVIRTUALSCREEN) return all.right - all.left;
      return all.bottom - all.top;
    }
    default:
      return 0;
  }
}

COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_INFOBK:
      return RGB(255, 255, 225);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INFOTEXT:
    default:
      return RGB(0, 0, 0);
  }
}

bool SystemParametersInfoA(unsigned action, unsigned, void* data, unsigned) {
  if (!data) return false;
  if (action == SPI_GETWORKAREA) {
    auto monitors = Backend().Monitors();
    if (monitors.empty()) return false;
    *static_cast<RECT*>(data) = monitors.front().work;
    return true;
  }
  if (action == SPI_GETNONCLIENTMETRICS) {
    auto* metrics = static_cast<NONCLIENTMETRICSA*>(data);
    if (metrics->cbSize != sizeof(NONCLIENTMETRICSA)) return false;
    Backend().MessageFont(&metrics->lfMessageFont);
    metrics->lfStatusFont = metrics->lfMessageFont;
    metrics->lfCaptionFont = metrics->lfMessageFont;
    metrics->lfCaptionFont.lfWeight = FW_BOLD;
    metrics->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    return true;
  }
  return false;
}

namespace {
HMONITOR MonitorHandle(std::size_t index) {
  return reinterpret_cast<HMONITOR>(std::uintptr_t(index + 1) * 0x100);
}
long Overlap(const RECT& a, const RECT& b) {
  RECT r;
  if (!IntersectRect(&r, a, b)) return 0;
  return (r.right - r.left) * (r.bottom - r.top);
}
HMONITOR Fallback(const std::vector<MonitorLayout>& monitors, POINT p, unsigned flags) {
  if (monitors.empty() || flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
  std::size_t best = 0;
  double bestDistance = 1e300;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& r = monitors[i].monitor;
    double dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    double dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    double distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return MonitorHandle(best);
}
}  // namespace

HMONITOR MonitorFromPoint(POINT point, unsigned flags) {
  auto monitors = Backend().Monitors();
  for (std::size_t i = 0; i < monitors.size(); ++i)
    if (PtInRect(monitors[i].monitor, point)) return MonitorHandle(i);
  return Fallback(monitors, point, flags);
}

HMONITOR MonitorFromRect(const RECT* rect, unsigned flags) {
  if (!rect) return nullptr;
  auto monitors = Backend().Monitors();
  long best = 0;
  HMONITOR found = nullptr;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    long area = Overlap(monitors[i].monitor, *rect);
    if (area > best) {
      best = area;
      found = MonitorHandle(i);
    }
  }
  if (found) return found;
  return Fallback(monitors, POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2},
                  flags);
}

HMONITOR MonitorFromWindow(WindowHandle window, unsigned flags) {
  RECT r;
  if (!GetWindowRect(window, &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  return MonitorFromRect(&r, flags);
}

bool GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  if (!info) return false;
  auto monitors = Backend().Monitors();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(monitor);
  if (value == 0 || value % 0x100 != 0 || value / 0x100 > monitors.size()) return false;
  std::size_t index = value / 0x100 - 1;
  info->rcMonitor = monitors[index].monitor;
  info->rcWork = monitors[index].work;
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  return true;
}

}  // namespace platform
