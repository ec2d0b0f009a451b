// Sets of unique non-zero 32-bit values that are also slot lists: each value
// keeps the slot it was added in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "containers/zn_list_long_ex.h"

// The look-up side of ZnSetLongEx: the set's slot numbers ordered by the
// values they hold, in 64-slot blocks, searched by interpolation over a
// contiguous copy of those values.
//
// New slot numbers join as short sorted runs that merge in pairs as they
// grow (so adding costs O(log n) amortised instead of shifting the whole
// order); look-ups merge all runs into one once the extra work of searching
// several runs has paid for it.
class ZnSetLongExAssist : public ZnListLongEx {
 public:
  // `values`: the list whose slots this orders.
  explicit ZnSetLongExAssist(const ZnListLongEx* values);

  // Position of the entry whose slot holds v; 0 when none.
  int Lookup(int32_t v) const;
  // Called before a look-up from outside: merges the runs once searching
  // them one by one has cost as much as merging.
  void BeforeSearch();
  // Records a slot that has just received a value not yet in the set.
  bool Insert(int slot);
  // Forgets the slot holding v (call before the slot changes).
  void Erase(int32_t v);
  void Clear() override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;

  // Number of sorted runs (1 after a merge of everything).
  int RunCount() const { return int(runs_.size()); }
  // Merges every run into one.
  void Compact();
  // The slot recorded at an entry position (1..count), as At but from the
  // copy that the search has just read.
  int32_t SlotAt(int position) const { return keys_[std::size_t(position - 1)].slot; }
  // Records a new slot for the entry at `position` (the value moved).
  void SetSlot(int position, int32_t slot) {
    Replace(position, slot);
    keys_[std::size_t(position - 1)].slot = slot;
  }

 private:
  int32_t ValueAt(int position) const { return keys_[std::size_t(position - 1)].value; }
  static constexpr int kBlockShift = 6;
  static constexpr int kBlockMask = 63;
  // Interpolation search among entries first..last.
  int SearchRange(int first, int last, int32_t v) const;
  // Search of one run: the block samples first, then one block.
  int SearchRun(int first, int last, int32_t v) const;
  // Refreshes the block samples from the block holding `position` on.
  void Resample(int position);
  // Merges the runs from index `fromRun` to the last into one.
  void MergeTail(std::size_t fromRun);

  const ZnListLongEx* values_;
  std::vector<int32_t> runs_;  // run lengths, in entry order
  // Each entry's value and slot side by side: a search reads these instead
  // of following every entry to the set's blocks.
  struct Key {
    int32_t value;
    int32_t slot;
  };
  std::vector<Key> keys_;
  // The value at the start of each 64-entry block: small enough to stay in
  // the cache, it brings a search down to one block.
  std::vector<int32_t> samples_;
  int64_t extraWork_ = 0;  // runs searched beyond the first since the last Compact
};

class ZnSetLongEx : public ZnListLongEx {
 public:
  explicit ZnSetLongEx(int hint = 0);

  // Slot of v; 0 when absent (or v is 0).
  int Find(int32_t v) const override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;
  void Clear() override;
  // Add(0) returns 0; a value already present returns its slot unchanged.
  int Add(int32_t v) override;
  int AddToFreeSlot(int32_t v) override;
  void Remove(int i) override;
  void Swap(int i, int j) override;

  const ZnSetLongExAssist& GetAssist() const { return assist_; }

 private:
  // The slot of v without counting towards a merge of the runs: additions
  // make new runs anyway, so only look-ups from outside decide to merge.
  int SlotOf(int32_t v) const;
  // Look-ups merge the assist's runs now and then, which changes no value.
  mutable ZnSetLongExAssist assist_;
};

class StlSetLongEx : public StlListLongEx {
 public:
  int Find(int32_t v) const override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;
  void Clear() override;
  int Add(int32_t v) override;
  int AddToFreeSlot(int32_t v) override;
  void Remove(int i) override;
  void Swap(int i, int j) override;

 private:
  std::map<int32_t, int32_t> slots_;  // value -> slot
};
