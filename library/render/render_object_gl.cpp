/*
 * Forwards a companion's program request to its parent scene's cache, giving 0 when no scene is
 * set.
 */
#include "render/render_object_gl.h"

#include "qs_string/format.h"

uint32_t RenderObjectGL::GetProgram(const char* vertexFile, const char* fragmentFile) {
  if (!parent_) {
    Trace("Must set parent before loading shaders.\n");
    return 0;
  }
  return parent_->GetProgram(vertexFile, fragmentFile);
}
