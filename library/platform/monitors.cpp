// Monitors: the backend's monitor layout as handles, and finding the monitor
// of a point, a rectangle or a window.
#include <algorithm>

#include "platform/window_internal.h"

namespace platform {

using namespace internal;

namespace {
// Handles are (index + 1) × 0x100, so the primary monitor (index 0) gets 0x100 and no handle is
// null; index 2 gives 0x300. GetMonitorInfoA reverses this.
HMONITOR MonitorHandle(std::size_t index) {
  return reinterpret_cast<HMONITOR>(std::uintptr_t(index + 1) * 0x100);
}
long Overlap(const RECT& a, const RECT& b) {
  RECT r;
  if (!IntersectRect(&r, a, b)) return 0;
  return (r.right - r.left) * (r.bottom - r.top);
}
// Picks the monitor for a point that no monitor contains: null for MONITOR_DEFAULTTONULL or an
// empty list, index 0 for MONITOR_DEFAULTTOPRIMARY, and for any other flag the monitor at the
// least squared distance, the first one on ties.
HMONITOR Fallback(const std::vector<MonitorLayout>& monitors, POINT p, unsigned flags) {
  if (monitors.empty() || flags == MONITOR_DEFAULTTONULL) return nullptr;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return MonitorHandle(0);
  std::size_t best = 0;
  double bestDistance = 1e300;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const RECT& r = monitors[i].monitor;
    // Right and bottom are exclusive, hence the +1: with r.right 1920, x 1920 lies 1 pixel
    // outside.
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
  // Only a positive overlap counts and the lower index wins ties; an empty or wholly off-screen
  // rectangle falls back from its centre.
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
  // A window whose rectangle cannot be read maps to the primary monitor unless null is asked for.
  if (!GetWindowRect(window, &r))
    return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
  return MonitorFromRect(&r, flags);
}

bool GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  if (!info) return false;
  auto monitors = Backend().Monitors();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(monitor);
  // Rejects null, values off the 0x100 grid and indexes past the list: with 3 monitors 0x300
  // passes and 0x400 does not.
  if (value == 0 || value % 0x100 != 0 || value / 0x100 > monitors.size()) return false;
  std::size_t index = value / 0x100 - 1;
  info->rcMonitor = monitors[index].monitor;
  info->rcWork = monitors[index].work;
  info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
  return true;
}

}  // namespace platform
