// Sets of unique non-zero 32-bit values that are also slot lists: each value
// keeps the slot it was added in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "containers/zn_list_long_ex.h"

// The look-up side of ZnSetLongEx: the set's slot numbers ordered by the
// values they hold, in 64-slot blocks, searched by interpolation.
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

 private:
  int32_t ValueAt(int position) const { return values_->At(At(position)); }
  int SearchRun(int first, int last, int32_t v) const;
  // Merges the runs from index `fromRun` to the last into one.
  void MergeTail(std::size_t fromRun);

  const ZnListLongEx* values_;
  std::vector<int32_t> runs_;  // run lengths, in entry order
  int64_t extraWork_ = 0;      // runs searched beyond the first since the last Compact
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
