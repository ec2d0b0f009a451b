/*
 * Implements the test GL context. GlContext keeps an X display connection, a 16 by 16 pbuffer and
 * a GLX context in its hidden State; Open creates them in that order and makes the context
 * current, and the destructor releases them in reverse order. SharedContext tries to build one
 * virtual display and one context on its first call only, then hands later callers the same
 * context or the same saved failure text. StopSharedDisplay deletes only the display and leaves
 * the context alive.
 */
#include "gl_context.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "tests/support/x_session.h"

namespace gl_test {

// Each handle left at null or 0 means "not created"; the destructor checks them one by one, so a
// partly failed Open is still cleaned up.
struct GlContext::State {
  Display* display = nullptr;
  GLXPbuffer surface = 0;
  GLXContext context = nullptr;
};

GlContext::GlContext() : state_(new State) {}

GlContext::~GlContext() {
  // A null display means Open never connected, and there is nothing else to release.
  if (!state_->display) return;
  // Unbinds the context before destroying it and its surface.
  glXMakeContextCurrent(state_->display, None, None, nullptr);
  if (state_->context) glXDestroyContext(state_->display, state_->context);
  if (state_->surface) glXDestroyPbuffer(state_->display, state_->surface);
  XCloseDisplay(state_->display);
}

bool GlContext::Open(const std::string& display, std::string* why) {
  state_->display = XOpenDisplay(display.c_str());
  if (!state_->display) {
    *why = "cannot open X display " + display;
    return false;
  }
  int errorBase = 0, eventBase = 0;
  if (!glXQueryExtension(state_->display, &errorBase, &eventBase)) {
    *why = "the X server has no GLX";
    return false;
  }
  // Asks for configurations that support pbuffers and RGBA, with 8 bits per colour channel and a
  // 24-bit depth buffer; the list ends at None.
  const int attributes[] = {GLX_DRAWABLE_TYPE,
                            GLX_PBUFFER_BIT,
                            GLX_RENDER_TYPE,
                            GLX_RGBA_BIT,
                            GLX_RED_SIZE,
                            8,
                            GLX_GREEN_SIZE,
                            8,
                            GLX_BLUE_SIZE,
                            8,
                            GLX_DEPTH_SIZE,
                            24,
                            None};
  int count = 0;
  GLXFBConfig* configs =
      glXChooseFBConfig(state_->display, DefaultScreen(state_->display), attributes, &count);
  if (!configs || count == 0) {
    // glXChooseFBConfig can return a non-null list with a count of zero, and that list must still
    // be freed.
    if (configs) XFree(configs);
    *why = "no GLX frame-buffer configuration with a pbuffer";
    return false;
  }
  const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
  // The first matching configuration is used for both the surface and the context so that the two
  // fit together; True requests direct rendering.
  state_->surface = glXCreatePbuffer(state_->display, configs[0], size);
  state_->context = glXCreateNewContext(state_->display, configs[0], GLX_RGBA_TYPE, nullptr, True);
  // The list can be freed here because the surface and context handles do not point into it.
  XFree(configs);
  if (!state_->surface || !state_->context) {
    *why = "GLX could not make a pbuffer context";
    return false;
  }
  if (!glXMakeContextCurrent(state_->display, state_->surface, state_->surface, state_->context)) {
    *why = "GLX could not make the context current";
    return false;
  }
  return true;
}

// Without a current context glGetString can return null, and that case gives an empty name.
std::string GlContext::Renderer() const {
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

namespace {
x_session::VirtualDisplay* sharedDisplay = nullptr;
GlContext* sharedContext = nullptr;
std::string sharedFailure;
// Set on the first call whether it succeeds or not, so a failed start is never retried and
// sharedFailure keeps its reason.
bool tried = false;
}  // namespace

GlContext* SharedContext(std::string* why) {
  if (!tried) {
    tried = true;
    sharedDisplay = new x_session::VirtualDisplay;
    if (sharedDisplay->Start(&sharedFailure)) {
      sharedContext = new GlContext;
      if (!sharedContext->Open(sharedDisplay->Name(), &sharedFailure)) {
        delete sharedContext;
        sharedContext = nullptr;
      }
    }
  }
  // why may be null for callers that want only the pointer.
  if (!sharedContext && why) *why = sharedFailure;
  return sharedContext;
}

std::string SharedDisplayName() { return sharedDisplay ? sharedDisplay->Name() : std::string(); }

void StopSharedDisplay() {
  // The context is not destroyed: Mesa's llvmpipe leaks a little of what a
  // draw leaves behind when its context goes, and the process ends anyway.
  // It stays reachable through this pointer.
  delete sharedDisplay;
  sharedDisplay = nullptr;
}

}  // namespace gl_test
