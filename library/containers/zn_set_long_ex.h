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
// contiguous copy of those values; beside them, an index from each value to
// its slot (open addressing), which answers the set's own look-ups in
// constant time whatever the values' spread.
//
// The order is brought up to date when it is asked for (Lookup, Order, the
// set's GetAssist): additions wait in arrival order and removals only mark
// their entry, so adding and removing cost O(1) and the order costs
// O(k log k + n) once for k changes.
class ZnSetLongExAssist : public ZnListLongEx {
 public:
  // `values`: the list whose slots this orders.
  explicit ZnSetLongExAssist(const ZnListLongEx* values);

  // Position (1..count) in the order of the entry whose slot holds v; 0 when
  // none. Orders first, then searches by interpolation.
  int Lookup(int32_t v) const;
  // The set's slot holding v; 0 when none (or v is 0).
  int SlotOf(int32_t v) const;
  // Records `slot`, which has just received v, a value not yet in the set.
  bool Insert(int32_t v, int slot);
  // Forgets v.
  void Erase(int32_t v);
  // v now lives in `slot`.
  void Moved(int32_t v, int slot);
  void Clear() override;
  std::size_t ObjectSize() const override;
  std::size_t StorageSize() const override;

  // Brings the order up to date: slots 1..count of this list then hold the
  // set's slot numbers ordered by their values.
  void Order() const;
  // True when no change waits to be ordered.
  bool IsOrdered() const { return pending_ == 0 && dead_ == 0; }
  // The slot recorded at an entry position (1..count) of the order.
  int32_t SlotAt(int position) const { return keys_[std::size_t(position - 1)].slot; }
  // How many values are indexed (the set's live values).
  std::size_t ValueCount() const { return indexed_; }
  // The invariants stated at the top of zn_set_long_ex.cpp, checked in full
  // (linear time): for tests and debug checks.
  bool InvariantsHold() const;

 private:
  struct Key {
    int32_t value;
    int32_t slot;  // 0: removed, dropped at the next ordering
  };
  // One cell of the index: value 0 is an empty cell (0 is never in a set).
  struct Cell {
    int32_t value;
    int32_t slot;
    int32_t key;  // the entry of `keys_` that holds value
  };

  int32_t ValueAt(int position) const { return keys_[std::size_t(position - 1)].value; }
  static constexpr int kBlockShift = 6;
  static constexpr int kBlockMask = 63;
  // Interpolation search among entries first..last.
  int SearchRange(int first, int last, int32_t v) const;
  // Search of the ordered entries: the block samples first, then one block.
  int SearchRun(int first, int last, int32_t v) const;

  std::size_t Home(int32_t v) const;
  // The cell holding v, or the empty cell where it would go.
  std::size_t Probe(int32_t v) const;
  void GrowIndex();
  void EraseCell(std::size_t cell);
  void OrderNow();

  // Entries in order for 1..ordered_, then in arrival order.
  std::vector<Key> keys_;
  // The value at the start of each 64-entry block of the order: small enough
  // to stay in the cache, it brings a search down to one block.
  std::vector<int32_t> samples_;
  std::vector<Cell> index_;
  std::size_t indexed_ = 0;  // cells in use
  std::size_t pending_ = 0;  // entries not yet ordered
  std::size_t dead_ = 0;     // removed entries not yet dropped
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

  // The assist's invariants, and that it indexes exactly this list's values
  // at their slots (linear time): for tests and debug checks.
  bool InvariantsHold() const;

  // The assist, its order brought up to date.
  const ZnSetLongExAssist& GetAssist() const {
    assist_.Order();
    return assist_;
  }

 private:
  int AddWith(int32_t v, bool freeSlot);
  // Ordering the assist changes no value of the set.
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
