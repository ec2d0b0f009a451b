// Fixed-size element pools: millions of small surface objects live in rows
// of 0x4ff00 bytes instead of one heap block each. A row starts with a free
// bitmap (one bit per element, 1 = free) and hands out never-used slots
// from a bump pointer before it searches the bitmap. A frozen pool ignores
// frees, so that tearing a whole surface down is a release of rows rather
// than a walk over its objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/zn_object.h"

class AllocatorRow : public ZnObject {
 public:
  static constexpr std::size_t kRowBytes = 0x4ff00;

  explicit AllocatorRow(std::size_t elementSize);
  ~AllocatorRow() override;
  std::size_t GetSize() const override { return sizeof(*this); }
  std::size_t GetMemoryUsed() const override { return sizeof(*this) + kRowBytes; }
  const char* GetClassName() const override { return "AllocatorRow"; }

  // A free element, or null when the row is full.
  void* Allocate();
  void Free(void* element);
  bool Contains(const void* element) const {
    return element >= elements_ && element < elements_ + usable_ * elementSize_;
  }
  bool IsFull() const { return full_; }
  int CountUsable() const { return int(usable_); }
  const char* GetElements() const { return elements_; }

 private:
  bool TakeFromWord(std::size_t word, void** out);

  std::size_t elementSize_;
  std::size_t usable_;
  std::size_t words_;
  uint16_t* bitmap_;  // the row's block starts with the bitmap
  char* elements_;
  char* bump_;
  std::size_t hint_ = 0;
  bool full_ = false;
};

class ZnAllocator {
 public:
  static constexpr int kMaxRows = 16300;

  explicit ZnAllocator(std::size_t elementSize);
  ~ZnAllocator();
  ZnAllocator(const ZnAllocator&) = delete;
  ZnAllocator& operator=(const ZnAllocator&) = delete;

  // Storage for one element, or null when the pool cannot grow.
  void* Allocate();
  // Returns an element to its row; ignored while frozen or for storage
  // that is not the pool's.
  void Free(void* element);
  void Freeze(bool frozen) { frozen_ = frozen; }
  bool IsFrozen() const { return frozen_; }

  std::size_t GetElementSize() const { return elementSize_; }
  int CountRows() const { return int(rows_.size()); }
  // Rows beyond this limit are not made (tests lower it to provoke
  // exhaustion); at most kMaxRows.
  void SetRowLimit(int limit);
  std::size_t GetMemoryUsed() const;

 private:
  AllocatorRow* RowOf(const void* element) const;

  std::size_t elementSize_;
  std::vector<AllocatorRow*> rows_;
  // Rows ordered by address, for finding the row of a freed element.
  std::vector<AllocatorRow*> byAddress_;
  std::vector<int32_t> freeRows_;     // indexes of rows known to have free elements
  std::vector<uint8_t> inFreeRows_;   // per row: listed in freeRows_
  int32_t current_ = -1;
  int rowLimit_ = kMaxRows;
  bool frozen_ = false;
};
