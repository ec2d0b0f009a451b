// A model face, line or point: a list of signed edge references and a kind.
// Solid models use it; surfaces do not.
#pragma once

#include <cstdint>

#include "containers/zn_list_long.h"
#include "tin/zn_basic_shape.h"

class ZnShape : public ZnBasicShape {
 public:
  static constexpr uint8_t kLine = 1;
  static constexpr uint8_t kPoint = 5;

  explicit ZnShape(int16_t modelColour = 0) { colour = modelColour; }

  std::size_t GetSize() const override { return sizeof(*this); }
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnShape"; }
  void DestroyInPlace() override { this->~ZnShape(); }
  // The i-th edge reference (from 0); 0.0 beyond the list.
  double GetValue(int index) const override;
  void AddConnect(int32_t signedEdge) override { edges.Add(signedEdge); }
  void RemoveConnect(int32_t signedEdge) override;

  ZnListLong edges;
  // 1 a line, 5 a point, anything else an outline face.
  uint8_t kind = 0;
};
