// The builders of a build without the 3D view's OpenGL side and without the
// model objects' classes (the Windows build, for now): they make nothing
// and say so, as when an allocation fails.
#include "qs_string/format.h"
#include "render/render_object_builder.h"

RenderObjectImp* RenderObjectBuilderGL::CreateRenderObjectGL(int typeNumber, RenderObject*,
                                                             const RenderObjectList*) {
  if (typeNumber < 0 || typeNumber > 12) Trace("Unrecognized RenderObject Type.\n");
  Trace("Could not create RenderObjectGL.\n");
  return nullptr;
}

RenderObjectImp* RenderObjectBuilderGL::CreateBlockRefRenderObjectGL(RenderObject*,
                                                                     RenderObject*) {
  Trace("Could not create RenderObjectGL.\n");
  return nullptr;
}

BlockRefRenderObject* RenderObjectBuilder::CreateBlockRefRenderObject(RenderObject*) {
  Trace("Could not create RenderObject");
  return nullptr;
}

RenderObject* RenderObjectBuilder::CreateRenderObject(ModelObjectBase*, const RenderObjectList*) {
  Trace("Could not create RenderObject");
  return nullptr;
}

EntityRenderObject* RenderObjectBuilder::CreateEntityRenderObject(
    const std::vector<EntityVertex>&, int) {
  Trace("Could not create RenderObject");
  return nullptr;
}

RenderObject* RenderObjectBuilder::CreatePlainRenderObject() {
  Trace("Could not create RenderObject");
  return nullptr;
}

RenderObjectImp* RenderObjectBuilder::CreateRenderObjectGL(int typeNumber,
                                                           RenderObject* renderObject) {
  return imp_ ? imp_->CreateRenderObjectGL(typeNumber, renderObject, nullptr) : nullptr;
}
