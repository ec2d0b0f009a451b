/*
 * Gives a vertex indexed access to its coordinates, keeps the ids of the edges ending at it in a
 * growable list whose freed slots are reused, and copies its marks or its location from elsewhere.
 */
#include "tin/zn_point.h"

ZnObject* ZnPoint::Clone() const { return new ZnPoint(x, y, z); }

std::size_t ZnPoint::GetMemoryUsed() const { return sizeof(*this) + connect.StorageSize(); }

double ZnPoint::GetValue(int index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: return kNoValue;
  }
}

void ZnPoint::SetValue(int index, double value) {
  switch (index) {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: break;
  }
}

void ZnPoint::AddConnect(int32_t edgeId) { connect.AddToFreeSlot(edgeId); }

void ZnPoint::RemoveConnect(int32_t edgeId) {
  // Find yields slot 0 for an id that is not listed, so removing an unknown edge does nothing.
  if (int slot = connect.Find(edgeId)) connect.Remove(slot);
}

void ZnPoint::CopyMarks(const ZnPoint& other) {
  outputMark = other.outputMark;
  category = other.category;
}

void ZnPoint::SetXYZ(const ZnPoint3& location) {
  x = location.x;
  y = location.y;
  z = location.z;
}

void ZnPoint::SetZ(double value) { z = value; }
