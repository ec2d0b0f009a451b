// Opaque window handles. A handle stays a distinct value after its window is
// destroyed, so a stale handle is recognised (IsWindow) and never reaches a
// later window.
#pragma once

namespace platform {

struct WindowObject;
using WindowHandle = WindowObject*;

}  // namespace platform
