// A binary min-heap of item ids by cost that knows where each item sits,
// so an item's cost can change in place.
#pragma once

#include <cstdint>
#include <vector>

class MxHeap {
 public:
  void Resize(std::size_t items) { where_.resize(items, -1); cost_.resize(items, 0); }
  bool Empty() const { return heap_.empty(); }
  bool Contains(int32_t item) const { return where_[std::size_t(item)] >= 0; }
  int32_t Top() const { return heap_.front(); }
  double TopCost() const { return cost_[std::size_t(heap_.front())]; }
  // Inserts the item or moves it to its new cost.
  void Set(int32_t item, double cost) {
    if (std::size_t(item) >= where_.size()) Resize(std::size_t(item) + 1);
    double old = cost_[std::size_t(item)];
    cost_[std::size_t(item)] = cost;
    int32_t at = where_[std::size_t(item)];
    if (at < 0) {
      heap_.push_back(item);
      at = int32_t(heap_.size() - 1);
      where_[std::size_t(item)] = at;
      Up(at);
    } else if (cost < old) {
      Up(at);
    } else {
      Down(at);
    }
  }
  void Remove(int32_t item) {
    int32_t at = where_[std::size_t(item)];
    if (at < 0) return;
    where_[std::size_t(item)] = -1;
    int32_t last = heap_.back();
    heap_.pop_back();
    if (last == item) return;
    heap_[std::size_t(at)] = last;
    where_[std::size_t(last)] = at;
    Up(at);
    Down(where_[std::size_t(last)]);
  }
  int32_t Pop() {
    int32_t item = heap_.front();
    Remove(item);
    return item;
  }

 private:
  void Place(int32_t at, int32_t item) {
    heap_[std::size_t(at)] = item;
    where_[std::size_t(item)] = at;
  }
  void Up(int32_t at) {
    int32_t item = heap_[std::size_t(at)];
    while (at > 0) {
      int32_t parent = (at - 1) / 2;
      if (cost_[std::size_t(heap_[std::size_t(parent)])] <= cost_[std::size_t(item)]) break;
      Place(at, heap_[std::size_t(parent)]);
      at = parent;
    }
    Place(at, item);
  }
  void Down(int32_t at) {
    int32_t item = heap_[std::size_t(at)], n = int32_t(heap_.size());
    for (;;) {
      int32_t child = 2 * at + 1;
      if (child >= n) break;
      if (child + 1 < n && cost_[std::size_t(heap_[std::size_t(child + 1)])] < cost_[std::size_t(heap_[std::size_t(child)])])
        ++child;
      if (cost_[std::size_t(heap_[std::size_t(child)])] >= cost_[std::size_t(item)]) break;
      Place(at, heap_[std::size_t(child)]);
      at = child;
    }
    Place(at, item);
  }

  std::vector<int32_t> heap_;
  std::vector<int32_t> where_;
  std::vector<double> cost_;
};
