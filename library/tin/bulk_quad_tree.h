// A quadtree built once over the segments of a point chain, and the first
// crossing of two chains found with it.
#pragma once

#include <cstdint>
#include <vector>

#include "tin/geometry_constants.h"
#include "tin/region_quad_tree.h"

// A chain node: a point and the bulge of the segment that starts there
// (0 for a straight segment).
struct ZnChainNode {
  ZnPoint3 point;
  double bulge = 0;
};
using ZnPointChain = std::vector<ZnChainNode>;

// Plan box of the segment from `from` to `to`: an arc's circle, or the
// segment's box widened to 2e-6 where it is thinner.
ZnPlanBox ChainSegmentBox(const ZnChainNode& from, const ZnChainNode& to);

class BulkQuadTree {
 public:
  // Indexes the chain's segments; an item is the index of the segment's
  // first node. The chain must outlive nothing: boxes are copied.
  BulkQuadTree(const ZnPointChain& chain, int leafCapacity);
  ~BulkQuadTree();
  BulkQuadTree(const BulkQuadTree&) = delete;
  BulkQuadTree& operator=(const BulkQuadTree&) = delete;

  // Items whose box overlaps `query`, at most `capacity` of them into
  // `results`; returns the number stored.
  int FindOverlapping(const ZnPlanBox& query, int32_t* results, int capacity) const;
  int CountSegments() const { return int(entries_.size()); }

 private:
  struct Entry {
    ZnPlanBox box;
    int32_t item;
  };
  struct Node {
    double splitX = 98765432.1, splitY = 98765432.1;
    std::vector<Entry> entries;
    Node* children[4] = {nullptr, nullptr, nullptr, nullptr};
  };
  Node* Build(std::vector<Entry>&& entries);
  void Visit(const Node* node, const ZnPlanBox& query, int32_t* results, int capacity,
             int& found) const;
  static void Destroy(Node* node);

  std::vector<Entry> entries_;
  Node* root_ = nullptr;
  int leafCapacity_;
};

// The first crossing of chain A with chain B, walking the chain with fewer
// points (B on a tie) and indexing the other, or walking A against `tree`
// when one is given (it must index B). Crossings at distance 0 from the
// walked segment's start are skipped when `positiveOnly` is set. The
// crossing's z is interpolated along chain A.
bool FirstChainIntersection(const ZnPointChain& a, const ZnPointChain& b, ZnPoint3* out,
                            const BulkQuadTree* tree, bool positiveOnly);
