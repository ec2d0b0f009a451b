// The base of faces: an output mark and a colour.
#pragma once

#include <cstdint>

#include "tin/zn_topo_object.h"

class ZnBasicShape : public ZnTopoObject {
 public:
  explicit ZnBasicShape(int valueCount = 3) : ZnTopoObject(valueCount) {}

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnBasicShape"; }
  void DestroyInPlace() override { this->~ZnBasicShape(); }

  uint8_t outputMark = 0;
  int16_t colour = 0;
};
