// A surface edge: at most one triangle on each side. The negative-side slot
// holds -id of the triangle that runs against the edge's positive direction,
// the positive-side slot +id of the one that runs along it.
#pragma once

#include <cstdint>

#include "tin/zn_basic_edge.h"

class ZnBasicModel;

class ZnUniEdge : public ZnBasicEdge {
 public:
  static constexpr uint8_t kHard = 0x02;  // a breakline
  static constexpr uint8_t kHeld = 0x40;  // kept in place for now, without history

  explicit ZnUniEdge(int32_t first = 0, int32_t second = 0) : ZnBasicEdge(first, second) {}

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnUniEdge"; }
  void DestroyInPlace() override { this->~ZnUniEdge(); }
  // t <= 0 goes to the negative side, t > 0 to the positive side.
  void AddConnect(int32_t t) override;
  // Clears the side that holds +-|t|.
  void RemoveConnect(int32_t t) override;
  // Turns the edge's positive direction round: both triangles' references
  // to it change sign and the sides swap.
  virtual void ReverseEdge(ZnBasicModel* model);
  // Copies both mark bytes and sets (never clears) the hard bit.
  virtual void CopyMarks(const ZnUniEdge& other);

  bool IsHard() const { return flags & kHard; }
  bool IsHeld() const { return flags & kHeld; }
  bool HasTriangle() const { return negative != 0 || positive != 0; }

  int32_t negative = 0;
  int32_t positive = 0;
};
