// The OpenGL side of the 3D scene: the scene that owns the shader programs,
// and the base of the drawing companions, which ask their scene for them.
#pragma once

#include <cstdint>

#include "render/render_objects.h"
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
  virtual const char* GetClassName() const { return "RenderObjectImp"; }
};

// A drawing companion. It belongs to a scene once the scene sets itself as
// its parent; its programs come from that scene's cache.
class RenderObjectGL : public RenderObjectImp {
 public:
  // The number the builders use for this kind of companion.
  static constexpr int kTypeNumber = 0;

  RenderObjectGL() = default;
  // The companion of `owner`; `list` (may be null) is the scene's render
  // objects it was made with. Neither is owned.
  explicit RenderObjectGL(RenderObject* owner, const RenderObjectList* list = nullptr)
      : owner_(owner), list_(list) {}
  ~RenderObjectGL() override = default;

  const char* GetClassName() const override { return "RenderObjectGL"; }
  virtual int GetTypeNumber() const { return kTypeNumber; }
  RenderObject* GetRenderObject() const { return owner_; }
  const RenderObjectList* GetList() const { return list_; }

  void SetParent(SceneGL* scene) { parent_ = scene; }
  SceneGL* GetParent() const { return parent_; }

  // The scene's program for the pair; without a scene "Must set parent
  // before loading shaders.\n" goes to the debugger output and the result
  // is 0.
  uint32_t GetProgram(const char* vertexFile, const char* fragmentFile);

 private:
  SceneGL* parent_ = nullptr;
  RenderObject* owner_ = nullptr;
  const RenderObjectList* list_ = nullptr;
};
