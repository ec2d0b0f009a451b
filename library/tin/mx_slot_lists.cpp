/*
 * Keeps every owner's list of ids in one shared array of blocks. Reset gives each owner a block
 * sized from its expected count, Take reuses a freed block of the same size class or appends a new
 * one, Grow moves a full list to a block twice as large and frees the old one, and Release frees a
 * block outright.
 */
#include "tin/mx_slot_lists.h"

#include <algorithm>
#include <bit>

namespace {

// Capacities are 8 times a power of two, so 8 gives class 0, 16 class 1 and 64 class 3.
uint32_t SizeClass(uint32_t capacity) { return uint32_t(std::countr_zero(capacity / 8)); }

// At least 8, otherwise the next power of two: a count of 9 gets 16, and a count of 0 gets 8.
uint32_t CapacityFor(uint32_t count) { return std::max<uint32_t>(8, std::bit_ceil(count)); }

}  // namespace

void MxSlotLists::Reset(const std::vector<uint32_t>& counts) {
  slots_.assign(counts.size(), Slot{});
  free_.clear();
  ids_.clear();
  std::size_t total = 0;
  for (uint32_t count : counts) total += CapacityFor(count) + 8;
  // Room for the lists to grow by half before the array has to move.
  ids_.reserve(total + total / 2);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    slots_[i].capacity = CapacityFor(counts[i]);
    slots_[i].at = Take(slots_[i].capacity);
  }
}

std::size_t MxSlotLists::Take(uint32_t capacity) {
  uint32_t sizeClass = SizeClass(capacity);
  if (sizeClass < free_.size() && !free_[sizeClass].empty()) {
    std::size_t at = free_[sizeClass].back();
    free_[sizeClass].pop_back();
    return at;
  }
  // Blocks of 16 ids and more start on a cache line.
  std::size_t at = ids_.size();
  if (capacity >= 16) at = (at + 15) / 16 * 16;
  ids_.resize(at + capacity);
  return at;
}

void MxSlotLists::Grow(Slot* slot) {
  uint32_t capacity = slot->capacity ? slot->capacity * 2 : 8;
  std::size_t at = Take(capacity);
  // Only the live ids are copied; the old block then goes to the free list of its own class.
  std::copy_n(ids_.begin() + std::ptrdiff_t(slot->at), slot->size, ids_.begin() + std::ptrdiff_t(at));
  if (slot->capacity) {
    uint32_t sizeClass = SizeClass(slot->capacity);
    if (free_.size() <= sizeClass) free_.resize(sizeClass + 1);
    free_[sizeClass].push_back(slot->at);
  }
  slot->at = at;
  slot->capacity = capacity;
}

void MxSlotLists::Release(int32_t owner) {
  Slot& s = slots_[std::size_t(owner)];
  if (s.capacity) {
    uint32_t sizeClass = SizeClass(s.capacity);
    if (free_.size() <= sizeClass) free_.resize(sizeClass + 1);
    free_[sizeClass].push_back(s.at);
  }
  s = Slot{};
}
