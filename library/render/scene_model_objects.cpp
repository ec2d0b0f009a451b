/*
 * Keeps a counted reference to the shown surface, adding the new one before releasing the old.
 */
#include "render/scene_model_objects.h"

#include "tin/zn_tin.h"

SurfaceModelObject::~SurfaceModelObject() { SetSurface(nullptr); }

void SurfaceModelObject::SetSurface(ZnTIN* surface) {
  if (surface) surface->AddRef();
  if (surface_) surface_->Release();
  surface_ = surface;
}
