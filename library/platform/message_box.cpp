/*
 * Shows a message box through an installed handler or else the selected user interface backend,
 * blocking windows while it shows. The collector disables windows and records only those it
 * actually disabled, so windows that were already disabled stay that way. Afterwards it re-enables
 * them in reverse order and reactivates the window that was active before.
 */
#include "platform/message_box.h"

#include <string>
#include <vector>

#include "platform/last_error.h"
#include "platform/ui_backend.h"
#include "platform/window.h"

namespace platform {
namespace {

MessageBoxHandler installedHandler = nullptr;

struct DisableCollector {
  std::vector<WindowHandle> disabled;
  void Disable(WindowHandle window) {
    if (window && IsWindowEnabled(window)) {
      EnableWindow(window, false);
      disabled.push_back(window);
    }
  }
};

bool DisableThreadWindow(WindowHandle window, LPARAM data) {
  reinterpret_cast<DisableCollector*>(data)->Disable(window);
  return true;
}

}  // namespace

int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned style) {
  // An installed handler skips the owner check, the disabling and the last-error setting entirely.
  if (installedHandler) return installedHandler(owner, text, caption, style);
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // While the box shows, a task-modal box disables every top-level window of
  // the thread, any other box its owner's window; both come back afterwards.
  DisableCollector collector;
  WindowHandle active = GetActiveWindow();
  if (style & MB_TASKMODAL)
    EnumThreadWindows(GetCurrentThreadId(), DisableThreadWindow,
                      reinterpret_cast<LPARAM>(&collector));
  // The owner's root may already have been disabled by the task-modal pass; the IsWindowEnabled
  // check keeps it from being recorded twice.
  if (owner) collector.Disable(GetAncestor(owner, GA_ROOT));
  int result = SelectedUiBackend().ShowMessageBox(owner, text ? text : "",
                                                  caption ? caption : "Error", style);
  for (auto it = collector.disabled.rbegin(); it != collector.disabled.rend(); ++it)
    EnableWindow(*it, true);
  if (active && IsWindow(active)) SetActiveWindow(active);
  SetLastError(ERROR_SUCCESS);
  return result;
}

void SetMessageBoxHandler(MessageBoxHandler handler) { installedHandler = handler; }

}  // namespace platform
