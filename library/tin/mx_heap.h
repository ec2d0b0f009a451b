// A min-heap of item ids by cost that knows where each item sits, so an
// item's cost can change in place. Eight children a node, and the entries
// are placed so that the eight always share one cache line: a third of the
// depth of a binary heap, one line read a level. Costs are held as floats
// (an entry of 8 bytes): the order is the same but for costs closer than a
// float tells apart; callers that need the exact cost keep it themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "tin/mx_slot_lists.h"

class MxHeap {
 public:
  MxHeap() : heap_(kPad) {}
  void Resize(std::size_t items) {
    where_.resize(items, -1);
    heap_.reserve(items + kPad);
  }
  bool Empty() const { return heap_.size() == kPad; }
  bool Contains(int32_t item) const { return where_[std::size_t(item)] >= 0; }
  int32_t Top() const { return At(0).item; }
  // The cost the heap holds for a contained item (as a float).
  double CostOf(int32_t item) const { return At(where_[std::size_t(item)]).cost; }
  double TopCost() const { return At(0).cost; }
  // Starts reading where an item sits; once that is in, its entry and its
  // children's line, ahead of a Set.
  void PrefetchItem(int32_t item) const { __builtin_prefetch(&where_[std::size_t(item)]); }
  void PrefetchPlace(int32_t item) const {
    int32_t at = where_[std::size_t(item)];
    if (at < 0) return;
    __builtin_prefetch(&At(at));
    int64_t first = int64_t(kArity) * at + 1;
    if (std::size_t(first) < heap_.size() - kPad) __builtin_prefetch(&At(int32_t(first)));
  }
  // Inserts the item or moves it to its new cost.
  void Set(int32_t item, double exactCost) {
    float cost = float(exactCost);
    if (std::size_t(item) >= where_.size()) Resize(std::size_t(item) + 1);
    int32_t at = where_[std::size_t(item)];
    if (at < 0) {
      heap_.push_back({cost, item});
      Up(Count() - 1, {cost, item});
      return;
    }
    double old = At(at).cost;
    if (cost < old)
      Up(at, {cost, item});
    else
      Down(at, {cost, item});
  }
  void Remove(int32_t item) {
    int32_t at = where_[std::size_t(item)];
    if (at < 0) return;
    where_[std::size_t(item)] = -1;
    Entry last = heap_.back();
    heap_.pop_back();
    if (last.item == item) return;
    // The last entry fills the hole, moving whichever way its cost asks.
    if (at > 0 && last.cost < At((at - 1) / kArity).cost)
      Up(at, last);
    else
      Down(at, last);
  }
  int32_t Pop() {
    int32_t item = Top();
    Remove(item);
    return item;
  }

 private:
  // The cost sits beside the item, so sifting reads one array.
  struct Entry {
    float cost;
    int32_t item;
  };
  // Unused entries before the root put the children of node i,
  // 8 i + 1 to 8 i + 8, at storage 8 (i + 1) onwards: one aligned line.
  static constexpr int32_t kArity = 8;
  static constexpr std::size_t kPad = kArity - 1;
  static_assert(sizeof(Entry) * kArity == 64);

  int32_t Count() const { return int32_t(heap_.size() - kPad); }
  Entry& At(int32_t at) { return heap_[std::size_t(at) + kPad]; }
  const Entry& At(int32_t at) const { return heap_[std::size_t(at) + kPad]; }
  void Place(int32_t at, Entry entry) {
    At(at) = entry;
    where_[std::size_t(entry.item)] = at;
  }
  void Up(int32_t at, Entry entry) {
    while (at > 0) {
      int32_t parent = (at - 1) / kArity;
      if (At(parent).cost <= entry.cost) break;
      Place(at, At(parent));
      at = parent;
    }
    Place(at, entry);
  }
  void Down(int32_t at, Entry entry) {
    int32_t n = Count();
    for (;;) {
      // In 64 bits: eight times a position past 2^28 would overflow.
      int64_t wide = int64_t(kArity) * at + 1;
      if (wide >= n) break;
      int32_t first = int32_t(wide);
      int32_t child = first;
      for (int32_t c = first + 1; c < first + kArity && c < n; ++c)
        if (At(c).cost < At(child).cost) child = c;
      if (At(child).cost >= entry.cost) break;
      Place(at, At(child));
      at = child;
    }
    Place(at, entry);
  }

  std::vector<Entry, MxLineAllocator<Entry>> heap_;
  std::vector<int32_t> where_;
};
