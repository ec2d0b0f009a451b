// Window queries: state, relations, class and identity, window longs and text.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/last_error.h"
#include "platform/window_internal.h"

namespace platform {
using namespace internal;

bool IsWindowVisible(WindowHandle handle) {
  Window* w = Find(handle);
  // Visible requires WS_VISIBLE on the window and on every ancestor.
  return w && Visible(w);
}

WindowHandle GetParent(WindowHandle handle) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  // A child reports its parent and a popup its owner. An overlapped window reports null even when
  // it has an owner.
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  if ((w->style & WS_POPUP) && w->owner) return w->owner->handle;
  return nullptr;
}

bool IsWindowEnabled(WindowHandle handle) {
  Window* w = Find(handle);
  return w && !(w->style & WS_DISABLED);
}

bool IsChild(WindowHandle parent, WindowHandle handle) {
  Window* p = Find(parent);
  Window* w = Find(handle);
  // A window is not its own child.
  return p && w && w != p && IsDescendant(p, w);
}

bool IsIconic(WindowHandle handle) {
  Window* w = Find(handle);
  return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(WindowHandle handle) {
  Window* w = Find(handle);
  return w && (w->style & WS_MAXIMIZE);
}

WindowHandle GetWindow(WindowHandle handle, unsigned relation) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // GW_CHILD gives the topmost child. The sibling relations walk a topmost-first list, so
  // GW_HWNDNEXT is the window just below.
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle;
  if (relation == GW_OWNER) return w->owner ? w->owner->handle : nullptr;
  auto& list = SiblingsOf(w);
  auto it = std::find(list.begin(), list.end(), w);
  switch (relation) {
    case GW_HWNDFIRST:
      return list.front()->handle;
    case GW_HWNDLAST:
      return list.back()->handle;
    case GW_HWNDNEXT:
      return (it + 1) == list.end() ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
      return it == list.begin() ? nullptr : (*(it - 1))->handle;
    default:
      return nullptr;
  }
}

WindowHandle GetAncestor(WindowHandle handle, unsigned kind) {
  Window* w = Find(handle);
  if (!w) return nullptr;
  switch (kind) {
    case GA_PARENT:
      // A top-level window's parent is the desktop.
      return w->parent ? w->parent->handle : kDesktop;
    case GA_ROOT:
      return RootOf(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = RootOf(w);
      while (r->owner) r = RootOf(r->owner);
      return r->handle;
    }
    default:
      return nullptr;
  }
}

WindowHandle GetDesktopWindow() { return kDesktop; }

int GetClassNameA(WindowHandle handle, char* buffer, int size) {
  Window* w = Find(handle);
  if (!w || !buffer || size <= 0) return 0;
  // Copies at most size - 1 characters and always terminates: "button" into size 4 gives "but" and
  // returns 3. The name is kept as the caller passed it.
  int n = std::min<int>(size - 1, int(w->className.size()));
  std::memcpy(buffer, w->className.data(), std::size_t(n));
  buffer[n] = '\0';
  return n;
}

int GetDlgCtrlID(WindowHandle handle) {
  Window* w = Find(handle);
  // Only child windows report an id; top-level windows give 0.
  return w && (w->style & WS_CHILD) ? w->id : 0;
}

WindowHandle GetDlgItem(WindowHandle dialog, int id) {
  Window* d = Find(dialog);
  if (!d) return nullptr;
  // Searches direct children only, topmost first, and returns the first match.
  for (Window* c : d->children)
    if (c->id == id) return c->handle;
  return nullptr;
}

unsigned long GetWindowThreadProcessId(WindowHandle handle, unsigned long* processId) {
  Window* w = Find(handle);
  if (!w) return 0;
  if (processId) *processId = static_cast<unsigned long>(::getpid());
  return w->threadId;
}

LPARAM GetWindowLongPtrA(WindowHandle handle, int index) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_STYLE:
      return LPARAM(w->style);
    case GWL_EXSTYLE:
      return LPARAM(w->exStyle);
    case GWLP_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    case GWLP_WNDPROC:
      return reinterpret_cast<LPARAM>(w->procedure);
    // Gives the parent for a child and otherwise the owner.
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LPARAM>(w->parent  ? w->parent->handle
                                      : w->owner ? w->owner->handle
                                                 : nullptr);
    default:
      break;
  }
  // DWLP indices apply only to dialog windows. Any other unknown index sets
  // ERROR_INVALID_PARAMETER and returns 0.
  if (w->isDialog) {
    if (index == DWLP_MSGRESULT) return w->dialogResult;
    if (index == DWLP_DLGPROC) return reinterpret_cast<LPARAM>(w->dialogProcedure);
    if (index == DWLP_USER) return w->dialogUser;
  }
  SetLastError(internal::ERROR_INVALID_PARAMETER);
  return 0;
}

LPARAM SetWindowLongPtrA(WindowHandle handle, int index, LPARAM value) {
  Window* w = Find(handle);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // The old value is read first; for an unsupported index this also sets the last error.
  LPARAM old = GetWindowLongPtrA(handle, index);
  switch (index) {
    case GWL_STYLE:
      // The visibility bit is kept from the current style, so GWL_STYLE cannot show or hide a
      // window; that goes through ShowWindow.
      w->style = (w->style & WS_VISIBLE) | ((unsigned long)(value) & ~WS_VISIBLE);
      return old;
    case GWL_EXSTYLE:
      w->exStyle = (unsigned long)(value);
      return old;
    case GWLP_ID:
      w->id = int(value);
      return old;
    case GWLP_USERDATA:
      w->userData = value;
      return old;
    case GWLP_WNDPROC:
      // A null procedure is ignored and the current one is kept.
      if (value) w->procedure = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HWNDPARENT:
      // Only non-child windows take an owner, resolved to its top-level ancestor; an unknown
      // handle clears the owner.
      if (!w->parent) {
        Window* owner = Find(reinterpret_cast<WindowHandle>(value));
        w->owner = owner ? RootOf(owner) : nullptr;
      }
      return old;
    default:
      break;
  }
  if (w->isDialog) {
    if (index == DWLP_MSGRESULT)
      w->dialogResult = value;
    else if (index == DWLP_DLGPROC)
      w->dialogProcedure = reinterpret_cast<DLGPROC>(value);
    else if (index == DWLP_USER)
      w->dialogUser = value;
    return old;
  }
  SetLastError(internal::ERROR_INVALID_PARAMETER);
  return 0;
}

LRESULT CallWindowProcA(WNDPROC procedure, WindowHandle handle, unsigned message, WPARAM wParam,
                        LPARAM lParam) {
  return procedure ? procedure(handle, message, wParam, lParam) : 0;
}

bool SetWindowTextA(WindowHandle handle, const char* text) {
  if (!Find(handle)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // Null text is sent as an empty string. The result is whatever the window's WM_SETTEXT handler
  // returns.
  return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowTextA(WindowHandle handle, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated first, so the buffer reads as empty when the handle is unknown.
  buffer[0] = '\0';
  if (!Find(handle)) return 0;
  return int(SendMessageA(handle, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(WindowHandle handle) {
  return Find(handle) ? int(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

std::string GetWindowTextString(WindowHandle handle) {
  int length = GetWindowTextLengthA(handle);
  if (length <= 0) return {};
  // One extra byte holds the terminator. The string is then trimmed to the characters actually
  // copied, which may be fewer if the text changed between the two messages.
  std::string text(std::size_t(length) + 1, '\0');
  int n = GetWindowTextA(handle, text.data(), length + 1);
  text.resize(std::size_t(std::max(0, n)));
  return text;
}

}  // namespace platform
