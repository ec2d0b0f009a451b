/*
 * Sizes a shape and reads or removes its signed edge references; positions counted from 0 map to
 * list slots counted from 1.
 */
#include "tin/zn_shape.h"

std::size_t ZnShape::GetMemoryUsed() const { return sizeof(*this) + edges.StorageSize(); }

double ZnShape::GetValue(int index) const {
  if (index < 0 || index >= edges.GetCount()) return 0.0;
  return edges.Get(index + 1);
}

void ZnShape::RemoveConnect(int32_t signedEdge) {
  if (int slot = edges.Find(signedEdge)) edges.Remove(slot);
}
