// A shape's signed edge references. Slots are numbered from 1; a slot
// holding 0 is a hole that iteration skips, and removing a reference never
// moves the others (the slot rules of ZnListLong). Up to four references
// (a triangle's three, a quad's four) live in the list object itself: a
// solid has a million faces, and a heap block each would cost a malloc, a
// free and 32 bytes per face.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "containers/slot_scan.h"

class ShapeEdgeList {
 public:
  ShapeEdgeList() = default;
  ShapeEdgeList(const ShapeEdgeList&) = delete;
  ShapeEdgeList& operator=(const ShapeEdgeList&) = delete;
  ~ShapeEdgeList() {
    if (OnHeap()) std::free(heap_);
  }

  // Lowest non-empty slot above i (Next(0) is the first); 0 when none or i < 0.
  int Next(int i) const {
    const int32_t* items = Items();
    return containers::NextOccupiedSlot(i, count_, [items](int slot) { return items[slot - 1] != 0; });
  }
  // Highest non-empty slot below i, for i in 2..count; 0 otherwise.
  int Prev(int i) const {
    const int32_t* items = Items();
    return containers::PrevOccupiedSlot(i, count_, [items](int slot) { return items[slot - 1] != 0; });
  }
  // The reference in slot i; 0 outside 1..count.
  int32_t Get(int i) const { return InRange(i) ? Items()[i - 1] : 0; }
  // Stores v in slot count + 1 and returns that number (0 when the storage
  // cannot grow).
  int Add(int32_t v) {
    if (count_ == capacity_ && !Grow()) return 0;
    Items()[count_] = v;
    return ++count_;
  }
  // Stores v in the lowest empty slot, or appends it when there is none.
  int AddToFreeSlot(int32_t v) {
    int32_t* items = Items();
    for (int slot = 1; slot <= count_; ++slot) {
      if (items[slot - 1] == 0) {
        items[slot - 1] = v;
        return slot;
      }
    }
    return Add(v);
  }
  // Empties slot i; count drops by one only when i was the last slot.
  void Remove(int i) {
    if (!InRange(i)) return;
    Items()[i - 1] = 0;
    if (i == count_) --count_;
  }
  // First slot holding v (never a hole); 0 when absent.
  int Find(int32_t v) const {
    for (int slot = Next(0); slot != 0; slot = Next(slot))
      if (Items()[slot - 1] == v) return slot;
    return 0;
  }
  // Number of non-empty slots.
  int CountItems() const {
    const int32_t* items = Items();
    return int(std::count_if(items, items + count_, [](int32_t v) { return v != 0; }));
  }
  // Heap bytes: 0 while the references fit in the object.
  std::size_t StorageSize() const { return OnHeap() ? std::size_t(capacity_) * 4 : 0; }
  // Exchanges two slots; nothing when either is outside 1..count.
  void Swap(int i, int j) {
    if (!InRange(i) || !InRange(j)) return;
    std::swap(Items()[i - 1], Items()[j - 1]);
  }
  // count = 0; the storage stays.
  void Clear() { count_ = 0; }
  int GetCount() const { return count_; }

 private:
  static constexpr int32_t kInline = 4;
  bool OnHeap() const { return capacity_ > kInline; }
  bool InRange(int i) const { return i >= 1 && i <= count_; }
  int32_t* Items() { return OnHeap() ? heap_ : inline_; }
  const int32_t* Items() const { return OnHeap() ? heap_ : inline_; }
  // Grows as ZnListLong does: by half, at least 3.
  bool Grow() {
    if (capacity_ == INT32_MAX) return false;
    const int32_t grown = int32_t(
        std::min<int64_t>(int64_t(capacity_) + std::max(capacity_ / 2, int32_t(3)), INT32_MAX));
    void* items = OnHeap() ? std::realloc(heap_, std::size_t(grown) * 4)
                           : std::malloc(std::size_t(grown) * 4);
    if (!items) return false;
    if (!OnHeap()) std::memcpy(items, inline_, sizeof inline_);
    heap_ = static_cast<int32_t*>(items);
    capacity_ = grown;
    return true;
  }

  int32_t capacity_ = kInline;
  int32_t count_ = 0;
  union {
    int32_t inline_[kInline] = {};
    int32_t* heap_;
  };
};
