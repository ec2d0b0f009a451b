// Short lists of ids, one per owner (a vertex), all in one array: a list
// sits in a block of 8, 16, 32 ... ids, moves to a block twice as large
// when it fills, and freed blocks are reused by size. The decimation reads
// the lists of scattered vertices; a list of up to 16 ids then costs one
// cache miss, where a vector per vertex costs two (its header, then its
// heap block) and a heap allocation whenever it grows.
//
// A push may move the array: never keep a span of a list across a push.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

// Storage on cache-line boundaries, so a block of 16 ids is one line.
template <class T>
struct MxLineAllocator {
  using value_type = T;
  MxLineAllocator() = default;
  template <class U>
  MxLineAllocator(const MxLineAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(64)); }
  friend bool operator==(const MxLineAllocator&, const MxLineAllocator&) { return true; }
};

class MxSlotLists {
 public:
  // Room for `counts[i]` ids of owner i; the lists start empty.
  void Reset(const std::vector<uint32_t>& counts);
  std::span<const int32_t> Items(int32_t owner) const {
    const Slot& s = slots_[std::size_t(owner)];
    return {ids_.data() + s.at, s.size};
  }
  std::size_t Size(int32_t owner) const { return slots_[std::size_t(owner)].size; }
  void Push(int32_t owner, int32_t item) {
    Slot& s = slots_[std::size_t(owner)];
    if (s.size == s.capacity) Grow(&s);
    ids_[s.at + s.size++] = item;
  }
  // Removes the first `item` of the list; the last id takes its place.
  void Erase(int32_t owner, int32_t item) {
    Slot& s = slots_[std::size_t(owner)];
    int32_t* ids = ids_.data() + s.at;
    for (uint32_t i = 0; i < s.size; ++i)
      if (ids[i] == item) {
        ids[i] = ids[--s.size];
        return;
      }
  }
  // Starts reading an owner's list record, or (once that is in) its ids.
  void PrefetchRecord(int32_t owner) const { __builtin_prefetch(&slots_[std::size_t(owner)]); }
  void PrefetchItems(int32_t owner) const { __builtin_prefetch(ids_.data() + slots_[std::size_t(owner)].at); }
  // Empties the list and gives its block back.
  void Release(int32_t owner);

 private:
  struct Slot {
    std::size_t at = 0;  // first id
    uint32_t size = 0;
    uint32_t capacity = 0;  // 0 (no block), or 8 << some power
  };
  // A block of `capacity` ids, reused or new.
  std::size_t Take(uint32_t capacity);
  void Grow(Slot* slot);

  std::vector<int32_t, MxLineAllocator<int32_t>> ids_;
  std::vector<Slot> slots_;
  std::vector<std::vector<std::size_t>> free_;  // free blocks by size class
};
