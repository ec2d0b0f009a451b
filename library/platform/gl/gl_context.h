// An OpenGL context that draws without a window. Pictures are drawn into
// framebuffer objects of their own; the context has no default framebuffer
// to speak of.
#pragma once

#include <memory>
#include <string>

namespace platform {

class OffscreenGlContext {
 public:
  virtual ~OffscreenGlContext() = default;
  // How the context was had ("EGL surfaceless", "EGL default display").
  virtual const char* Kind() const = 0;
  // Makes it current on the calling thread (it may be current on one
  // thread at a time); false when it cannot be.
  virtual bool MakeCurrent() = 0;
  // Makes it current on no thread, so that another thread may take it.
  virtual void ReleaseCurrent() = 0;
};

// A desktop OpenGL context (compatibility profile), current on the calling
// thread. It needs no display: Mesa's surfaceless EGL platform is tried
// first, then EGL's default display (an X display when one is set). Null,
// with the reason in `*why`, when neither gives a context; also when the
// thread already has a current context of another window-system interface.
std::unique_ptr<OffscreenGlContext> CreateOffscreenGlContext(std::string* why);

}  // namespace platform
