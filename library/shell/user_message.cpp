#include "shell/user_message.h"

#include <cstring>
#include <string>

#include "platform/last_error.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "qs_string/format.h"

char applicationTitle[260] = "";

namespace {

// The window the box belongs to: the active window's last active popup when
// it is visible, else its first visible parent, else the active window.
platform::WindowHandle ChooseOwner() {
  platform::WindowHandle active = platform::GetActiveWindow();
  if (!active) return nullptr;
  platform::WindowHandle popup = platform::GetLastActivePopup(active);
  if (!popup || !platform::IsWindow(popup)) return active;
  if (platform::IsWindowVisible(popup)) return popup;
  for (platform::WindowHandle w = platform::GetParent(popup); w; w = platform::GetParent(w)) {
    if (w == active) return active;
    if (platform::IsWindowVisible(w)) return w;
  }
  return active;
}

}  // namespace

int ShowMessage(const qsString& text) {
  platform::WindowHandle owner = ChooseOwner();
  qsString caption;
  Format(caption, "%s Message", applicationTitle);
  const unsigned style = platform::MB_OK | platform::MB_TOPMOST | platform::MB_TASKMODAL;
  if (platform::MessageBoxA(owner, text.GetText(), caption.GetText(), style) == 0 &&
      platform::GetLastError() == platform::ERROR_INVALID_WINDOW_HANDLE) {
    if (platform::MessageBoxA(platform::GetActiveWindow(), text.GetText(), caption.GetText(),
                              style) == 0 &&
        platform::GetLastError() == platform::ERROR_INVALID_WINDOW_HANDLE) {
      platform::MessageBoxA(nullptr, text.GetText(), caption.GetText(), style);
    }
  }
  return 1;
}

bool GetDirectoryPart(const char* path, char* out, std::size_t outSize) {
  if (!out || outSize == 0) return false;
  if (!path) {
    out[0] = 0;
    return false;
  }
  // A copy of the path first: the output may be the path's own buffer. The
  // copy is sized from the path, so no fixed work buffer can overflow.
  std::string copy(path);
  path = copy.c_str();
  out[0] = 0;
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  const char* last = slash > backslash ? slash : backslash;
  if (!last) return false;
  std::size_t n = std::size_t(last - path) + 1;
  if (n + 1 > outSize) return false;
  std::memcpy(out, path, n);
  out[n] = 0;
  return true;
}
