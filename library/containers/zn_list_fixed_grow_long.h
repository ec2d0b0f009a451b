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

  // Next, Get and Find are defined here so that calls on a known list (a
  // point's edge list, walked in every topology operation) inline.
  virtual int Next(int i) const {
    if (i < 0 || i >= count_) return 0;
    int inlineEnd = count_ < kInlineSlots ? count_ : kInlineSlots;
    for (int slot = i + 1; slot <= inlineEnd; ++slot)
      if (inline_[slot - 1]) return slot;
    return count_ > kInlineSlots ? NextInOverflow(i) : 0;
  }
  virtual int Prev(int i) const;
  virtual int32_t Get(int i) const {
    if (!InRange(i)) return 0;
    if (i <= kInlineSlots) return inline_[i - 1];
    return overflow_ ? overflow_->Get(i - kInlineSlots) : 0;
  }
  virtual int Add(int32_t v);
  // Fills the lowest hole, the inline slots first.
  virtual int AddToFreeSlot(int32_t v);
  virtual void Remove(int i);
  virtual int Find(int32_t v) const {
    int inlineEnd = count_ < kInlineSlots ? count_ : kInlineSlots;
    if (v != 0)
      for (int slot = 1; slot <= inlineEnd; ++slot)
        if (inline_[slot - 1] == v) return slot;
    return count_ > kInlineSlots || v == 0 ? FindSlowly(v) : 0;
  }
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
  // The first occupied overflow slot above max(i, 8).
  int NextInOverflow(int i) const;
  // Find through Next and Get, for the overflow and for 0.
  int FindSlowly(int32_t v) const;

  int32_t count_ = 0;
  int32_t inline_[kInlineSlots] = {};
  ZnListLong* overflow_ = nullptr;
};
