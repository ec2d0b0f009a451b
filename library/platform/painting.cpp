// GDI objects (fonts and brushes) and device contexts: creating, selecting
// and deleting objects, measuring and drawing text. System metrics and
// parameters live in system_metrics.cpp, monitors in monitors.cpp.
#include "platform/painting.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/window_internal.h"

namespace platform {

// The value behind an HGDIOBJ handle: kind says whether font or color holds it, and stock objects
// belong to the system, so DeleteObject leaves them registered.
struct GdiObject {
  enum class Kind { Font, Brush } kind;
  LOGFONTA font;
  COLORREF color = 0;
  bool stock = false;
};

// State behind an HDC: the target window (null for the whole screen), the selected font, text and
// background colours, background mode and the rectangles ExcludeClipRect recorded.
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

// Registry of every live object; Valid checks handles against it before they are dereferenced. The
// set is allocated once and never destroyed, so it stays usable during static destruction.
std::set<GdiObject*>& Objects() {
  static auto* objects = new std::set<GdiObject*>;
  return *objects;
}

bool Valid(HGDIOBJ object) {
  std::lock_guard guard(Lock());
  return object && Objects().count(object) > 0;
}

// Registers the new object under Lock(); the caller fills in its font or colour afterwards.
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

bool ValidDc(HDC dc) { return dc != nullptr; }

}  // namespace

void DefaultGuiFont(LOGFONTA* font) { Backend().MessageFont(font); }

LOGFONTA FontDescription(HFONT font) {
  if (Valid(font) && font->kind == GdiObject::Kind::Font) return font->font;
  LOGFONTA system;
  SystemFont(&system);
  return system;
}

// Dialog base units: width is the mean width of the 52 letters rounded half up, height the font's
// tmHeight, each at least 1. A 390-pixel alphabet gives 390/26 = 15, then (15 + 1)/2 = 8.
SIZE BaseUnitsOf(const LOGFONTA& font) {
  SIZE extent = Backend().MeasureText(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  TEXTMETRICA metrics;
  Backend().MeasureFont(font, &metrics);
  return SIZE{std::max<long>(1, (extent.cx / 26 + 1) / 2), std::max<long>(1, metrics.tmHeight)};
}

}  // namespace internal

using namespace internal;

unsigned char GetAnsiCharSet() { return ANSI_CHARSET; }

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  HGDIOBJ object = MakeObject(GdiObject::Kind::Font, false);
  object->font = *font;
  // Forces the face name to end inside its buffer, so a name filling all 32 bytes keeps only 31
  // characters.
  object->font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return object;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  HGDIOBJ object = MakeObject(GdiObject::Kind::Brush, false);
  object->color = color;
  return object;
}

// Unknown handles fail; stock objects report success but stay registered and usable.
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
  // Only fonts have a description; with no buffer the call returns the size needed, and a smaller
  // buffer gets nothing.
  if (!buffer) return int(sizeof(LOGFONTA));
  if (size < int(sizeof(LOGFONTA))) return 0;
  std::memcpy(buffer, &object->font, sizeof(LOGFONTA));
  return int(sizeof(LOGFONTA));
}

// Each stock font is made on first request and then returned as the same handle; other identifiers
// give null.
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

// One brush per colour index, made on first use and kept, so its colour is read only then.
HBRUSH GetSysColorBrush(int index) {
  static std::map<int, HGDIOBJ> brushes;
  auto it = brushes.find(index);
  if (it != brushes.end()) return it->second;
  HGDIOBJ brush = MakeObject(GdiObject::Kind::Brush, true);
  brush->color = GetSysColor(index);
  brushes[index] = brush;
  return brush;
}

// A non-null window must exist; each context starts with the system font selected and is deleted
// by ReleaseDC.
HDC GetDC(WindowHandle window) {
  if (window && !Find(window)) return nullptr;
  auto* dc = new DeviceContext;
  dc->window = window;
  dc->font = GetStockObject(SYSTEM_FONT);
  return dc;
}

int ReleaseDC(WindowHandle, HDC dc) {
  if (!dc) return 0;
  // Paint reaches the backend only when the context's window still exists; the window argument is
  // not consulted.
  if (dc->window && Find(dc->window)) Backend().FlushPaint(dc->window);
  delete dc;
  return 1;
}

HDC BeginPaint(WindowHandle window, PAINTSTRUCT* paint) {
  Window* w = Find(window);
  if (!w || !paint) return nullptr;
  // Hands over the pending update area and clears it, so a second BeginPaint with no new
  // invalidation gets an empty rcPaint.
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

// A context holds only a font; the previous one is returned so it can be selected back.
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
  // Null text is accepted only with length 0, which measures an empty string.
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
  // Both axes report the backend's single dots-per-inch value; every other index gives 0.
  if (index == LOGPIXELSX || index == LOGPIXELSY) return Backend().DotsPerInch();
  return 0;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!ValidDc(dc) || !rect || !Valid(brush)) return 0;
  // A screen context (no window) draws nothing but still reports success.
  if (dc->window) Backend().FillRect(dc->window, *rect, brush->color);
  return 1;
}

bool DrawEdge(HDC dc, RECT* rect, unsigned edge, unsigned flags) {
  if (!ValidDc(dc) || !rect) return false;
  // Only a raised edge on all four sides is drawn; any other request succeeds without drawing.
  if (!dc->window || !(edge & EDGE_RAISED) || (flags & BF_RECT) != BF_RECT) return true;
  const RECT& r = *rect;
  COLORREF light = RGB(255, 255, 255), dark = RGB(105, 105, 105);
  UiBackend& backend = Backend();
  // Light top and left strips go first, so the dark bottom and right strips take the top-right and
  // bottom-left corner pixels.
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

// Draws each line at the rectangle's left edge, one tmHeight below the last, and returns the total
// height; a negative length means the text is NUL-terminated.
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, unsigned format) {
  if (!ValidDc(dc) || !rect || !text) return 0;
  std::string_view all =
      length < 0 ? std::string_view(text) : std::string_view(text, std::size_t(length));
  TEXTMETRICA metrics;
  GetTextMetricsA(dc, &metrics);
  int lines = 0;
  while (true) {
    // With DT_SINGLELINE the whole text, newlines included, is one line.
    std::size_t end = (format & DT_SINGLELINE) ? all.npos : all.find('\n');
    std::string_view line = all.substr(0, end);
    TextOutA(dc, rect->left, rect->top + lines * metrics.tmHeight, line.data(), int(line.size()));
    ++lines;
    if (end == all.npos) break;
    // A trailing newline leaves an empty last line that still counts: "a\n" with tmHeight 16
    // returns 32.
    all.remove_prefix(end + 1);
  }
  return lines * metrics.tmHeight;
}

}  // namespace platform
