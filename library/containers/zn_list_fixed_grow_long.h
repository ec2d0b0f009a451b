// A slot list of 32-bit values with its first 8 slots inside the object, for
// the many short lists (such as a point's connected edges) that never need
// the heap; a ninth value moves on to an overflow ZnListLong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "containers/zn_list_long.h"

class ZnListFixedGrowLong {
 public:
  static constexpr int kInlineSlots = 8;

  ZnListFixedGrowLong() = default;
  ZnListFixedGrowLong(const ZnListFixedGrowLong&) = delete;
  ZnListFixedGrowLong& operator=(const ZnListFixedGrowLong&) = delete;
  virtual ~ZnListFixedGrowLong();

  virtual int Next(int i) const;
  virtual int Prev(int i) const;
  virtual int32_t Get(int i) const;
  virtual int Add(int32_t v);
  // Fills the lowest hole, the inline slots first.
  virtual int AddToFreeSlot(int32_t v);
  virtual void Remove(int i);
  virtual int Find(int32_t v) const;
  virtual int CountItems() const;
  virtual std::size_t ObjectSize() const;
  virtual std::size_t StorageSize() const;
  virtual void Swap(int i, int j);
  // Clears the overflow too (its storage stays).
  virtual void Clear();

  int GetCount() const { return count_; }
  bool HasOverflow() const { return overflow_ != nullptr; }

 private:
  bool InRange(int i) const { return i >= 1 && i <= count_; }

  int32_t count_ = 0;
  int32_t inline_[kInlineSlots] = {};
  ZnListLong* overflow_ = nullptr;
};
