// Painting and fonts: device contexts, fonts made from a description, text
// extents and metrics, dots per inch, system metrics and colours, filled
// rectangles, raised edges, text output, monitors and work areas.
#pragma once

#include <cstdint>

#include "platform/window.h"

namespace platform {

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
  long lfHeight = 0;
  long lfWidth = 0;
  long lfEscapement = 0;
  long lfOrientation = 0;
  long lfWeight = 0;
  unsigned char lfItalic = 0;
  unsigned char lfUnderline = 0;
  unsigned char lfStrikeOut = 0;
  unsigned char lfCharSet = 0;
  unsigned char lfOutPrecision = 0;
  unsigned char lfClipPrecision = 0;
  unsigned char lfQuality = 0;
  unsigned char lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICA {
  long tmHeight = 0;
  long tmAscent = 0;
  long tmDescent = 0;
  long tmInternalLeading = 0;
  long tmExternalLeading = 0;
  long tmAveCharWidth = 0;
  long tmMaxCharWidth = 0;
  long tmWeight = 0;
  unsigned char tmItalic = 0;
  unsigned char tmPitchAndFamily = 0;
  unsigned char tmCharSet = 0;
};

struct NONCLIENTMETRICSA {
  unsigned cbSize = sizeof(NONCLIENTMETRICSA);
  int iCaptionHeight = 0;
  LOGFONTA lfCaptionFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
};

// Font parameters.
constexpr long FW_NORMAL = 400;
constexpr long FW_BOLD = 700;
constexpr unsigned char ANSI_CHARSET = 0;
constexpr unsigned char DEFAULT_CHARSET = 1;
constexpr unsigned char DEFAULT_PITCH = 0;
constexpr unsigned char FIXED_PITCH = 1;
constexpr unsigned char VARIABLE_PITCH = 2;
constexpr unsigned char FF_SWISS = 0x20;
// The character set of the ANSI code page (UTF-8 here).
unsigned char GetAnsiCharSet();

// GDI objects: fonts and brushes. Handles stay valid until DeleteObject.
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HFONT = GdiObject*;
using HBRUSH = GdiObject*;
struct DeviceContext;
using HDC = DeviceContext*;
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
  return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

HFONT CreateFontIndirectA(const LOGFONTA* font);
HBRUSH CreateSolidBrush(COLORREF color);
bool DeleteObject(HGDIOBJ object);
// Fills `font` with the font's description; returns the bytes written or 0.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int SYSTEM_FONT = 13;
HGDIOBJ GetStockObject(int which);
// A brush of a system colour, owned by the system.
HBRUSH GetSysColorBrush(int index);

// Device contexts. GetDC(null) paints on the whole screen.
HDC GetDC(WindowHandle window);
int ReleaseDC(WindowHandle window, HDC dc);
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  bool fErase = false;
  RECT rcPaint;
};
HDC BeginPaint(WindowHandle window, PAINTSTRUCT* paint);
bool EndPaint(WindowHandle window, const PAINTSTRUCT* paint);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
int SetBkMode(HDC dc, int mode);
// Removes a rectangle from the area the context paints (and from the
// window's pending repaint area).
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

bool GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
bool GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC dc, int index);

int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned BF_RECT = 0xF;
bool DrawEdge(HDC dc, RECT* rect, unsigned edge, unsigned flags);
bool TextOutA(HDC dc, int x, int y, const char* text, int length);
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_NOCLIP = 0x100;
int DrawTextA(HDC dc, const char* text, int length, RECT* rect, unsigned format);

// System metrics (pixels at the current dots per inch).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
int GetSystemMetrics(int index);

// System colours.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
COLORREF GetSysColor(int index);

constexpr unsigned SPI_GETWORKAREA = 0x0030;
constexpr unsigned SPI_GETNONCLIENTMETRICS = 0x0029;
// SPI_GETWORKAREA fills a RECT (primary monitor), SPI_GETNONCLIENTMETRICS a
// NONCLIENTMETRICSA.
bool SystemParametersInfoA(unsigned action, unsigned param, void* data, unsigned flags);

// Monitors.
struct MonitorObject;
using HMONITOR = MonitorObject*;
constexpr unsigned MONITOR_DEFAULTTONULL = 0;
constexpr unsigned MONITOR_DEFAULTTOPRIMARY = 1;
constexpr unsigned MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO {
  unsigned cbSize = sizeof(MONITORINFO);
  RECT rcMonitor;
  RECT rcWork;
  unsigned dwFlags = 0;
};
constexpr unsigned MONITORINFOF_PRIMARY = 1;
HMONITOR MonitorFromPoint(POINT point, unsigned flags);
HMONITOR MonitorFromRect(const RECT* rect, unsigned flags);
HMONITOR MonitorFromWindow(WindowHandle window, unsigned flags);
bool GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

}  // namespace platform
