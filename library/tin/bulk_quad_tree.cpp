/*
 * Indexes the plan boxes of a point chain's segments in a quadtree built once from all of them,
 * and uses it to find where two chains first cross. The constructor boxes each segment with
 * ChainSegmentBox, and Build splits the set recursively at the centre of its extent. Entries that
 * straddle a split line stay in that node. FindOverlapping descends only into children whose
 * quadrant the query reaches. FirstChainIntersection walks one chain segment by segment, queries
 * the tree built over the other, and stops at the first walked segment that has a crossing.
 */
#include "tin/bulk_quad_tree.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tin/plane_geometry.h"

ZnPlanBox ChainSegmentBox(const ZnChainNode& from, const ZnChainNode& to) {
  if (from.bulge != 0) {
    ZnArc arc = ArcOfBulge(from.point, to.point, from.bulge);
    // An arc too small to have a centre is indexed as a straight segment.
    if (arc.hasCentre)
      return ZnPlanBox{arc.centre.x - arc.radius, arc.centre.y - arc.radius,
                       arc.centre.x + arc.radius, arc.centre.y + arc.radius};
  }
  ZnPlanBox box{std::min(from.point.x, to.point.x), std::min(from.point.y, to.point.y),
                std::max(from.point.x, to.point.x), std::max(from.point.y, to.point.y)};
  // A straight box is widened to at least 2e-6 on each axis, so a vertical or horizontal segment
  // still has an area; x from 5 to 5 becomes 5 - 1e-6 to 5 + 1e-6. An arc is boxed by its whole
  // circle, which holds any part of it.
  if (box.maxX - box.minX < 1e-6) {
    double mid = (box.minX + box.maxX) / 2;
    box.minX = mid - 1e-6;
    box.maxX = mid + 1e-6;
  }
  if (box.maxY - box.minY < 1e-6) {
    double mid = (box.minY + box.maxY) / 2;
    box.minY = mid - 1e-6;
    box.maxY = mid + 1e-6;
  }
  return box;
}

BulkQuadTree::BulkQuadTree(const ZnPointChain& chain, int leafCapacity)
    : leafCapacity_(std::max(leafCapacity, 1)) {
  for (std::size_t i = 0; i + 1 < chain.size(); ++i)
    entries_.push_back(Entry{ChainSegmentBox(chain[i], chain[i + 1]), int32_t(i)});
  // Build consumes a copy, so entries_ keeps every segment and CountSegments stays the full count.
  root_ = Build(std::vector<Entry>(entries_));
}

BulkQuadTree::~BulkQuadTree() { Destroy(root_); }

void BulkQuadTree::Destroy(Node* node) {
  if (!node) return;
  for (Node* child : node->children) Destroy(child);
  delete node;
}

BulkQuadTree::Node* BulkQuadTree::Build(std::vector<Entry>&& entries) {
  auto node = std::make_unique<Node>();
  // A set no larger than the capacity becomes a leaf. Since the capacity is at least 1, an empty
  // chain still gives a leaf root.
  if (int(entries.size()) <= leafCapacity_) {
    node->entries = std::move(entries);
    return node.release();
  }
  ZnPlanBox extent = entries.front().box;
  for (const Entry& e : entries) {
    extent.minX = std::min(extent.minX, e.box.minX);
    extent.minY = std::min(extent.minY, e.box.minY);
    extent.maxX = std::max(extent.maxX, e.box.maxX);
    extent.maxY = std::max(extent.maxY, e.box.maxY);
  }
  // The split is the centre of the joint extent: an extent of x 0..10 and y 2..6 splits at (5, 4).
  node->splitX = (extent.minX + extent.maxX) / 2;
  node->splitY = (extent.minY + extent.maxY) / 2;
  std::vector<Entry> quadrant[4];  // left-upper, left-lower, right-lower, right-upper
  // An entry goes to a quadrant only when its box lies wholly on one side of both split lines, and
  // touching a line counts. Any other entry stays in this node.
  for (const Entry& e : entries) {
    if (e.box.maxX <= node->splitX) {
      if (e.box.minY >= node->splitY) {
        quadrant[0].push_back(e);
        continue;
      }
      if (e.box.maxY <= node->splitY) {
        quadrant[1].push_back(e);
        continue;
      }
    } else if (e.box.minX >= node->splitX) {
      if (e.box.maxY <= node->splitY) {
        quadrant[2].push_back(e);
        continue;
      }
      if (e.box.minY >= node->splitY) {
        quadrant[3].push_back(e);
        continue;
      }
    }
    node->entries.push_back(e);
  }
  // All entries in one quadrant would recurse on the same set for ever
  // when their boxes coincide; such a set stays in this node.
  for (int q = 0; q < 4; ++q) {
    if (quadrant[q].size() == entries.size()) {
      node->entries = std::move(quadrant[q]);
      return node.release();
    }
  }
  for (int q = 0; q < 4; ++q)
    if (!quadrant[q].empty()) node->children[q] = Build(std::move(quadrant[q]));
  return node.release();
}

// results must hold capacity items. Overlaps found after it is full are dropped without notice, so
// a caller that needs them all passes CountSegments().
int BulkQuadTree::FindOverlapping(const ZnPlanBox& query, int32_t* results, int capacity) const {
  int found = 0;
  if (root_) Visit(root_, query, results, capacity, found);
  return found;
}

void BulkQuadTree::Visit(const Node* node, const ZnPlanBox& query, int32_t* results, int capacity,
                         int& found) const {
  for (const Entry& e : node->entries)
    if (found < capacity && BoxesOverlap(query, e.box)) results[found++] = e.item;
  Node* const* c = node->children;
  // A child is entered only when the query reaches strictly past the split lines into its
  // quadrant. Quadrant 0 is left-upper, as in Build, so it needs minX < splitX and maxY > splitY.
  if (c[0] && query.minX < node->splitX && query.maxY > node->splitY)
    Visit(c[0], query, results, capacity, found);
  if (c[1] && query.minX < node->splitX && query.minY < node->splitY)
    Visit(c[1], query, results, capacity, found);
  if (c[2] && query.maxX > node->splitX && query.minY < node->splitY)
    Visit(c[2], query, results, capacity, found);
  if (c[3] && query.maxX > node->splitX && query.maxY > node->splitY)
    Visit(c[3], query, results, capacity, found);
}

namespace {
// z of chain A's segment `segment` at the plan position of p.
double ElevationOnSegment(const ZnPointChain& chain, int segment, const ZnPoint3& p) {
  const ZnPoint3& from = chain[std::size_t(segment)].point;
  const ZnPoint3& to = chain[std::size_t(segment) + 1].point;
  double length = PlanDistance(from, to);
  if (length <= 0) return from.z;
  // s is the fraction of plan distance from the segment's start, so z rises linearly along it.
  // From z 10 to z 20, a point halfway gives 15. A zero-length segment returns the start's z.
  double s = PlanDistance(from, p) / length;
  return from.z + s * (to.z - from.z);
}
}  // namespace

bool FirstChainIntersection(const ZnPointChain& a, const ZnPointChain& b, ZnPoint3* out,
                            const BulkQuadTree* tree, bool positiveOnly) {
  // A chain with fewer than two nodes has no segments.
  if (a.size() < 2 || b.size() < 2) return false;
  std::unique_ptr<BulkQuadTree> own;
  bool walkA = true;
  if (!tree) {
    // Without a given tree, the chain with fewer nodes is walked and the other is indexed; on
    // equal sizes B is walked. own keeps that tree alive until return.
    walkA = a.size() < b.size();
    own = std::make_unique<BulkQuadTree>(walkA ? b : a, 100);
    tree = own.get();
  }
  const ZnPointChain& walked = walkA ? a : b;
  const ZnPointChain& indexed = walkA ? b : a;
  // hits is sized to the indexed segment count, so no query is cut short by its capacity.
  std::vector<int32_t> hits(std::size_t(tree->CountSegments()));
  for (std::size_t i = 0; i + 1 < walked.size(); ++i) {
    const ZnPoint3& s0 = walked[i].point;
    const ZnPoint3& s1 = walked[i + 1].point;
    // The walked segment is boxed as straight (bulge 0), like the point-pair test made by
    // SegmentIntersection.
    ZnChainNode plain0{s0, 0}, plain1{s1, 0};
    int count = tree->FindOverlapping(ChainSegmentBox(plain0, plain1), hits.data(),
                                      int(hits.size()));
    bool have = false;
    double best = 0;
    ZnPoint3 bestPoint{};
    int bestOther = 0;
    for (int h = 0; h < count; ++h) {
      int other = hits[std::size_t(h)];
      // Skips items that do not name a segment of the indexed chain.
      if (other < 0 || std::size_t(other) + 1 >= indexed.size()) continue;
      ZnPoint3 crossing[2];
      int n = SegmentIntersection(s0, s1, indexed[std::size_t(other)].point,
                                  indexed[std::size_t(other) + 1].point, 1e-6, &crossing[0],
                                  &crossing[1]);
      for (int k = 0; k < n; ++k) {
        // The crossing nearest the walked segment's start wins. With positiveOnly, a crossing
        // exactly at that start is dropped.
        double distance = PlanDistance(s0, crossing[k]);
        if (positiveOnly && !(distance > 0)) continue;
        if (!have || distance < best) {
          have = true;
          best = distance;
          bestPoint = crossing[k];
          bestOther = other;
        }
      }
    }
    if (have) {
      if (out) {
        *out = bestPoint;
        // z always comes from chain A: from walked segment i when A is walked, else from A's
        // indexed segment bestOther.
        out->z = walkA ? ElevationOnSegment(a, int(i), bestPoint)
                       : ElevationOnSegment(a, bestOther, bestPoint);
      }
      return true;
    }
  }
  return false;
}
