/*
 * Implements ZnListLong as one malloc'd array of slots that realloc grows by half (at least 3),
 * with 0 marking a hole. ZnQueueLong adds only a head position that Clear resets. ZnStackLong
 * reuses the same storage as a ring: storage slots oldest_ through newest_, wrapping at capacity_,
 * are exposed as slots 1 to count through StorageIndex. Next and Prev are built on the shared
 * slot_scan helpers, each with its own test for an occupied slot.
 */
#include "containers/zn_list_long.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "containers/slot_scan.h"

ZnListLong::ZnListLong(int capacity) {
  // A negative capacity is treated as 0. If malloc returns null, capacity_ stays 0 and the first
  // Add grows from there.
  capacity = std::max(capacity, 0);
  items_ = static_cast<int32_t*>(std::malloc(std::size_t(capacity) * sizeof(int32_t)));
  if (items_) capacity_ = capacity;
}

ZnListLong::~ZnListLong() { std::free(items_); }

bool ZnListLong::GrowForOneMore() {
  // Growth starts one slot early: with capacity 8 and count 7, 8 < 8 fails and the storage grows
  // to 12. A capacity of 0 grows to 3.
  if (count_ + 1 < capacity_) return true;
  if (count_ == INT32_MAX) return false;
  int64_t grown = int64_t(capacity_) + std::max(capacity_ / 2, 3);
  // The size is capped at INT32_MAX so that capacity_ still fits in 32 bits.
  grown = std::min<int64_t>(grown, INT32_MAX);
  void* items = std::realloc(items_, std::size_t(grown) * sizeof(int32_t));
  // Because growth starts early, a failed realloc can still leave slot count + 1 free.
  if (!items) return count_ < capacity_;  // the last spare slot may still be used
  items_ = static_cast<int32_t*>(items);
  capacity_ = int32_t(grown);
  return true;
}

int ZnListLong::Next(int i) const {
  return containers::NextOccupiedSlot(i, count_, [this](int slot) { return items_[slot - 1] != 0; });
}

int ZnListLong::Prev(int i) const {
  return containers::PrevOccupiedSlot(i, count_, [this](int slot) { return items_[slot - 1] != 0; });
}

int32_t ZnListLong::Get(int i) const { return InRange(i) ? items_[i - 1] : 0; }

int ZnListLong::Add(int32_t v) {
  if (!GrowForOneMore()) return 0;
  items_[count_] = v;
  return ++count_;
}

// The lowest hole costs a scan of 1..count. Calling ZnListLong::Add by name keeps the append out
// of virtual dispatch.
int ZnListLong::AddToFreeSlot(int32_t v) {
  for (int slot = 1; slot <= count_; ++slot) {
    if (items_[slot - 1] == 0) {
      items_[slot - 1] = v;
      return slot;
    }
  }
  return ZnListLong::Add(v);
}

// Holes left below the last slot stay counted: with slots 1 to 5, Remove(4) then Remove(5) leaves
// count 4, with slot 4 a hole.
void ZnListLong::Remove(int i) {
  if (!InRange(i)) return;
  items_[i - 1] = 0;
  if (i == count_) --count_;
}

// Next skips holes, so Find(0) returns 0.
int ZnListLong::Find(int32_t v) const {
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (items_[slot - 1] == v) return slot;
  return 0;
}

int ZnListLong::CountItems() const {
  return int(std::count_if(items_, items_ + count_, [](int32_t v) { return v != 0; }));
}

std::size_t ZnListLong::ObjectSize() const { return sizeof(*this); }

std::size_t ZnListLong::StorageSize() const { return std::size_t(capacity_) * 4; }

void ZnListLong::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j)) return;
  std::swap(items_[i - 1], items_[j - 1]);
}

// The old values stay in storage beyond count. Add overwrites each before it is read, and
// AddToFreeSlot scans only 1..count.
void ZnListLong::Clear() { count_ = 0; }

// ---- ZnQueueLong ----------------------------------------------------------

std::size_t ZnQueueLong::ObjectSize() const { return sizeof(*this); }

void ZnQueueLong::Clear() {
  ZnListLong::Clear();
  head_ = 0;
}

// ---- ZnStackLong ----------------------------------------------------------

int32_t ZnStackLong::Get(int i) const { return InRange(i) ? items_[StorageIndex(i)] : 0; }

// Next and Prev go through Get, so they walk the ring from oldest to newest, not in storage order.
int ZnStackLong::Next(int i) const {
  return containers::NextOccupiedSlot(i, count_, [this](int slot) { return Get(slot) != 0; });
}

int ZnStackLong::Prev(int i) const {
  return containers::PrevOccupiedSlot(i, count_, [this](int slot) { return Get(slot) != 0; });
}

int ZnStackLong::Add(int32_t v) {
  // Trace with limit 3 and capacity 0: the first Add grows the storage to 3 and stores in storage
  // slot 1. The next two fill slots 2 and 3. The fourth wraps to slot 1, moves oldest_ to 2 and
  // leaves count 3.
  int next = newest_ + 1;
  if (newest_ == capacity_) {
    if (capacity_ < limit_) {
      int grown = capacity_ + std::max(capacity_ / 3, 3);
      void* items = std::realloc(items_, std::size_t(grown) * sizeof(int32_t));
      if (!items) return 0;
      items_ = static_cast<int32_t*>(items);
      // The new slots are zeroed, so they read as holes rather than as uninitialised values.
      std::fill(items_ + capacity_, items_ + grown, 0);
      capacity_ = grown;
    } else if (capacity_ == 0) {
      return 0;  // a limit of 0 keeps nothing
    } else {
      next = 1;
    }
  }
  if (count_ == 0) {
    oldest_ = next;
  } else if (next == oldest_) {
    // oldest_ wraps the same way as next: 3 % 3 + 1 is 1.
    oldest_ = oldest_ % capacity_ + 1;  // overwritten: the next one is now the oldest
  }
  items_[next - 1] = v;
  newest_ = next;
  // Distance from oldest to newest around the ring; with newest 1, oldest 2 and capacity 3, it is
  // 1 - 2 + 1 + 3 = 3.
  count_ = newest_ - oldest_ + 1 + (newest_ < oldest_ ? capacity_ : 0);
  return count_;
}

int ZnStackLong::AddToFreeSlot(int32_t v) { return Add(v); }

// Only removing the newest shrinks the ring, by moving newest_ back a storage slot with wrap (1
// becomes capacity). Any other slot just becomes a hole.
void ZnStackLong::Remove(int i) {
  if (!InRange(i)) return;
  items_[StorageIndex(i)] = 0;
  if (i != count_) return;
  if (--count_ == 0) {
    newest_ = oldest_ = 0;
  } else {
    newest_ = newest_ == 1 ? capacity_ : newest_ - 1;
  }
}

int ZnStackLong::Find(int32_t v) const {
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (Get(slot) == v) return slot;
  return 0;
}

int ZnStackLong::CountItems() const {
  int items = 0;
  for (int slot = 1; slot <= count_; ++slot) items += Get(slot) != 0;
  return items;
}

std::size_t ZnStackLong::ObjectSize() const { return sizeof(*this); }

void ZnStackLong::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j)) return;
  std::swap(items_[StorageIndex(i)], items_[StorageIndex(j)]);
}

// With newest_ at 0, the next Add starts at storage slot 1 and makes it the oldest.
void ZnStackLong::Clear() {
  count_ = 0;
  newest_ = oldest_ = 0;
}
