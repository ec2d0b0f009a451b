/*
 * Lets mesh companions find their data and draw it. Each companion reads its owner's model object,
 * turns a solid model or surface into a SurfaceMesh, uploads it once into MeshGL buffers and draws
 * them with the program for the colouring and shade mode.
 */
#include "render/render_object_companions.h"

#include "modelobjects/model_model_object.h"
#include "render/scene_model_objects.h"

namespace {

const ModelObject* ModelObjectOf(const RenderObjectGL& companion) {
  RenderObject* owner = companion.GetRenderObject();
  // Null when the companion has no owner or the owner's model object is not a ModelObject.
  return owner ? dynamic_cast<const ModelObject*>(owner->GetModelObject()) : nullptr;
}

}  // namespace

ModelRenderObjectGL::~ModelRenderObjectGL() = default;

bool ModelRenderObjectGL::MakeMesh(SurfaceMesh* out) const {
  auto* object = dynamic_cast<const ModelModelObject*>(ModelObjectOf(*this));
  if (!object || !object->GetModel()) return false;
  *out = MeshOfModel(*object->GetModel());
  // An empty triangle list counts as nothing to draw, although out has already been overwritten.
  return !out->mesh.triangles.empty();
}

bool SurfaceRenderObjectGL::MakeMesh(SurfaceMesh* out) const {
  auto* object = dynamic_cast<const SurfaceModelObject*>(ModelObjectOf(*this));
  if (!object || !object->GetSurface()) return false;
  *out = MeshOfSurface(*object->GetSurface());
  return !out->mesh.triangles.empty();
}

bool ModelRenderObjectGL::LoadPrograms() {
  bool all = true;
  for (const ProgramPair& pair : ModelPrograms())
    all = GetProgram(pair.vertexFile.c_str(), pair.fragmentFile.c_str()) && all;
  return all;
}

bool MipMappedRenderObjectGL::LoadPrograms() {
  const ModelObject* object = ModelObjectOf(*this);
  // Bit 0 decides the form: shadeMode 3 gives Flat and 2 gives plain. Without a model object, the
  // plain form is used.
  return programs_.Update(*this, object && (object->shadeMode & 1));
}

void ModelRenderObjectGL::Invalidate() { buffers_.reset(); }

bool ModelRenderObjectGL::Prepare() {
  if (buffers_) return true;
  SurfaceMesh made;
  if (!MakeMesh(&made)) return false;
  auto buffers = std::make_unique<MeshGL>();
  if (!buffers->Upload(made.mesh)) return false;
  bounds_ = BoundsOf(made.mesh);
  origin_ = made.origin;
  // buffers_ is set last, only after a successful upload. A failed Prepare therefore leaves it
  // empty, and the next call tries again.
  buffers_ = std::move(buffers);
  return true;
}

bool ModelRenderObjectGL::Draw(const ViewMatrices& camera, Colouring colouring) {
  const ModelObject* object = ModelObjectOf(*this);
  bool flat = object && (object->shadeMode & 1);
  // The program first: its first load is where OpenGL gets started.
  uint32_t program = ColouringProgramOf(*this, colouring, flat);
  if (!program || !Prepare()) return false;
  DrawColoured(program, *buffers_, bounds_, colouring, camera, textures_);
  return true;
}
