// The OpenGL side of the 3D scene: the scene that owns the shader programs,
// and the base of the drawing companions, which ask their scene for them.
#pragma once

#include <cstdint>

#include "render/shader_program.h"

// One 3D scene's OpenGL state. Only the program cache so far.
class SceneGL {
 public:
  SceneGL() = default;
  SceneGL(const SceneGL&) = delete;
  SceneGL& operator=(const SceneGL&) = delete;

  ShaderCache& Programs() { return programs_; }
  uint32_t GetProgram(const char* vertexFile, const char* fragmentFile) {
    return programs_.GetProgram(vertexFile, fragmentFile);
  }

 private:
  ShaderCache programs_;
};

class RenderObjectImp {
 public:
  virtual ~RenderObjectImp() = default;
};

// A drawing companion. It belongs to a scene once the scene sets itself as
// its parent; its programs come from that scene's cache.
class RenderObjectGL : public RenderObjectImp {
 public:
  RenderObjectGL() = default;
  ~RenderObjectGL() override = default;

  void SetParent(SceneGL* scene) { parent_ = scene; }
  SceneGL* GetParent() const { return parent_; }

  // The scene's program for the pair; without a scene "Must set parent
  // before loading shaders.\n" goes to the debugger output and the result
  // is 0.
  uint32_t GetProgram(const char* vertexFile, const char* fragmentFile);

 private:
  SceneGL* parent_ = nullptr;
};
