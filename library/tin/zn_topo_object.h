// An object with a fixed number of numeric values, the base of the points,
// edges and shapes of a model.
#pragma once

#include <cstdint>

#include "containers/zn_object.h"

// The value every numeric accessor gives when it has none.
inline constexpr double kNoValue = 98765432.1;

class ZnTopoObject : public ZnObject {
 public:
  explicit ZnTopoObject(int valueCount = 0) : valueCount_(uint8_t(valueCount)) {}

  // A ZnTopoObject with each value copied through GetValue/SetValue.
  ZnObject* Clone() const override;
  // No ordering is defined for topology objects.
  int Compare(const ZnObject* other) const override;
  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnTopoObject"; }
  // Runs the destructor and keeps the storage (it belongs to a pool).
  void DestroyInPlace() override { this->~ZnTopoObject(); }

  virtual double GetValue(int index) const;
  virtual void SetValue(int index, double value);
  virtual void AddConnect(int32_t id);
  virtual void RemoveConnect(int32_t id);

  int GetValueCount() const { return valueCount_; }
  int32_t GetLink() const { return link_; }
  void SetLink(int32_t link) { link_ = link; }

 private:
  uint8_t valueCount_;
  int32_t link_ = 0;
};
