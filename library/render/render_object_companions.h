// The OpenGL companions of the render objects, one kind per kind of render
// object, each with the number the builders know it by. Companions of
// solid models and surfaces draw their triangles.
#pragma once

#include <array>
#include <memory>

#include "render/camera.h"
#include "render/program_catalogue.h"
#include "render/render_object_gl.h"
#include "render/surface_drawing.h"
#include "render/surface_mesh.h"

// A companion kind with its number.
#define ZN_COMPANION(Name, Base, number)                                     \
  class Name : public Base {                                                 \
   public:                                                                   \
    static constexpr int kTypeNumber = number;                               \
    using Base::Base;                                                        \
    const char* GetClassName() const override { return #Name; }              \
    int GetTypeNumber() const override { return kTypeNumber; }               \
  }

// The block-reference companion also knows the render object of the
// referenced block's definition (none when it was made without one).
class BlockRefRenderObjectGL : public RenderObjectGL {
 public:
  static constexpr int kTypeNumber = 1;
  BlockRefRenderObjectGL(RenderObject* owner, RenderObject* blockDefinition,
                         const RenderObjectList* list = nullptr)
      : RenderObjectGL(owner, list), blockDefinition_(blockDefinition) {}
  const char* GetClassName() const override { return "BlockRefRenderObjectGL"; }
  int GetTypeNumber() const override { return kTypeNumber; }
  RenderObject* GetBlockDefinition() const { return blockDefinition_; }

 private:
  RenderObject* blockDefinition_;
};

ZN_COMPANION(SelectionSetRenderObjectGL, RenderObjectGL, 2);
ZN_COMPANION(EntityRenderObjectGL, RenderObjectGL, 3);
ZN_COMPANION(BlockMapRenderObjectGL, RenderObjectGL, 10);
ZN_COMPANION(SkyRenderer, RenderObjectGL, 11);

// The companion of a solid model: its triangle faces in buffers of the
// current context, drawn with a colouring.
class ModelRenderObjectGL : public RenderObjectGL {
 public:
  static constexpr int kTypeNumber = 9;
  using RenderObjectGL::RenderObjectGL;
  // Releases the buffers and textures (the scene's context should be
  // current).
  ~ModelRenderObjectGL() override;
  const char* GetClassName() const override { return "ModelRenderObjectGL"; }
  int GetTypeNumber() const override { return kTypeNumber; }

  // The triangles to draw: the solid model of the render object's model
  // object. False when there is none or it has no triangle faces.
  virtual bool MakeMesh(SurfaceMesh* out) const;

  // Draws into the bound framebuffer with the camera, in the "Flat" form of
  // the programs when bit 0 of the model object's shade mode is set. The
  // buffers are made on the first draw (and after Invalidate). False when
  // there is nothing to draw or no program.
  bool Draw(const ViewMatrices& camera, Colouring colouring);
  // The model changed: the buffers are made again on the next draw.
  void Invalidate();
  // Asks the scene for every program this kind of companion draws with
  // (program_catalogue.h); true when each was had.
  virtual bool LoadPrograms();
  // Makes the buffers now when needed; false when there is nothing to draw
  // or OpenGL is not started yet (the first program request starts it).
  bool Prepare();
  // The box of the drawn positions and the plan origin they are relative to
  // (valid after Prepare).
  const MeshBounds& Bounds() const { return bounds_; }
  const std::array<double, 2>& Origin() const { return origin_; }

 private:
  std::unique_ptr<MeshGL> buffers_;
  SlopeTextures textures_;
  MeshBounds bounds_;
  std::array<double, 2> origin_{};
};

// The companion of a surface: the surface's triangles.
class SurfaceRenderObjectGL : public ModelRenderObjectGL {
 public:
  static constexpr int kTypeNumber = 7;
  using ModelRenderObjectGL::ModelRenderObjectGL;
  const char* GetClassName() const override { return "SurfaceRenderObjectGL"; }
  int GetTypeNumber() const override { return kTypeNumber; }
  // The surface of the render object's surface model object.
  bool MakeMesh(SurfaceMesh* out) const override;
};

ZN_COMPANION(SymbolDefRenderObjectGL, ModelRenderObjectGL, 8);
ZN_COMPANION(ComplexEntityRenderObjectGL, ModelRenderObjectGL, 12);
ZN_COMPANION(TexturedRenderObjectGL, SurfaceRenderObjectGL, 4);
ZN_COMPANION(GeoTexturedRenderObjectGL, SurfaceRenderObjectGL, 6);

// The mip-mapped surface's companion draws with its own set of programs,
// flat or plain after bit 0 of its model object's shade mode.
class MipMappedRenderObjectGL : public SurfaceRenderObjectGL {
 public:
  static constexpr int kTypeNumber = 5;
  using SurfaceRenderObjectGL::SurfaceRenderObjectGL;
  const char* GetClassName() const override { return "MipMappedRenderObjectGL"; }
  int GetTypeNumber() const override { return kTypeNumber; }
  // The six programs, asked for again when the flat bit has changed since
  // the last load.
  bool LoadPrograms() override;
  const MipMappedProgramSet& Programs() const { return programs_; }

 private:
  MipMappedProgramSet programs_;
};

#undef ZN_COMPANION
