// A vertex: its location and the ids of the edges that end at it.
#pragma once

#include <cstdint>

#include "containers/zn_list_fixed_grow_long.h"
#include "tin/geometry_constants.h"
#include "tin/zn_topo_object.h"

class ZnPoint : public ZnTopoObject {
 public:
  ZnPoint() : ZnTopoObject(3) {}
  ZnPoint(double x, double y, double z) : ZnTopoObject(3), x(x), y(y), z(z) {}

  // A point at the same location (marks and edges are not copied).
  ZnObject* Clone() const override;
  std::size_t GetSize() const override { return sizeof(*this); }
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnPoint"; }
  void DestroyInPlace() override { this->~ZnPoint(); }
  // 0..2: x, y, z.
  double GetValue(int index) const override;
  void SetValue(int index, double value) override;
  // Edge ids ending here; a removed id leaves a hole that the next one fills.
  void AddConnect(int32_t edgeId) override;
  void RemoveConnect(int32_t edgeId) override;
  // Copies the output mark and the category.
  virtual void CopyMarks(const ZnPoint& other);
  virtual void SetXYZ(const ZnPoint3& location);
  virtual void SetZ(double value);

  ZnPoint3 Location() const { return ZnPoint3{x, y, z}; }

  ZnListFixedGrowLong connect;
  // Output mark; during triangulation bit 0x04 = inserted, 2 = frame point.
  uint8_t outputMark = 1;
  uint8_t category = 1;
  // The triangle that last contained the point (a location hint), -1 none.
  int32_t triangle = -1;
  int32_t work = 0;
  double x = 0, y = 0, z = 0;
};
