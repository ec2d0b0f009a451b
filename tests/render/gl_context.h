// A real OpenGL context for tests and benchmarks: a private Xvfb (see
// tests/support/x_session.h) and a GLX context on a small pbuffer, made
// current on the calling thread. On this machine that is Mesa's llvmpipe.
#pragma once

#include <memory>
#include <string>

namespace gl_test {

class GlContext {
 public:
  GlContext();
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  // Connects to `display` (":N") and makes a context current. False, with
  // the reason in `*why`, when no GL can be had there.
  bool Open(const std::string& display, std::string* why);
  // The renderer's name ("llvmpipe (LLVM ...)"), once open.
  std::string Renderer() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Starts a private Xvfb (kept for the whole process) and opens a context on
// it. Null, with the reason in `*why`, when either is impossible.
GlContext* SharedContext(std::string* why);
// The private display's name (":N"), or empty when none could be started.
std::string SharedDisplayName();
// Stops the Xvfb at the end of the program (the server is a process of its
// own and would outlive it). The context is left as it is for the process
// end to reclaim.
void StopSharedDisplay();

}  // namespace gl_test
