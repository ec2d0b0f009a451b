// The two render-object builders of the 3D scene, made once as start-up
// objects: the OpenGL builder makes the drawing companions, the
// render-object builder makes the render objects and asks the OpenGL
// builder for each companion by its number.
#pragma once

#include <vector>

#include "render/render_objects.h"

class ModelObjectBase;
class RenderObjectImp;
struct EntityVertex;

class RenderObjectBuilderImp {
 public:
  virtual ~RenderObjectBuilderImp() = default;
  // The companion of kind `typeNumber` for `renderObject`; none when it
  // cannot be made. The caller attaches it.
  virtual RenderObjectImp* CreateRenderObjectGL(int typeNumber, RenderObject* renderObject,
                                                const RenderObjectList* list) = 0;
  // A block-reference companion that records the definition's render
  // object (or none).
  virtual RenderObjectImp* CreateBlockRefRenderObjectGL(RenderObject* renderObject,
                                                        RenderObject* blockDefinition) = 0;
};

class RenderObjectBuilderGL : public RenderObjectBuilderImp {
 public:
  RenderObjectBuilderGL() = default;
  ~RenderObjectBuilderGL() override = default;
  // Numbers 0 to 12 (render_object_companions.h). Any other number writes
  // "Unrecognized RenderObject Type.\n" and then "Could not create
  // RenderObjectGL.\n" to the debugger output; a companion that cannot be
  // made (also: no render object to attach it to) writes the second line.
  // None in either case.
  RenderObjectImp* CreateRenderObjectGL(int typeNumber, RenderObject* renderObject,
                                        const RenderObjectList* list) override;
  RenderObjectImp* CreateBlockRefRenderObjectGL(RenderObject* renderObject,
                                                RenderObject* blockDefinition) override;
};

class RenderObjectBuilder {
 public:
  // The OpenGL builder is used, not owned; it outlives this builder. A
  // builder without one makes render objects without companions.
  explicit RenderObjectBuilder(RenderObjectBuilderImp* imp = nullptr) : imp_(imp) {}
  explicit RenderObjectBuilder(RenderObjectBuilderImp& imp) : imp_(&imp) {}
  RenderObjectBuilder(const RenderObjectBuilder&) = delete;
  RenderObjectBuilder& operator=(const RenderObjectBuilder&) = delete;
  virtual ~RenderObjectBuilder() = default;

  // A block reference to the block whose definition is shown by
  // `blockDefinition` (may be none): a new BlockRefModelObject in a new
  // BlockRefRenderObject, with a companion from
  // CreateBlockRefRenderObjectGL. New objects have no references yet: the
  // caller takes the first.
  virtual BlockRefRenderObject* CreateBlockRefRenderObject(RenderObject* blockDefinition);
  // The render object of the model object's kind, holding it, with the
  // companion of that kind when the OpenGL builder made one (see
  // docs/render.md for the order of the kinds). None, with "Could not create
  // RenderObject" on the debugger output, when no render object could be
  // made.
  virtual RenderObject* CreateRenderObject(ModelObjectBase* model, const RenderObjectList* list);
  // An entity render object holding a new EntityModelObject with the
  // polyline's vertices and `colour`.
  virtual EntityRenderObject* CreateEntityRenderObject(const std::vector<EntityVertex>& polyline,
                                                       int colour);
  // A RenderObject without a model object, with a type-0 companion.
  virtual RenderObject* CreatePlainRenderObject();
  // The OpenGL builder's companion for `renderObject`, made without a list;
  // none when this builder has no OpenGL builder.
  virtual RenderObjectImp* CreateRenderObjectGL(int typeNumber, RenderObject* renderObject);

  RenderObjectBuilderImp* GetImp() const { return imp_; }

 private:
  // Asks for the companion and attaches it when one came.
  void Attach(RenderObject* renderObject, int typeNumber, const RenderObjectList* list);

  RenderObjectBuilderImp* imp_;
};
