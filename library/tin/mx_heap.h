// A min-heap of item ids by cost that knows where each item sits, so an
// item's cost can change in place. Four children a node: half the depth of
// a binary heap, and the children share a cache line.
#pragma once

#include <cstdint>
#include <vector>

class MxHeap {
 public:
  void Resize(std::size_t items) { where_.resize(items, -1); }
  bool Empty() const { return heap_.empty(); }
  bool Contains(int32_t item) const { return where_[std::size_t(item)] >= 0; }
  int32_t Top() const { return heap_.front().item; }
  // The cost the heap holds for a contained item.
  double CostOf(int32_t item) const { return heap_[std::size_t(where_[std::size_t(item)])].cost; }
  double TopCost() const { return heap_.front().cost; }
  // Inserts the item or moves it to its new cost.
  void Set(int32_t item, double cost) {
    if (std::size_t(item) >= where_.size()) Resize(std::size_t(item) + 1);
    int32_t at = where_[std::size_t(item)];
    if (at < 0) {
      heap_.push_back({cost, item});
      Up(int32_t(heap_.size() - 1), {cost, item});
      return;
    }
    double old = heap_[std::size_t(at)].cost;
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
    if (at > 0 && last.cost < heap_[std::size_t((at - 1) / 4)].cost)
      Up(at, last);
    else
      Down(at, last);
  }
  int32_t Pop() {
    int32_t item = heap_.front().item;
    Remove(item);
    return item;
  }

 private:
  // The cost sits beside the item, so sifting reads one array.
  struct Entry {
    double cost;
    int32_t item;
  };
  void Place(int32_t at, Entry entry) {
    heap_[std::size_t(at)] = entry;
    where_[std::size_t(entry.item)] = at;
  }
  void Up(int32_t at, Entry entry) {
    while (at > 0) {
      int32_t parent = (at - 1) / 4;
      if (heap_[std::size_t(parent)].cost <= entry.cost) break;
      Place(at, heap_[std::size_t(parent)]);
      at = parent;
    }
    Place(at, entry);
  }
  void Down(int32_t at, Entry entry) {
    int32_t n = int32_t(heap_.size());
    for (;;) {
      int32_t first = 4 * at + 1;
      if (first >= n) break;
      int32_t child = first;
      for (int32_t c = first + 1; c < first + 4 && c < n; ++c)
        if (heap_[std::size_t(c)].cost < heap_[std::size_t(child)].cost) child = c;
      if (heap_[std::size_t(child)].cost >= entry.cost) break;
      Place(at, heap_[std::size_t(child)]);
      at = child;
    }
    Place(at, entry);
  }

  std::vector<Entry> heap_;
  std::vector<int32_t> where_;
};
