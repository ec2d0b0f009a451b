/*
 * Defines the runtime class records, each pointing to its base's record. IsKindOf walks the
 * object's chain of records toward the root, looking for the record given.
 */
#include "platform/framework/cobject.h"

namespace framework {

const CRuntimeClass CObject::classCObject = {"CObject", nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  // Identity of the record pointers decides; the root's null base ends the walk.
  for (const CRuntimeClass* c = this; c; c = c->baseClass)
    if (c == base) return true;
  return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}
void CObject::Dump(CDumpContext&) const {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

}  // namespace framework
