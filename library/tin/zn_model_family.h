// The models derived from ZnModel that the scene's objects hold. Their own
// modelling operations are not built yet; they load, save and orient as
// ZnModel does.
#pragma once

#include "tin/zn_model.h"

class ZnModeller : public ZnModel {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnModeller"; }
  void DestroyInPlace() override { this->~ZnModeller(); }
};

class ZnSmartModel : public ZnModeller {
 public:
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnSmartModel"; }
  void DestroyInPlace() override { this->~ZnSmartModel(); }
};
