/*
 * A slot list of pointers grown by realloc, as in ZnListLong, with null marking a hole. map_
 * records, for each non-null pointer, the lowest slot holding it and how many slots hold it, so
 * Find can answer without scanning. Every change to a slot updates map_ through NoteStored,
 * NoteTaken or Reindex.
 */
#include "containers/zn_list_ptr.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tuple>

#include "containers/slot_scan.h"

ZnListPtr::ZnListPtr(int capacity) {
  capacity = std::max(capacity, 0);
  items_ = static_cast<void**>(std::malloc(std::size_t(capacity) * sizeof(void*)));
  if (items_) capacity_ = capacity;
}

ZnListPtr::~ZnListPtr() { std::free(items_); }

bool ZnListPtr::GrowForOneMore() {
  if (count_ + 1 < capacity_) return true;
  if (count_ == INT32_MAX) return false;
  int64_t grown = std::min<int64_t>(int64_t(capacity_) + std::max(capacity_ / 2, 3), INT32_MAX);
  void* items = std::realloc(items_, std::size_t(grown) * sizeof(void*));
  if (!items) return count_ < capacity_;
  items_ = static_cast<void**>(items);
  capacity_ = int32_t(grown);
  return true;
}

// Storing p at slot 7 when it is already at slot 3 gives copies 2 with the slot still 3.
void ZnListPtr::NoteStored(void* p, int i) {
  if (!p) return;
  auto [it, inserted] = map_.try_emplace(p, Entry{i, 1});
  if (inserted) return;
  it->second.copies++;
  it->second.slot = std::min(it->second.slot, int32_t(i));
}

// Removing the last copy drops the entry. Removing the recorded lowest copy needs a rescan, since
// the next copy's slot is not stored.
void ZnListPtr::NoteTaken(void* p, int i) {
  if (!p) return;
  auto it = map_.find(p);
  if (it == map_.end()) return;
  if (--it->second.copies == 0) {
    map_.erase(it);
  } else if (it->second.slot == i) {
    Reindex(p);
  }
}

int ZnListPtr::Next(int i) const {
  return containers::NextOccupiedSlot(i, count_, [this](int slot) { return items_[slot - 1]; });
}

int ZnListPtr::Prev(int i) const {
  return containers::PrevOccupiedSlot(i, count_, [this](int slot) { return items_[slot - 1]; });
}

void* ZnListPtr::Get(int i) const { return InRange(i) ? items_[i - 1] : nullptr; }

int ZnListPtr::Add(void* p) {
  if (!GrowForOneMore()) return 0;
  items_[count_] = p;
  ++count_;
  NoteStored(p, count_);
  return count_;
}

int ZnListPtr::AddToFreeSlot(void* p) {
  for (int slot = 1; slot <= count_; ++slot) {
    if (!items_[slot - 1]) {
      items_[slot - 1] = p;
      NoteStored(p, slot);
      return slot;
    }
  }
  return ZnListPtr::Add(p);
}

void ZnListPtr::Remove(int i) {
  if (!InRange(i)) return;
  void* p = items_[i - 1];
  items_[i - 1] = nullptr;
  if (i == count_) --count_;
  // Runs after the slot is emptied and count is updated, so a rescan neither sees the old copy nor
  // reads past count.
  NoteTaken(p, i);
}

// Both paths give the lowest slot holding p: one by scanning, the other from map_.
int ZnListPtr::Find(void* p, bool linear) const {
  if (!p) return 0;
  if (linear) {
    for (int slot = 1; slot <= count_; ++slot)
      if (items_[slot - 1] == p) return slot;
    return 0;
  }
  auto it = map_.find(p);
  return it == map_.end() ? 0 : it->second.slot;
}

int ZnListPtr::CountItems() const {
  return int(std::count_if(items_, items_ + count_, [](void* p) { return p != nullptr; }));
}

std::size_t ZnListPtr::ObjectSize() const { return sizeof(*this); }

std::size_t ZnListPtr::StorageSize() const { return std::size_t(capacity_) * sizeof(void*); }

void ZnListPtr::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  void* a = items_[i - 1];
  void* b = items_[j - 1];
  // The same pointer in both slots leaves the slots and map_ unchanged.
  if (a == b) return;
  std::swap(items_[i - 1], items_[j - 1]);
  // Each pointer moved from one slot to the other.
  for (auto [p, from, to] : {std::tuple{a, i, j}, std::tuple{b, j, i}}) {
    if (!p) continue;
    Entry& entry = map_[p];
    if (to < entry.slot) {
      entry.slot = to;
    } else if (entry.slot == from) {
      if (entry.copies == 1) {
        entry.slot = to;
      } else {
        Reindex(p);
      }
    }
  }
}

void ZnListPtr::Clear() {
  count_ = 0;
  // The storage stays allocated.
  map_.clear();
}

// Costs a full scan of 1..count. It records the lowest slot and the number of copies, or drops the
// entry when p is gone.
void ZnListPtr::Reindex(void* p) {
  if (!p) return;
  int copies = 0, lowest = 0;
  for (int slot = 1; slot <= count_; ++slot) {
    if (items_[slot - 1] == p) {
      if (!lowest) lowest = slot;
      ++copies;
    }
  }
  if (copies == 0) {
    map_.erase(p);
  } else {
    map_[p] = Entry{lowest, copies};
  }
}

// Drops the entry only when its recorded lowest slot is i, whatever its copy count, and returns
// whether it did.
bool ZnListPtr::Unmap(int i, void* p) {
  auto it = map_.find(p);
  if (it == map_.end() || it->second.slot != i) return false;
  map_.erase(it);
  return true;
}

// Appends p, then swaps it down one slot at a time, so Swap keeps map_ in step. With count 4,
// Insert(2, p) adds at 5 and swaps (4,5), (3,4) and (2,3), leaving p at 2 and the old slots 2 to 4
// at 3 to 5. An i below 1 acts as 1, and an i past the end leaves p where it was appended.
int ZnListPtr::Insert(int i, void* p) {
  int slot = Add(p);
  if (slot == 0) return 0;
  i = std::max(i, 1);
  for (; slot > i; --slot) Swap(slot - 1, slot);
  return slot;
}
