// An edge between two point ids. Its positive direction runs from the
// lower point id to the higher one, whatever order the ids are stored in.
#pragma once

#include <cstdint>

#include "tin/zn_topo_object.h"

class ZnBasicEdge : public ZnTopoObject {
 public:
  explicit ZnBasicEdge(int32_t first = 0, int32_t second = 0, int valueCount = 2)
      : ZnTopoObject(valueCount), first(first), second(second) {}

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnBasicEdge"; }
  void DestroyInPlace() override { this->~ZnBasicEdge(); }
  // 0: the lower point id, 1: the higher.
  double GetValue(int index) const override;
  // 0, 1: the first or the second stored point id.
  void SetValue(int index, double value) override;
  // A plain edge keeps no connections: the calls are reported as misuse.
  void AddConnect(int32_t id) override;
  void RemoveConnect(int32_t id) override;

  int32_t Lower() const { return first < second ? first : second; }
  int32_t Higher() const { return first < second ? second : first; }
  // The end that is not `point` (the first end when neither matches).
  int32_t Other(int32_t point) const { return point == first ? second : first; }

  int32_t first, second;
  // Shared by passes that each set or clear it for their own use.
  uint8_t mark = 0;
  uint8_t mark2 = 1;
  // Cell of the 4 x 4 division used by triangulation.
  uint8_t cell = 0;
  uint8_t flags = 0;
};
