// A region quadtree of plan boxes with ids, grown entry by entry: the
// triangle index of a surface and the edge index of a model. Entries are
// never removed; an entry stays until the tree is discarded, so callers
// re-test every id a query returns against the current geometry.
#pragma once

#include <cstdint>
#include <vector>

struct ZnPlanBox {
  double minX, minY, maxX, maxY;
};

// Touching boxes overlap.
inline bool BoxesOverlap(const ZnPlanBox& a, const ZnPlanBox& b) {
  return !(a.minX > b.maxX || b.minX > a.maxX || a.minY > b.maxY || b.minY > a.maxY);
}

struct QuadNode;

struct QuadEntry {
  ZnPlanBox box;
  int32_t id;
  QuadNode* node;
  QuadEntry* previous;
  QuadEntry* next;
};

struct QuadNode {
  double splitX = 98765432.1;
  double splitY = 98765432.1;
  QuadEntry* head = nullptr;
  int32_t count = 0;
  // Left-upper, left-lower, right-lower, right-upper; made on demand.
  QuadNode* children[4] = {nullptr, nullptr, nullptr, nullptr};

  bool HasChild() const { return children[0] || children[1] || children[2] || children[3]; }
};

class RegionQuadTree {
 public:
  static constexpr int kLeafCapacity = 100;

  // Room for `capacity` entries (and as many results), fixed for the tree's
  // life: the owner rebuilds a bigger tree instead of growing this one.
  explicit RegionQuadTree(int capacity);
  ~RegionQuadTree();
  RegionQuadTree(const RegionQuadTree&) = delete;
  RegionQuadTree& operator=(const RegionQuadTree&) = delete;

  // False (nothing stored) when every slot is used.
  bool AddEntry(const ZnPlanBox& box, int32_t id);
  // The number of entries whose box overlaps `query`; their ids are
  // GetResult(0 ..).
  int FindOverlapping(const ZnPlanBox& query);
  int32_t GetResult(int i) const { return results_[i]; }
  const int32_t* Results() const { return results_.data(); }

  int GetCapacity() const { return capacity_; }
  int GetUsed() const { return used_; }
  // Full for an owner that keeps one slot spare: used + 1 has reached N.
  bool NeedsRebuild() const { return used_ + 1 >= capacity_; }
  const QuadNode* GetRoot() const { return root_; }
  // Bytes held by the nodes, entries and results.
  std::size_t GetMemoryUsed() const;

 private:
  void Insert(QuadNode* node, QuadEntry* entry);
  void Route(QuadNode* node, QuadEntry* entry);
  void TrySplit(QuadNode* node);
  void Visit(const QuadNode* node, const ZnPlanBox& query, int& found);
  static void PushHead(QuadNode* node, QuadEntry* entry);
  QuadNode* NewNode();

  QuadNode* root_ = nullptr;
  std::vector<QuadEntry> entries_;
  std::vector<int32_t> results_;
  std::vector<QuadNode*> nodes_;
  int32_t capacity_;
  int32_t used_ = 0;
  bool overflowReported_ = false;
};
