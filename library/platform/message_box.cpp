#include "platform/message_box.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/last_error.h"

namespace platform {
namespace {

MessageBoxHandler installedHandler = nullptr;

int TerminalMessageBox(WindowHandle owner, const char* text, const char* caption,
                       unsigned style) {
  (void)caption;
  (void)style;
  if (owner) {
    // Without a window system no handle can name a window.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::string line = text ? text : "";
  if (line.empty() || line.back() != '\n') line.push_back('\n');
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(2, p, left);
    if (n <= 0) break;
    p += n;
    left -= std::size_t(n);
  }
  SetLastError(ERROR_SUCCESS);
  return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace

int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned style) {
  MessageBoxHandler handler = installedHandler ? installedHandler : TerminalMessageBox;
  return handler(owner, text, caption, style);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { installedHandler = handler; }

}  // namespace platform
