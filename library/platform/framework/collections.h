// The framework's collection classes that the library keeps as globals: an
// image list, an integer array and a typed array of menu handles. Only what
// the library uses: each starts empty.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/framework/cobject.h"
#include "platform/menu_handle.h"

namespace framework {

// A growable array of values, indexed from 0.
template <typename T>
class CArray : public CObject {
 public:
  std::ptrdiff_t GetSize() const { return std::ptrdiff_t(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  std::ptrdiff_t Add(const T& item) {
    items_.push_back(item);
    return GetSize() - 1;
  }
  // Null-safe read: an index outside the array gives T().
  T GetAt(std::ptrdiff_t index) const {
    return index >= 0 && index < GetSize() ? items_[std::size_t(index)] : T();
  }
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<T> items_;
};

class CUIntArray : public CArray<unsigned> {};

using CMenuHandleArray = CArray<platform::MenuHandle>;

// A list of same-sized images for controls; no image is ever added here, so
// it only knows how many it holds.
class CImageList : public CObject {
 public:
  CImageList() = default;
  ~CImageList() override = default;
  int GetImageCount() const { return 0; }
};

}  // namespace framework
