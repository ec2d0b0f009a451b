/*
 * Turns model objects into render objects and gives each a drawing companion chosen by a type
 * number. CreateRenderObject picks the render-object kind with a chain of dynamic_casts. Attach
 * then asks the OpenGL builder behind imp_ for the companion with the matching number and hands it
 * to the render object through SetImp. Every allocation uses nothrow new, so a failure shows up as
 * null with a Trace line rather than an exception. A render object whose companion could not be
 * made is still returned.
 */
#include "render/render_object_builder.h"

#include <memory>
#include <new>

#include "modelobjects/block_ref_model_object.h"
#include "modelobjects/entity_model_object.h"
#include "modelobjects/model_model_object.h"
#include "qs_string/format.h"
#include "render/render_object_companions.h"
#include "render/scene_model_objects.h"

namespace {

template <class Companion, class... Arguments>
RenderObjectImp* Make(Arguments... arguments) {
  // Nothrow new gives null when allocation fails, and the callers turn that null into a trace.
  return new (std::nothrow) Companion(arguments...);
}

// A solid-model object that shows a complex entity: its name, placement,
// material and colours.
ModelModelObject* ModelFor(const ComplexEntityModelObject& entity) {
  // The copy gives the complex entity a solid-model object of its own, which a model-kind
  // companion can draw, while the const entity itself is left unchanged.
  auto* model = new (std::nothrow) ModelModelObject;
  if (!model) return nullptr;
  model->name = entity.name;
  model->layer = entity.layer;
  model->baseColor = entity.baseColor;
  model->visible = entity.visible;
  model->alpha = entity.alpha;
  model->haveCenter = entity.haveCenter;
  for (int k = 0; k < 3; ++k) {
    model->center[k] = entity.center[k];
    model->rotation[k] = entity.rotation[k];
    model->extrusion[k] = entity.extrusion[k];
  }
  model->xscale = entity.xscale;
  model->ambient = entity.ambient, model->specular = entity.specular;
  model->emitted = entity.emitted, model->diffuse = entity.diffuse;
  model->shadeMode = entity.shadeMode, model->fillMode = entity.fillMode;
  model->colorStart = entity.colorStart, model->colorMid1 = entity.colorMid1;
  model->colorMid2 = entity.colorMid2, model->colorEnd = entity.colorEnd;
  model->colorEdge = entity.colorEdge;
  return model;
}

}  // namespace

RenderObjectImp* RenderObjectBuilderGL::CreateRenderObjectGL(int typeNumber,
                                                             RenderObject* renderObject,
                                                             const RenderObjectList* list) {
  RenderObjectImp* made = nullptr;
  // A companion is made for a render object; without one there is nothing
  // to attach it to.
  if (renderObject) {
    RenderObject* r = renderObject;
    switch (typeNumber) {
      case RenderObjectGL::kTypeNumber:
        made = Make<RenderObjectGL>(r, list);
        break;
      case BlockRefRenderObjectGL::kTypeNumber: {
        // The definition comes from the render object when it is a BlockRefRenderObject; any other
        // kind gets a companion without one.
        auto* blockRef = dynamic_cast<BlockRefRenderObject*>(r);
        made = Make<BlockRefRenderObjectGL>(r, blockRef ? blockRef->blockDefinition : nullptr,
                                            list);
        break;
      }
      case SelectionSetRenderObjectGL::kTypeNumber:
        made = Make<SelectionSetRenderObjectGL>(r, list);
        break;
      case EntityRenderObjectGL::kTypeNumber:
        made = Make<EntityRenderObjectGL>(r, list);
        break;
      case TexturedRenderObjectGL::kTypeNumber:
        made = Make<TexturedRenderObjectGL>(r, list);
        break;
      case MipMappedRenderObjectGL::kTypeNumber:
        made = Make<MipMappedRenderObjectGL>(r, list);
        break;
      case GeoTexturedRenderObjectGL::kTypeNumber:
        made = Make<GeoTexturedRenderObjectGL>(r, list);
        break;
      case SurfaceRenderObjectGL::kTypeNumber:
        made = Make<SurfaceRenderObjectGL>(r, list);
        break;
      case SymbolDefRenderObjectGL::kTypeNumber:
        made = Make<SymbolDefRenderObjectGL>(r, list);
        break;
      case ModelRenderObjectGL::kTypeNumber:
        made = Make<ModelRenderObjectGL>(r, list);
        break;
      case BlockMapRenderObjectGL::kTypeNumber:
        made = Make<BlockMapRenderObjectGL>(r, list);
        break;
      case SkyRenderer::kTypeNumber:
        made = Make<SkyRenderer>(r, list);
        break;
      case ComplexEntityRenderObjectGL::kTypeNumber:
        made = Make<ComplexEntityRenderObjectGL>(r, list);
        break;
      default:
        // made stays null, so the second trace below follows.
        Trace("Unrecognized RenderObject Type.\n");
        break;
    }
  } else if (typeNumber < 0 || typeNumber > 12) {
    Trace("Unrecognized RenderObject Type.\n");
  }
  if (!made) Trace("Could not create RenderObjectGL.\n");
  return made;
}

RenderObjectImp* RenderObjectBuilderGL::CreateBlockRefRenderObjectGL(
    RenderObject* renderObject, RenderObject* blockDefinition) {
  // With no render object no companion is made, and only the creation failure is traced.
  RenderObjectImp* made =
      renderObject ? Make<BlockRefRenderObjectGL>(renderObject, blockDefinition) : nullptr;
  if (!made) Trace("Could not create RenderObjectGL.\n");
  return made;
}

void RenderObjectBuilder::Attach(RenderObject* renderObject, int typeNumber,
                                 const RenderObjectList* list) {
  if (!imp_) return;
  // The render object takes ownership of the companion; when none came, it stays without one.
  if (RenderObjectImp* companion = imp_->CreateRenderObjectGL(typeNumber, renderObject, list))
    renderObject->SetImp(std::unique_ptr<RenderObjectImp>(companion));
}

BlockRefRenderObject* RenderObjectBuilder::CreateBlockRefRenderObject(
    RenderObject* blockDefinition) {
  auto* model = new (std::nothrow) BlockRefModelObject;
  // The model object is made first so the render object can be built around it. If the render
  // object fails, the model is deleted below, and deleting a null model does nothing.
  auto* made = model ? new (std::nothrow) BlockRefRenderObject(model) : nullptr;
  if (!made) {
    delete model;
    Trace("Could not create RenderObject");
    return nullptr;
  }
  made->blockDefinition = blockDefinition;
  // Without an OpenGL builder or a companion, the block reference is still returned, just without
  // a companion.
  if (imp_)
    if (RenderObjectImp* companion = imp_->CreateBlockRefRenderObjectGL(made, blockDefinition))
      made->SetImp(std::unique_ptr<RenderObjectImp>(companion));
  return made;
}

RenderObject* RenderObjectBuilder::CreateRenderObject(ModelObjectBase* m,
                                                      const RenderObjectList* list) {
  RenderObject* made = nullptr;
  int typeNumber = RenderObjectGL::kTypeNumber;
  bool withList = true;
  // The first kind that matches decides: kinds derived from others come
  // before their bases.
  if (dynamic_cast<BlockRefModelObject*>(m)) {
    auto* blockRef = new (std::nothrow) BlockRefRenderObject(m);
    // The definition is not known here; CreateBlockRefRenderObject is the path that records one.
    if (blockRef) blockRef->blockDefinition = nullptr;
    made = blockRef, typeNumber = BlockRefRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<SelectionSetModelObject*>(m)) {
    made = new (std::nothrow) SelectionSetRenderObject(m);
    typeNumber = SelectionSetRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<EntityModelObject*>(m)) {
    made = new (std::nothrow) EntityRenderObject(m);
    typeNumber = EntityRenderObjectGL::kTypeNumber;
  } else if (auto* complex = dynamic_cast<ComplexEntityModelObject*>(m)) {
    // The render object is built around the solid-model copy from ModelFor, not around m. If the
    // render object cannot be made, that copy is deleted.
    if (ModelModelObject* model = ModelFor(*complex)) {
      made = new (std::nothrow) ComplexEntityRenderObject(model);
      if (!made) delete model;
    }
    typeNumber = ComplexEntityRenderObjectGL::kTypeNumber;
  } else if (auto* textured = dynamic_cast<TexturedModelObj*>(m)) {
    // The mipMap flag picks between the two textured kinds, whose companions are numbered 5 and 4.
    if (textured->mipMap) {
      made = new (std::nothrow) MipMappedRenderObject(m);
      typeNumber = MipMappedRenderObjectGL::kTypeNumber;
    } else {
      made = new (std::nothrow) TexturedRenderObject(m);
      typeNumber = TexturedRenderObjectGL::kTypeNumber;
    }
  } else if (dynamic_cast<GeoTexturedModelObj*>(m)) {
    made = new (std::nothrow) GeoTexturedRenderObject(m);
    typeNumber = GeoTexturedRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<SurfaceModelObject*>(m)) {
    made = new (std::nothrow) SurfaceRenderObject(m);
    typeNumber = SurfaceRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<SymbolDefModelObject*>(m)) {
    // A new symbol's render-object list starts empty.
    made = new (std::nothrow) SymbolDefRenderObject(m);
    typeNumber = SymbolDefRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<ModelModelObject*>(m)) {
    made = new (std::nothrow) ModelRenderObject(m);
    typeNumber = ModelRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<BlockMapModelObject*>(m)) {
    made = new (std::nothrow) BlockMapRenderObject(m);
    typeNumber = BlockMapRenderObjectGL::kTypeNumber;
  } else if (dynamic_cast<SkyModelObject*>(m)) {
    made = new (std::nothrow) RenderObject(m);
    // A plain RenderObject becomes a sky only through companion number 11, and it gets no list.
    typeNumber = SkyRenderer::kTypeNumber, withList = false;
  } else {
    // Any other model object, or none at all.
    made = new (std::nothrow) RenderObject(m);
    // typeNumber stays 0, which selects the plain companion.
    withList = false;
  }
  // Without a render object, no companion is requested.
  if (!made) {
    Trace("Could not create RenderObject");
    return nullptr;
  }
  // The list reaches only the kinds that keep withList true; sky and plain objects get none.
  Attach(made, typeNumber, withList ? list : nullptr);
  return made;
}

EntityRenderObject* RenderObjectBuilder::CreateEntityRenderObject(
    const std::vector<EntityVertex>& polyline, int colour) {
  auto* model = new (std::nothrow) EntityModelObject;
  auto* made = model ? new (std::nothrow) EntityRenderObject(model) : nullptr;
  if (!made) {
    delete model;
    Trace("Could not create RenderObject");
    return nullptr;
  }
  // Filled in only after both allocations succeeded, with the polyline copied into the model.
  model->polyline = polyline;
  model->color = colour;
  // Entities get companion 3 without a list.
  Attach(made, EntityRenderObjectGL::kTypeNumber, nullptr);
  return made;
}

RenderObject* RenderObjectBuilder::CreatePlainRenderObject() {
  auto* made = new (std::nothrow) RenderObject;
  if (!made) {
    Trace("Could not create RenderObject");
    return nullptr;
  }
  Attach(made, RenderObjectGL::kTypeNumber, nullptr);
  return made;
}

RenderObjectImp* RenderObjectBuilder::CreateRenderObjectGL(int typeNumber,
                                                           RenderObject* renderObject) {
  // The companion is returned to the caller unattached; unlike Attach, nothing is handed to the
  // render object.
  return imp_ ? imp_->CreateRenderObjectGL(typeNumber, renderObject, nullptr) : nullptr;
}
