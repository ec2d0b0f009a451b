/*
 * Keeps slots 1 to 8 in inline_ and slot 8 + k in slot k of overflow_, a ZnListLong made with
 * capacity 8 on the first Add past the inline slots. Once the overflow is used, count_ is always
 * recomputed as 8 plus the overflow's count, so the two parts never disagree about where the list
 * ends. Clear keeps the overflow allocated, and the scans here all read through Get, so the two
 * parts are walked as one list.
 */
#include "containers/zn_list_fixed_grow_long.h"

#include <utility>

#include "containers/slot_scan.h"

ZnListFixedGrowLong::~ZnListFixedGrowLong() { delete overflow_; }

// Starting at max(i, 8) skips the inline slots the inline Next has already checked; for example,
// Next(3) with count 12 and inline slots 4 to 8 empty scans 9 to 12.
int ZnListFixedGrowLong::NextInOverflow(int i) const {
  int from = i > kInlineSlots ? i : kInlineSlots;
  return containers::NextOccupiedSlot(from, count_, [this](int slot) { return Get(slot) != 0; });
}

int ZnListFixedGrowLong::Prev(int i) const {
  return containers::PrevOccupiedSlot(i, count_, [this](int slot) { return Get(slot) != 0; });
}


int ZnListFixedGrowLong::Add(int32_t v) {
  if (count_ < kInlineSlots) {
    inline_[count_] = v;
    return ++count_;
  }
  if (!overflow_) overflow_ = new ZnListLong(8);
  if (overflow_->Add(v) == 0) return 0;
  // If the overflow holds 3 values, count becomes 11.
  count_ = kInlineSlots + overflow_->GetCount();
  return count_;
}

int ZnListFixedGrowLong::AddToFreeSlot(int32_t v) {
  int inlineUsed = count_ < kInlineSlots ? count_ : kInlineSlots;
  for (int slot = 1; slot <= inlineUsed; ++slot) {
    if (inline_[slot - 1] == 0) {
      inline_[slot - 1] = v;
      return slot;
    }
  }
  // With count at most 8, no overflow slot is in use yet, so Add either fills the next inline slot
  // or starts the overflow.
  if (count_ <= kInlineSlots) return Add(v);
  int slot = overflow_->AddToFreeSlot(v);
  if (slot == 0) return 0;
  count_ = kInlineSlots + overflow_->GetCount();
  return kInlineSlots + slot;
}

// As in ZnListLong, count drops only when the last slot is emptied; for an overflow slot it is
// recomputed from the overflow's own count.
void ZnListFixedGrowLong::Remove(int i) {
  if (!InRange(i)) return;
  if (i <= kInlineSlots) {
    inline_[i - 1] = 0;
    if (i == count_) --count_;
    return;
  }
  overflow_->Remove(i - kInlineSlots);
  count_ = kInlineSlots + overflow_->GetCount();
}

// Next stops only on non-empty slots, so this returns 0 for v == 0.
int ZnListFixedGrowLong::FindSlowly(int32_t v) const {
  for (int slot = Next(0); slot != 0; slot = Next(slot))
    if (Get(slot) == v) return slot;
  return 0;
}

int ZnListFixedGrowLong::CountItems() const {
  int items = 0;
  for (int slot = 1; slot <= count_ && slot <= kInlineSlots; ++slot)
    items += inline_[slot - 1] != 0;
  if (count_ > kInlineSlots) items += overflow_->CountItems();
  return items;
}

std::size_t ZnListFixedGrowLong::ObjectSize() const { return sizeof(*this); }

// The inline slots are part of ObjectSize, so only the overflow's heap storage counts here.
std::size_t ZnListFixedGrowLong::StorageSize() const {
  return overflow_ ? overflow_->StorageSize() : 0;
}

void ZnListFixedGrowLong::Swap(int i, int j) {
  if (!InRange(i) || !InRange(j) || i == j) return;
  // Both values are read before anything is written, so neither is lost to the first store.
  int32_t a = Get(i), b = Get(j);
  if (i > kInlineSlots && j > kInlineSlots) {
    overflow_->Swap(i - kInlineSlots, j - kInlineSlots);
    return;
  }
  // When both slots are not in the overflow, the lower one is at most 8; ordering them puts the
  // inline slot in i.
  if (i > j) std::swap(i, j), std::swap(a, b);
  // i is inline here; j may be inline or in the overflow.
  inline_[i - 1] = b;
  if (j <= kInlineSlots) {
    inline_[j - 1] = a;
  } else {
    overflow_->Replace(j - kInlineSlots, a);
  }
}

// The inline values are left as they are, but they now lie beyond count, and Add overwrites each
// one before it can be read.
void ZnListFixedGrowLong::Clear() {
  count_ = 0;
  if (overflow_) overflow_->Clear();
}
