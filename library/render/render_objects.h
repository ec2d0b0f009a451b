// The scene side of the 3D view: one render object per model object, of the
// model object's kind, holding the model object and the OpenGL companion
// that draws it.
#pragma once

#include <memory>
#include <vector>

#include "containers/zn_object.h"

class ModelObjectBase;
class RenderObjectImp;
class RenderObject;

// Render objects handed to the OpenGL builder with a creation (the scene's
// objects); not owned by whoever holds the list.
using RenderObjectList = std::vector<RenderObject*>;

class RenderObject : public ZnObject {
 public:
  // Holds a reference to `model` (may be null) until it goes.
  explicit RenderObject(ModelObjectBase* model = nullptr);
  ~RenderObject() override;

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "RenderObject"; }

  ModelObjectBase* GetModelObject() const { return model_; }
  // Takes a reference to the new object, releases the old one.
  void SetModelObject(ModelObjectBase* model);
  // The companion, owned; none until the OpenGL builder has made one.
  RenderObjectImp* GetImp() const { return imp_.get(); }
  void SetImp(std::unique_ptr<RenderObjectImp> imp);

 private:
  ModelObjectBase* model_ = nullptr;
  std::unique_ptr<RenderObjectImp> imp_;
};

class BlockRefRenderObject : public RenderObject {
 public:
  using RenderObject::RenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "BlockRefRenderObject"; }
  // The render object of the referenced block's definition; not owned.
  RenderObject* blockDefinition = nullptr;
};

class SelectionSetRenderObject : public RenderObject {
 public:
  using RenderObject::RenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SelectionSetRenderObject"; }
};

class EntityRenderObject : public RenderObject {
 public:
  using RenderObject::RenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "EntityRenderObject"; }
};

class BlockMapRenderObject : public RenderObject {
 public:
  using RenderObject::RenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "BlockMapRenderObject"; }
};

class ModelRenderObject : public RenderObject {
 public:
  using RenderObject::RenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ModelRenderObject"; }
};

class SurfaceRenderObject : public ModelRenderObject {
 public:
  using ModelRenderObject::ModelRenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SurfaceRenderObject"; }
};

class SymbolDefRenderObject : public ModelRenderObject {
 public:
  using ModelRenderObject::ModelRenderObject;
  ~SymbolDefRenderObject() override;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SymbolDefRenderObject"; }
  // The symbol's own render objects; the list holds a reference to each.
  void AddMember(RenderObject* member);
  const RenderObjectList& Members() const { return members_; }

 private:
  RenderObjectList members_;
};

class ComplexEntityRenderObject : public ModelRenderObject {
 public:
  using ModelRenderObject::ModelRenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ComplexEntityRenderObject"; }
};

class TexturedRenderObject : public SurfaceRenderObject {
 public:
  using SurfaceRenderObject::SurfaceRenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "TexturedRenderObject"; }
};

class GeoTexturedRenderObject : public SurfaceRenderObject {
 public:
  using SurfaceRenderObject::SurfaceRenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "GeoTexturedRenderObject"; }
};

class MipMappedRenderObject : public TexturedRenderObject {
 public:
  using TexturedRenderObject::TexturedRenderObject;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "MipMappedRenderObject"; }
};
