/*
 * Creates an offscreen desktop OpenGL context through EGL without any window surface.
 * CreateOffscreenGlContext tries Mesa's surfaceless platform display first, then EGL's default
 * display, and hands each to ContextOn. ContextOn initialises the display, checks that it supports
 * surfaceless contexts, picks a configuration, creates the context and makes it current. The
 * returned object owns both the context and the display, and destroying it releases the thread
 * binding before freeing them.
 */
#include "platform/gl/gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace platform {
namespace {

// Formats the failing call with eglGetError's code, so it must run right after that call, before
// another EGL call resets the error.
std::string EglError(const char* what) {
  char text[96];
  std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
  return text;
}

class EglContext : public OffscreenGlContext {
 public:
  EglContext(EGLDisplay display, EGLContext context, const char* kind)
      : display_(display), context_(context), kind_(kind) {}
  ~EglContext() override {
    // Released before destruction so the context is not left current on this thread; the display
    // is terminated last because this object initialised it.
    ReleaseCurrent();
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }
  const char* Kind() const override { return kind_; }
  bool MakeCurrent() override {
    // The bound API is per-thread state, so it is set again on whichever thread takes the context.
    return eglBindAPI(EGL_OPENGL_API) &&
           eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }
  void ReleaseCurrent() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // Lets go of the thread's EGL state, so that the thread may take a
    // context of another interface afterwards.
    eglReleaseThread();
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
  const char* kind_;
};

// A context on `display` (already chosen, not yet initialised) with no
// surface; null with the reason when the display cannot give one.
std::unique_ptr<OffscreenGlContext> ContextOn(EGLDisplay display, const char* kind,
                                              std::string* why) {
  if (display == EGL_NO_DISPLAY) {
    *why = std::string(kind) + ": no such display";
    return nullptr;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    *why = std::string(kind) + ": " + EglError("eglInitialize");
    return nullptr;
  }
  // Once the display is initialised, every later failure must also terminate it.
  auto fail = [&](const std::string& reason) -> std::unique_ptr<OffscreenGlContext> {
    *why = std::string(kind) + ": " + reason;
    eglTerminate(display);
    return nullptr;
  };
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // Making the context current with EGL_NO_SURFACE below needs surfaceless support.
  if (!extensions || std::string(extensions).find("EGL_KHR_surfaceless_context") == std::string::npos)
    return fail("the display cannot make a context current without a surface");
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(EglError("eglBindAPI(OpenGL)"));
  // Any configuration that renders desktop OpenGL: the context draws into
  // framebuffer objects only, so the surface kinds do not matter.
  const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // One matching configuration is enough; a count of 0 means none matched.
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
    return fail("no configuration that renders desktop OpenGL");
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) return fail(EglError("eglCreateContext"));
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    // The reason is read before eglDestroyContext, which would replace the error code.
    std::string reason = EglError("eglMakeCurrent");
    eglDestroyContext(display, context);
    return fail(reason);
  }
  return std::make_unique<EglContext>(display, context, kind);
}

}  // namespace

std::unique_ptr<OffscreenGlContext> CreateOffscreenGlContext(std::string* why) {
  std::string surfacelessWhy, defaultWhy;
  auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  // Given EGL_NO_DISPLAY, this returns the client extensions, or null where client extensions are
  // unsupported.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (platformDisplay && clientExtensions &&
      std::string(clientExtensions).find("EGL_MESA_platform_surfaceless") != std::string::npos) {
    EGLDisplay display =
        platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (auto context = ContextOn(display, "EGL surfaceless", &surfacelessWhy)) return context;
  } else {
    surfacelessWhy = "EGL has no surfaceless platform";
  }
  // The default display is tried whether the surfaceless path was skipped or failed, and its
  // failure reason is joined with the first one.
  if (auto context =
          ContextOn(eglGetDisplay(EGL_DEFAULT_DISPLAY), "EGL default display", &defaultWhy))
    return context;
  // `why` may be null here, because ContextOn only ever writes into the two local strings.
  if (why) *why = "no OpenGL context can be had: " + surfacelessWhy + "; " + defaultWhy;
  return nullptr;
}

}  // namespace platform
