/*
 * Ties each render object to its model object and its OpenGL companion by counted references and
 * ownership. A symbol definition also keeps counted references to its member render objects.
 */
#include "render/render_objects.h"

#include "modelobjects/model_object.h"
#include "render/render_object_gl.h"

RenderObject::RenderObject(ModelObjectBase* model) { SetModelObject(model); }

RenderObject::~RenderObject() {
  // The companion may look at the model object while it goes.
  imp_.reset();
  // The destructor reuses SetModelObject, so releasing the model object follows the same path as
  // replacing it.
  SetModelObject(nullptr);
}

void RenderObject::SetModelObject(ModelObjectBase* model) {
  // The new object gets its reference before the old one is released, so passing the object
  // already held never drops its last reference in between.
  if (model) model->AddRef();
  if (model_) model_->Release();
  model_ = model;
}

void RenderObject::SetImp(std::unique_ptr<RenderObjectImp> imp) { imp_ = std::move(imp); }

SymbolDefRenderObject::~SymbolDefRenderObject() {
  // Each member had a reference added in AddMember, so each is released once here.
  for (RenderObject* member : members_) member->Release();
}

void SymbolDefRenderObject::AddMember(RenderObject* member) {
  if (!member) return;
  member->AddRef();
  members_.push_back(member);
}
