// System metrics, colours and parameters, scaled to the backend's DPI.
#include <algorithm>
#include <cmath>

#include "platform/window_internal.h"

namespace platform {

using namespace internal;

namespace {

// Scales a 96-DPI size to the backend's DPI, rounding to nearest. At 144 DPI, 23 becomes 34.5 and
// rounds to 35.
long Scale(long value) { return long(std::lround(double(value) * Backend().DotsPerInch() / 96.0)); }

}  // namespace

int GetSystemMetrics(int index) {
  UiBackend& backend = Backend();
  switch (index) {
    // The first monitor counts as the screen. With no monitors the result is 0.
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
    // Uses the bounding rectangle of all monitors. Monitors spanning 0..1920 and 1920..3200 across
    // give an x of 0 and a width of 3200.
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
    // Unknown indices give 0.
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
    // Any other index also gives black.
    default:
      return RGB(0, 0, 0);
  }
}

bool SystemParametersInfoA(unsigned action, unsigned, void* data, unsigned) {
  if (!data) return false;
  // Fills in the first monitor's work area, and returns false when there is no monitor.
  if (action == SPI_GETWORKAREA) {
    auto monitors = Backend().Monitors();
    if (monitors.empty()) return false;
    *static_cast<RECT*>(data) = monitors.front().work;
    return true;
  }
  if (action == SPI_GETNONCLIENTMETRICS) {
    auto* metrics = static_cast<NONCLIENTMETRICSA*>(data);
    // The caller must set cbSize to the structure's size, or nothing is filled.
    if (metrics->cbSize != sizeof(NONCLIENTMETRICSA)) return false;
    Backend().MessageFont(&metrics->lfMessageFont);
    // The status and caption fonts copy the message font. The caption font is made bold, and its
    // height goes through the same DPI scaling as SM_CYCAPTION.
    metrics->lfStatusFont = metrics->lfMessageFont;
    metrics->lfCaptionFont = metrics->lfMessageFont;
    metrics->lfCaptionFont.lfWeight = FW_BOLD;
    metrics->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
    return true;
  }
  return false;
}

}  // namespace platform
