// Asks a fresh scene for one program in a process of its own, so that the
// OpenGL start-up (done once per process) can be watched from the outside:
//   render_shader_probe [--no-context] VERTEX FRAGMENT
// opens a context on $DISPLAY (none with --no-context), prints
// "program N" and ends with status 0; status 2 when no context can be had.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gl_context.h"
#include "platform/process.h"
#include "render/render_object_gl.h"

int main(int argc, char** argv) {
  platform::InitProcess(argc, argv);
  int first = 1;
  bool context = true;
  if (argc > 1 && std::strcmp(argv[1], "--no-context") == 0) {
    context = false;
    first = 2;
  }
  if (argc != first + 2) {
    std::fprintf(stderr, "usage: render_shader_probe [--no-context] VERTEX FRAGMENT\n");
    return 1;
  }
  gl_test::GlContext gl;
  if (context) {
    const char* display = std::getenv("DISPLAY");
    std::string why;
    if (!gl.Open(display ? display : "", &why)) {
      std::fprintf(stderr, "no context: %s\n", why.c_str());
      return 2;
    }
  }
  SceneGL scene;
  std::printf("program %u\n", scene.GetProgram(argv[first], argv[first + 1]));
  return 0;
}
