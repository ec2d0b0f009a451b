/*
 * Default bodies for topology objects: no stored values, no connections and no ordering.
 */
#include "tin/zn_topo_object.h"

#include "tin/console.h"

ZnObject* ZnTopoObject::Clone() const {
  // The copy is always a plain ZnTopoObject with the same value count, whatever this object's own
  // type.
  auto* copy = new ZnTopoObject(valueCount_);
  for (int i = 0; i < valueCount_; ++i) copy->SetValue(i, GetValue(i));
  return copy;
}

int ZnTopoObject::Compare(const ZnObject*) const {
  ZnConsolePrint("call to virtual ZnObject::Compare\n");
  return 0;
}

double ZnTopoObject::GetValue(int) const { return kNoValue; }
void ZnTopoObject::SetValue(int, double) {}
void ZnTopoObject::AddConnect(int32_t) {}
void ZnTopoObject::RemoveConnect(int32_t) {}
