/*
 * Tests two box indexes and the chain crossing search built on one of them. RegionQuadTree takes
 * entries one at a time up to its capacity; the tests check when its root splits, which entries
 * stay at a node, that touching boxes overlap, and that its answers match a brute-force scan.
 * BulkQuadTree is built from a chain's segments; the tests check padded and arc segment boxes and
 * that a result cap limits its answers. FirstChainIntersection is checked with and without such a
 * tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tin/bulk_quad_tree.h"
#include "tin/console.h"
#include "tin/region_quad_tree.h"

namespace {

ZnPlanBox Box(double x0, double y0, double x1, double y1) { return ZnPlanBox{x0, y0, x1, y1}; }

// FindOverlapping returns a count and Results() holds that many ids. The set ignores their order.
std::set<int32_t> Found(RegionQuadTree& tree, const ZnPlanBox& query) {
  int n = tree.FindOverlapping(query);
  return std::set<int32_t>(tree.Results(), tree.Results() + n);
}

// Boxes spread over the four quadrants of [0, 100]^2, none across the centre.
void AddSpread(RegionQuadTree& tree, int count) {
  // Odd i gives x near 70 and even i x near 10, and the parity of i/2 picks y the same way. So i 0
  // to 3 lands at (10,10), (71,11), (12,72), (73,73). Each call starts again at i 0.
  for (int i = 0; i < count; ++i) {
    double x = (i % 2) ? 70 + (i % 7) : 10 + (i % 7);
    double y = ((i / 2) % 2) ? 70 + (i % 5) : 10 + (i % 5);
    tree.AddEntry(Box(x, y, x + 1, y + 1), i + 1);
  }
}

// The root keeps 100 entries. The 101st splits it, and since no box crosses the centre, every
// entry moves down and the root count drops to 0.
TEST(RegionQuadTree, FirstSplitAt101) {
  RegionQuadTree tree(500);
  AddSpread(tree, 100);
  EXPECT_FALSE(tree.GetRoot()->HasChild());
  EXPECT_EQ(tree.GetRoot()->count, 100);
  AddSpread(tree, 1);  // the 101st entry
  EXPECT_TRUE(tree.GetRoot()->HasChild());
  EXPECT_EQ(tree.GetRoot()->count, 0);
}

// Every box contains (50, 50), so none fits a quadrant and the root stays whole past 100 entries.
TEST(RegionQuadTree, BoxesAcrossTheCentreDoNotSplit) {
  RegionQuadTree tree(500);
  for (int i = 0; i < 101; ++i) tree.AddEntry(Box(40 - i * 0.1, 40, 60 + i * 0.1, 60), i + 1);
  EXPECT_FALSE(tree.GetRoot()->HasChild());
  EXPECT_EQ(tree.GetRoot()->count, 101);
}

TEST(RegionQuadTree, StraddlersStayInTheSplitRoot) {
  RegionQuadTree tree(500);
  AddSpread(tree, 101);
  ASSERT_TRUE(tree.GetRoot()->HasChild());
  double sx = tree.GetRoot()->splitX, sy = tree.GetRoot()->splitY;
  // A box over the split point cannot go to a child, so it stays in the root. It becomes the only
  // entry there, and a point query at the split finds only it.
  tree.AddEntry(Box(sx - 1, sy - 1, sx + 1, sy + 1), 1000);
  EXPECT_EQ(tree.GetRoot()->count, 1);
  EXPECT_EQ(tree.GetRoot()->head->id, 1000);
  EXPECT_EQ(Found(tree, Box(sx, sy, sx, sy)), std::set<int32_t>{1000});
}

TEST(RegionQuadTree, QueriesMatchABruteForceScan) {
  const int n = 3000;
  RegionQuadTree tree(n);
  std::vector<ZnPlanBox> boxes;
  unsigned seed = 12345;
  // A fixed linear congruential sequence makes the run repeatable. Values lie in [0, 1000) in
  // steps of 0.01, so box sides are below 20 and query sides below 100.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) % 100000 / 100.0; };
  for (int i = 0; i < n; ++i) {
    double x = next(), y = next(), w = next() / 50, h = next() / 50;
    boxes.push_back(Box(x, y, x + w, y + h));
    ASSERT_TRUE(tree.AddEntry(boxes.back(), i + 1));
  }
  // The tree was made for n entries, so the one after them is refused.
  EXPECT_FALSE(tree.AddEntry(Box(0, 0, 1, 1), n + 1));  // full
  for (int q = 0; q < 200; ++q) {
    double x = next(), y = next();
    ZnPlanBox query = Box(x, y, x + next() / 10, y + next() / 10);
    std::set<int32_t> expected;
    for (int i = 0; i < n; ++i)
      if (BoxesOverlap(query, boxes[i])) expected.insert(i + 1);
    ASSERT_EQ(Found(tree, query), expected) << q;
  }
  // Every entry is found, so results never overflow an N-sized array.
  EXPECT_EQ(tree.FindOverlapping(Box(-1e9, -1e9, 1e9, 1e9)), n);
}

TEST(RegionQuadTree, TouchingBoxesInOneNodeOverlap) {
  RegionQuadTree tree(10);
  tree.AddEntry(Box(0, 0, 1, 1), 1);
  // Boxes that share the edge x = 1 overlap. A gap of 1e-6 means no overlap.
  EXPECT_EQ(Found(tree, Box(1, 0, 2, 1)), std::set<int32_t>{1});
  EXPECT_TRUE(Found(tree, Box(1.000001, 0, 2, 1)).empty());
  EXPECT_EQ(tree.NeedsRebuild(), false);
  for (int i = 2; i <= 9; ++i) tree.AddEntry(Box(0, 0, 1, 1), i);
  // Nine identical boxes in a tree made for 10 make NeedsRebuild report true.
  EXPECT_TRUE(tree.NeedsRebuild());
}

// Every node gets a second field of 0. The segment-box test shows that a 1 there makes the segment
// an arc.
ZnPointChain Chain(std::initializer_list<ZnPoint3> points) {
  ZnPointChain chain;
  for (const ZnPoint3& p : points) chain.push_back(ZnChainNode{p, 0});
  return chain;
}

TEST(BulkQuadTree, SegmentBoxes) {
  // A level segment's box is padded by 1e-6 above and below, so it is never flat. The arc from
  // (0,0) to (2,0) with 1 is expected to span x 0 to 2 and y -1 to 1.
  ZnPlanBox flat = ChainSegmentBox({{0, 5, 0}, 0}, {{10, 5, 0}, 0});
  EXPECT_NEAR(flat.maxY - flat.minY, 2e-6, 1e-12);
  EXPECT_NEAR(flat.minY, 5 - 1e-6, 1e-12);
  ZnPlanBox arc = ChainSegmentBox({{0, 0, 0}, 1}, {{2, 0, 0}, 0});
  EXPECT_DOUBLE_EQ(arc.minX, 0);
  EXPECT_DOUBLE_EQ(arc.maxX, 2);
  EXPECT_NEAR(arc.minY, -1, 1e-12);
  EXPECT_NEAR(arc.maxY, 1, 1e-12);
}

TEST(BulkQuadTree, FindsSegmentsOfALongChain) {
  ZnPointChain zigzag;
  // 1001 nodes make 1000 segments. The query at x 500.5 lies only in the box of the segment from
  // node 500 to node 501, which is reported as 500. The last call is capped at 7 results and
  // returns 7.
  for (int i = 0; i <= 1000; ++i) zigzag.push_back(ZnChainNode{{double(i), double(i % 2), 0}, 0});
  BulkQuadTree tree(zigzag, 8);
  std::vector<int32_t> hits(1000);
  int n = tree.FindOverlapping(Box(500.5, 0.4, 500.5, 0.6), hits.data(), 1000);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(hits[0], 500);
  EXPECT_EQ(tree.FindOverlapping(Box(-10, -10, 2000, 10), hits.data(), 1000), 1000);
  EXPECT_EQ(tree.FindOverlapping(Box(-10, -10, 2000, 10), hits.data(), 7), 7);
}

TEST(FirstChainIntersection, Crossings) {
  ZnPointChain a = Chain({{0, 0, 0}, {10, 0, 10}});
  ZnPointChain b = Chain({{5, -1, 99}, {5, 1, 99}});
  ZnPoint3 out{};
  ASSERT_TRUE(FirstChainIntersection(a, b, &out, nullptr, false));
  EXPECT_DOUBLE_EQ(out.x, 5);
  EXPECT_DOUBLE_EQ(out.y, 0);
  EXPECT_DOUBLE_EQ(out.z, 5);  // along chain A even when B is walked

  // A crossing at the start of the walked segment counts only without
  // positive-only.
  ZnPointChain start = Chain({{0, 0, 0}, {0, 10, 0}});
  ZnPointChain across = Chain({{-5, 0, 0}, {5, 0, 0}});
  // The tree indexes the second chain's segments and is passed in place of nullptr.
  BulkQuadTree tree(across, 100);
  EXPECT_TRUE(FirstChainIntersection(start, across, &out, &tree, false));
  EXPECT_FALSE(FirstChainIntersection(start, across, &out, &tree, true));

  // The first segment of the walked chain with a crossing wins.
  ZnPointChain walk = Chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  // The walk's first segment meets the wall at (8, 0) and its second at (10, 5), so the first
  // segment decides and x is 8.
  ZnPointChain wall = Chain({{8, -5, 0}, {8, 5, 0}, {12, 5, 0}, {12, 4, 0}});
  ASSERT_TRUE(FirstChainIntersection(walk, wall, &out, nullptr, false));
  EXPECT_DOUBLE_EQ(out.x, 8);

  // A chain of one node has no segment. Level chains at y 0 and y 5 never meet.
  EXPECT_FALSE(FirstChainIntersection(Chain({{0, 0, 0}}), b, &out, nullptr, false));
  EXPECT_FALSE(FirstChainIntersection(a, Chain({{0, 5, 0}, {10, 5, 0}}), &out, nullptr, false));
}

}  // namespace
