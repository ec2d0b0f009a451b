// A model edge: any number of shapes on it, and a signed value (a bulge)
// that reads with the sign of the edge's positive direction.
#pragma once

#include <cstdint>

#include "containers/zn_list.h"
#include "tin/zn_basic_edge.h"

class ZnEdge : public ZnBasicEdge {
 public:
  ZnEdge(int32_t first = 0, int32_t second = 0, double value = 0)
      : ZnBasicEdge(first, second, 3), value(value) {}

  std::size_t GetSize() const override { return sizeof(*this); }
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnEdge"; }
  void DestroyInPlace() override { this->~ZnEdge(); }
  // 2: the value, negated when the first point id is the higher.
  double GetValue(int index) const override;
  void SetValue(int index, double value) override;
  // Shape ids, each once.
  void AddConnect(int32_t shapeId) override;
  void RemoveConnect(int32_t shapeId) override;

  ZnList shapes;  // bare ZnObjects whose ids are the shape ids
  double value;
};
