/*
 * Keeps an edge's signed bulge and the ids of the shapes on it, each held as a bare object in a
 * list.
 */
#include "tin/zn_edge.h"

std::size_t ZnEdge::GetMemoryUsed() const { return sizeof(*this) + shapes.StorageSize(); }

double ZnEdge::GetValue(int index) const {
  // An edge stored from 7 to 3 with value 0.5 reads -0.5 here.
  if (index == 2) return first < second ? value : -value;
  return ZnBasicEdge::GetValue(index);
}

void ZnEdge::SetValue(int index, double v) {
  if (index == 2) {
    value = v;
  } else {
    ZnBasicEdge::SetValue(index, v);
  }
}

void ZnEdge::AddConnect(int32_t shapeId) {
  if (shapes.FindById(shapeId)) return;
  shapes.AddToFreeSlot(new ZnObject(shapeId));
}

void ZnEdge::RemoveConnect(int32_t shapeId) {
  if (int slot = shapes.FindById(shapeId)) shapes.Remove(slot, true);
}
