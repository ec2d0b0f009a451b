/*
 * Default answers for the reference-counted base object, and Release, which frees the object only
 * once DropRef has brought its count to zero.
 */
#include "containers/zn_object.h"

ZnObject* ZnObject::Clone() const { return nullptr; }
int ZnObject::Compare(const ZnObject*) const { return 0; }
std::size_t ZnObject::GetSize() const { return sizeof(ZnObject); }
std::size_t ZnObject::GetMemoryUsed() const { return 0; }
const char* ZnObject::GetClassName() const { return "ZnObject"; }
const char* ZnObject::GetName() const { return nullptr; }

void ZnObject::Release() {
  if (DropRef() != 0) return;
  if (pooled_) {
    DestroyInPlace();
  } else {
    delete this;
  }
}

void ZnObject::AddRef() { ++refCount_; }

int ZnObject::DropRef() {
  // The count stops at zero, so releasing an object that was never AddRef'd still reaches the free
  // path.
  if (refCount_ > 0) --refCount_;
  return refCount_;
}

int ZnObject::GetRefCount() const { return refCount_; }

void ZnObject::DestroyInPlace() {}
