// The scene's model-object kinds beyond the plain model, the entity and the
// block reference: only what the render-object builder tells them apart by,
// and the surface a surface object shows.
#pragma once

#include "modelobjects/entity_model_object.h"
#include "modelobjects/model_model_object.h"
#include "modelobjects/model_object.h"

class ZnTIN;

// A surface in the scene. A kind of solid-model object, so the builder must
// look for it before the plain solid model.
class SurfaceModelObject : public ModelModelObject {
 public:
  SurfaceModelObject() = default;
  ~SurfaceModelObject() override;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SurfaceModelObject"; }

  ZnTIN* GetSurface() const { return surface_; }
  // Holds a reference to the surface (released when replaced or when the
  // object goes), so a surface shown by several objects lives as long as
  // the last of them.
  void SetSurface(ZnTIN* surface);

 private:
  ZnTIN* surface_ = nullptr;
};

// A surface draped with textures; mip-mapped ones draw differently.
class TexturedModelObj : public SurfaceModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "TexturedModelObj"; }
  bool mipMap = false;
};

// A surface draped with a geo-referenced image.
class GeoTexturedModelObj : public SurfaceModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "GeoTexturedModelObj"; }
};

// An entity made of several parts (a drawing's complex entity); shown
// through a solid model built for it.
class ComplexEntityModelObject : public EntityModelObjectBase {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ComplexEntityModelObject"; }
};

// A map of block references.
class BlockMapModelObject : public ModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "BlockMapModelObject"; }
};

// The scene's sky.
class SkyModelObject : public ModelObject {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "SkyModelObject"; }
};
