#include "tin/zn_kd_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "tin/zn_tin.h"
#include "tin_fixture.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

namespace {

std::vector<ZnPoint3> RandomPoints(int n, unsigned seed, double size = 1000) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(0, size);
  std::vector<ZnPoint3> points;
  for (int i = 0; i < n; ++i) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
  return points;
}

int32_t BruteNearest(const ZnTIN& tin, double x, double y, double z, int coordinates, int32_t skip) {
  int32_t best = 0;
  double best2 = 0;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
    if (id == skip) continue;
    const ZnPoint* p = tin.GetPoint(id);
    double d2 = (p->x - x) * (p->x - x) + (p->y - y) * (p->y - y);
    if (coordinates == 3) d2 += (p->z - z) * (p->z - z);
    if (!best || d2 < best2) {
      best = id;
      best2 = d2;
    }
  }
  return best;
}

TEST(ZnKdTree, NearestMatchesABruteForceSearch) {
  for (bool spatial : {false, true}) {
    SCOPED_TRACE(spatial);
    ZnTIN tin;
    if (spatial) tin.SetTrue3D();
    for (const ZnPoint3& p : RandomPoints(3000, 7)) ASSERT_NE(tin.AddPoint(p.x, p.y, p.z), 0);
    EXPECT_GT(tin.Points().CountNodes(), 50);
    for (const ZnPoint3& q : RandomPoints(300, 8)) {
      int32_t expected = BruteNearest(tin, q.x, q.y, q.z, spatial ? 3 : 2, 0);
      ASSERT_EQ(tin.Points().FindClosest(q.x, q.y, q.z), expected);
    }
    for (int id = 1; id <= 3000; id += 97)
      ASSERT_EQ(tin.Points().FindClosest(id), BruteNearest(tin, tin.GetPoint(id)->x, tin.GetPoint(id)->y,
                                                           tin.GetPoint(id)->z, spatial ? 3 : 2, id));
  }
}

TEST(ZnKdTree, EveryPointIsFoundAtItsLocationAfterRemovalsAndMoves) {
  ZnTIN tin;
  auto points = RandomPoints(5000, 3, 10);  // dense: many splits near each other
  for (const ZnPoint3& p : points) tin.AddPoint(p.x, p.y, p.z);
  for (int id = 1; id <= 5000; id += 3) tin.RemovePoint(id);
  for (int id = 2; id <= 5000; id += 3) tin.MovePoint(id, ZnPoint3{tin.GetPoint(id)->x + 0.001, 1, 2});
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
    const ZnPoint* p = tin.GetPoint(id);
    ASSERT_EQ(tin.FindPoint(p->x, p->y, p->z), id) << id;
  }
  for (int id = 1; id <= 5000; id += 3) EXPECT_EQ(tin.FindPoint(points[id - 1].x, points[id - 1].y, 0), 0);
}

TEST(ZnKdTree, PointsStraddlingASplitMerge) {
  // Build a tree, then probe 1e-7 on either side of every split boundary.
  ZnTIN tin;
  for (const ZnPoint3& p : RandomPoints(2000, 11)) tin.AddPoint(p.x, p.y, p.z);
  std::vector<const ZnKdTree::Node*> stack{tin.Points().GetRoot()};
  int probes = 0;
  while (!stack.empty()) {
    const ZnKdTree::Node* node = stack.back();
    stack.pop_back();
    if (node->leaf) continue;
    stack.push_back(node->child[0]);
    stack.push_back(node->child[1]);
    for (double boundary : {node->splitValue, node->splitValue + node->margin}) {
      double c[3] = {500.25, 500.75, 0};
      c[node->splitIndex] = boundary - 0.5e-7;
      int32_t first = tin.AddPoint(c[0], c[1], 0);
      c[node->splitIndex] = boundary + 0.5e-7;
      EXPECT_EQ(tin.AddPoint(c[0], c[1], 0), first);
      tin.RemovePoint(first);
      ++probes;
    }
  }
  EXPECT_GT(probes, 20);
}

// Insertions find their leaf from the previous insertion's route: every
// entry must still sit in the leaf a descent from the root reaches, for
// orders that give deep trees, after a mode switch rebuilt the tree, and
// after the tree was emptied and its nodes reused.
void ExpectEveryEntryInItsDescentLeaf(const ZnKdTree& index) {
  std::vector<const ZnKdTree::Node*> stack{index.GetRoot()};
  int entries = 0;
  while (!stack.empty()) {
    const ZnKdTree::Node* node = stack.back();
    stack.pop_back();
    if (!node->leaf) {
      stack.push_back(node->child[0]);
      stack.push_back(node->child[1]);
      continue;
    }
    for (int i = 0; i < node->count; ++i) {
      const double c[3] = {node->c[0][i], node->c[1][i], node->c[2][i]};
      const ZnKdTree::Node* at = index.GetRoot();
      while (!at->leaf) at = at->child[!(c[at->splitIndex] - at->splitValue < at->margin)];
      ASSERT_EQ(at, node) << "entry " << node->points[i]->GetId();
      ++entries;
    }
  }
  EXPECT_EQ(entries, index.CountItems());
}

TEST(ZnKdTree, InsertionsReachTheLeafADescentReaches) {
  struct Case {
    const char* name;
    std::vector<ZnPoint3> points;
  };
  std::vector<ZnPoint3> rows, clusters;
  for (int j = 0; j < 60; ++j)
    for (int i = 0; i < 60; ++i) rows.push_back({double(i), double(j), 0});
  std::mt19937 random(5);
  std::normal_distribution<double> spread(0, 0.01);
  for (int i = 0; i < 3000; ++i) clusters.push_back({(i % 3) * 10 + spread(random), spread(random), spread(random)});
  const Case cases[] = {{"grid rows", rows}, {"random", RandomPoints(3000, 9)}, {"clusters", clusters}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZnTIN tin;
    for (const ZnPoint3& p : c.points) tin.AddPoint(p.x, p.y, p.z);
    ExpectEveryEntryInItsDescentLeaf(tin.Points());
    // Spatial mode rebuilds the tree from scratch (its nodes are reused).
    tin.SetTrue3D();
    for (const ZnPoint3& p : RandomPoints(500, 10, 60)) tin.AddPoint(p.x, p.y, p.z);
    ExpectEveryEntryInItsDescentLeaf(tin.Points());
    // An emptied index reuses its nodes: an old route must not survive.
    ZnKdTree index(3, 40);
    index.SetPlanar(true);
    for (int round = 0; round < 2; ++round) {
      index.ClearAll();
      for (std::size_t i = round; i < c.points.size(); ++i)
        index.Insert(new ZnPoint(c.points[i].x + round, c.points[i].y, c.points[i].z), 0);
      ExpectEveryEntryInItsDescentLeaf(index);
    }
  }
}

// Merge searches start from the last insertion's route; they must find
// exactly what a scan of every point finds. Points lie at least 0.1 apart,
// so at most one is within the tolerance of a probe.
TEST(ZnKdTree, MergeSearchesAgreeWithAScanBetweenInsertions) {
  ZnTIN tin;
  const double r = tin.GetTolerance();
  std::mt19937 random(17);
  std::uniform_int_distribution<int> pick(0, 1 << 30);
  const double offsets[] = {0, 0.5, 0.99, 1.01, 3};
  std::vector<ZnPoint3> added;
  auto scan = [&](double x, double y) {
    for (std::size_t i = 0; i < added.size(); ++i)
      if (std::fabs(added[i].x - x) <= r && std::fabs(added[i].y - y) <= r &&
          (added[i].x - x) * (added[i].x - x) + (added[i].y - y) * (added[i].y - y) <= r * r)
        return int32_t(i + 1);
    return int32_t(0);
  };
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 40; ++i) {
      ZnPoint3 p{i * 0.1 + (pick(random) % 7) * 0.01, j * 0.1 + (pick(random) % 3) * 0.01, 1};
      ASSERT_EQ(tin.AddPoint(p.x, p.y, p.z), int32_t(added.size() + 1));
      added.push_back(p);
      // Probes around the newest point (on the route) and an older one.
      const ZnPoint3& old = added[std::size_t(pick(random)) % added.size()];
      for (const ZnPoint3& q : {p, old})
        for (double o : offsets)
          for (int direction = 0; direction < 4; ++direction) {
            double x = q.x + (direction == 0 ? o * r : direction == 1 ? -o * r : 0);
            double y = q.y + (direction == 2 ? o * r : direction == 3 ? -o * r : 0);
            ASSERT_EQ(tin.FindPoint(x, y, 1), scan(x, y)) << x << " " << y;
          }
    }
}

// The index keeps the routes of leaves that served several queries and
// goes back to them when a query comes back to their side. With leaves of
// four points there are far more leaves than kept routes, so routes are
// overwritten and old references to them go stale. Every order must still
// find what a scan of the lattice cells around the probe finds, and put
// every entry in the leaf a plain descent reaches.
TEST(ZnKdTree, KeptRoutesAgreeWithAScanInEveryOrder) {
  constexpr int kSide = 90;
  std::mt19937 random(23);
  std::uniform_real_distribution<double> jitter(0, 0.3);
  std::vector<ZnPoint3> lattice;
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) lattice.push_back({i + jitter(random), j + jitter(random), 1});
  auto at = [&](int i, int j) { return std::size_t(j) * kSide + std::size_t(i); };
  std::vector<std::size_t> rows, serpentine, columns, twoPasses, scattered;
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) {
      rows.push_back(at(i, j));
      serpentine.push_back(at(j % 2 ? kSide - 1 - i : i, j));
      columns.push_back(at(j, i));
    }
  for (int pass = 0; pass < 2; ++pass)
    for (int j = 0; j < kSide; ++j)
      for (int i = pass; i < kSide; i += 2) twoPasses.push_back(at(i, j));
  scattered = rows;
  std::shuffle(scattered.begin(), scattered.end(), random);
  const struct {
    const char* name;
    const std::vector<std::size_t>& order;
  } cases[] = {{"rows", rows}, {"serpentine", serpentine}, {"columns", columns},
               {"two passes", twoPasses}, {"scattered", scattered}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZnTIN tin;
    tin.Points().SetBucketSize(4, true);
    const double r = tin.GetTolerance();
    std::vector<int32_t> ids(lattice.size(), 0);
    auto scan = [&](double x, double y) {
      int32_t best = 0;
      double best2 = r * r;
      for (int j = int(std::floor(y)) - 1; j <= int(std::floor(y)) + 1; ++j)
        for (int i = int(std::floor(x)) - 1; i <= int(std::floor(x)) + 1; ++i) {
          if (i < 0 || j < 0 || i >= kSide || j >= kSide || !ids[at(i, j)]) continue;
          const ZnPoint3& p = lattice[at(i, j)];
          double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
          if (std::fabs(p.x - x) <= r && std::fabs(p.y - y) <= r && d2 <= best2) {
            best = ids[at(i, j)];
            best2 = d2;
          }
        }
      return best;
    };
    std::vector<std::size_t> added;
    for (std::size_t k : c.order) {
      ASSERT_EQ(tin.FindPoint(lattice[k].x, lattice[k].y, 1), 0);
      ids[k] = tin.AddPoint(lattice[k].x, lattice[k].y, 1);
      ASSERT_EQ(ids[k], int32_t(added.size() + 1));
      added.push_back(k);
      const ZnPoint3& old = lattice[added[std::size_t(random()) % added.size()]];
      for (const ZnPoint3& q : {lattice[k], old})
        for (double o : {0.0, 0.99, 1.01, 3.0}) {
          double x = q.x + o * r * (k % 2 ? 1 : -1), y = q.y + o * r * (k % 3 ? 0.3 : -0.6);
          ASSERT_EQ(tin.FindPoint(x, y, 1), scan(x, y)) << x << " " << y;
        }
    }
    EXPECT_GT(tin.Points().CountNodes(), 2 * 1024);
    ExpectEveryEntryInItsDescentLeaf(tin.Points());
    // Every point again, from the far end backwards.
    for (auto k = added.rbegin(); k != added.rend(); ++k)
      ASSERT_EQ(tin.FindPoint(lattice[*k].x, lattice[*k].y, 1), ids[*k]);
  }
}

// A route that served a few searches gets a box within which its decisions
// hold with more than the radius to spare. A search just inside a split
// boundary, next to a point just across it, must still branch and find
// that point, right after searches that gave its leaf's route a box.
TEST(ZnKdTree, SearchesNearABoundaryBranchAfterTheirRouteGotABox) {
  ZnTIN tin;
  tin.Points().SetBucketSize(4, true);
  const double r = tin.GetTolerance();
  std::mt19937 random(29);
  std::uniform_real_distribution<double> jitter(0, 0.3);
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 40; ++i) tin.AddPoint(i + jitter(random), j + jitter(random), 1);
  std::vector<const ZnKdTree::Node*> inner, stack{tin.Points().GetRoot()};
  while (!stack.empty()) {
    const ZnKdTree::Node* node = stack.back();
    stack.pop_back();
    if (node->leaf) continue;
    inner.push_back(node);
    stack.push_back(node->child[0]);
    stack.push_back(node->child[1]);
  }
  auto scan = [&](const double* q) {
    for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
      const ZnPoint* p = tin.GetPoint(id);
      if (std::hypot(p->x - q[0], p->y - q[1]) <= r) return id;
    }
    return 0;
  };
  int across = 0;
  for (const ZnKdTree::Node* node : inner) {
    // A place in the node's left part: the first entry of its leftmost leaf.
    const ZnKdTree::Node* leaf = node->child[0];
    while (!leaf->leaf) leaf = leaf->child[0];
    if (leaf->count == 0) continue;
    const int k = node->splitIndex;
    const double boundary = node->splitValue + node->margin;
    for (int side : {-1, 1}) {
      double q[3] = {leaf->c[0][0], leaf->c[1][0], 1}, w[3], p[3];
      std::copy(q, q + 3, w);
      std::copy(q, q + 3, p);
      q[k] = boundary + side * 0.3 * r;
      w[k] = boundary + side * 2.3 * r;
      p[k] = boundary - side * 0.3 * r;
      int32_t twin = tin.AddPoint(p[0], p[1], p[2]);
      for (int warm = 0; warm < 4; ++warm) tin.FindPoint(w[0], w[1], w[2]);
      int32_t expected = scan(q);
      across += expected == twin;
      ASSERT_EQ(tin.FindPoint(q[0], q[1], q[2]), expected) << q[0] << " " << q[1];
      tin.RemovePoint(twin);
    }
  }
  EXPECT_GT(across, 100);
}

TEST(ZnKdTree, VerticalEdgeReportsInPlanarMode) {
  ConsoleCapture console;
  ZnTIN tin;
  int32_t a = tin.AddPoint(2, 3, 10);
  EXPECT_EQ(tin.AddPoint(2, 3, 12), a);
  EXPECT_EQ(console.Text(), "Found and eliminated a vertical edge of length 2.000000 at (2.00000,3.00000)\n");
  EXPECT_EQ(tin.GetPoint(a)->z, 10);

  ZnUniTable log;
  tin.SetIssueLog(&log);
  console.Text().clear();
  EXPECT_EQ(tin.AddPoint(2, 3, 15), a);
  EXPECT_EQ(console.Text(), "");
  ZnUniRecordBase* record = log.GetFirstRecord();
  ASSERT_NE(record, nullptr);
  qsString type;
  record->GetString("type", type);
  EXPECT_EQ(type, "vert_edge");
  double delta = 0;
  record->GetDouble("delta_elev", delta);
  EXPECT_EQ(delta, 5);

  tin.SetIssueLog(nullptr);
  console.Text().clear();
  tin.AddPoint(2, 3, 10.00005);  // within 1e-4: no message
  EXPECT_EQ(console.Text(), "");
}

TEST(ZnKdTree, PostponedBuild) {
  ConsoleCapture console;
  ZnKdTree index(3, 40);
  index.SetPlanar(true);
  index.SetDelayedBuild(1e-6, true);
  std::vector<ZnPoint*> points;
  for (const ZnPoint3& p : RandomPoints(500, 5)) {
    auto* point = new ZnPoint(p.x, p.y, p.z);
    index.Insert(point, 1e-6);
    points.push_back(point);
  }
  EXPECT_TRUE(index.IsBuildPostponed());
  EXPECT_TRUE(index.GetRoot()->leaf);
  EXPECT_EQ(index.GetRoot()->count, 0);
  int32_t nearest = index.FindClosest(points[10]->x + 1e-9, points[10]->y, 0);
  EXPECT_EQ(console.Text(), "WARNING: Delayed rebuild in FindClosest\n");
  EXPECT_EQ(nearest, 11);
  EXPECT_FALSE(index.IsBuildPostponed());
  EXPECT_EQ(index.FindWithin(*points[20], 1e-6), 0);  // skips itself
  EXPECT_EQ(index.FindWithin(points[20]->x, points[20]->y, 0, 1e-6), 21);
  ZnListLong order;
  index.ListInTreeOrder(order);
  EXPECT_EQ(order.CountItems(), 500);
  std::set<int32_t> ids;
  for (int i = 1; i <= order.GetCount(); ++i) ids.insert(order.Get(i));
  EXPECT_EQ(ids.size(), 500u);
}

TEST(ZnKdTree, NeighboursAndBucketGrowth) {
  ZnKdTree index(3, 4);
  index.SetPlanar(true);
  for (int i = 0; i < 400; ++i) index.Insert(new ZnPoint(i % 20, i / 20, 0), 1e-6);
  EXPECT_GT(index.GetBucketSize(), 4);  // grows while its cube is below the count
  ZnPoint centre(10, 10, 0);
  ZnKdTree* near = index.FindNeighbors(centre, 1.5, true, true, 0);
  EXPECT_EQ(near->CountItems(), 9);
  delete near;
  near = index.FindNeighbors(centre, 1.5, false, true, 4);
  EXPECT_EQ(near->CountItems(), 4);
  delete near;
  EXPECT_FALSE(index.SetBucketSize(8, true));
  EXPECT_EQ(index.GetBucketSize(), 8);
  EXPECT_TRUE(index.SetBucketSize(0, false));
  EXPECT_EQ(index.GetBucketSize(), 8);
  EXPECT_DOUBLE_EQ(index.Distance(index.Get(1), index.Get(2)), 1);
  EXPECT_DOUBLE_EQ(index.Distance(index.Get(1), index.Get(400), 5), 361);  // stops past the bound
}

TEST(ZnKdTree, ManyPointsAtOneLocation) {
  // Without merging (radius 0), points that share a location cannot be
  // split apart: their leaf grows instead.
  ZnKdTree index(3, 4);
  for (int i = 0; i < 50; ++i) index.Insert(new ZnPoint(1, 1, 1), 0);
  index.Insert(new ZnPoint(2, 2, 2), 0);
  EXPECT_EQ(index.FindClosest(2, 2, 2), 51);
  EXPECT_NE(index.FindClosest(51), 51);
}

TEST(ZnKdTree, ConcurrentLookups) {
  ZnTIN tin;
  auto points = RandomPoints(20000, 21);
  for (const ZnPoint3& p : points) tin.AddPoint(p.x, p.y, p.z);
  // The second round starts with the build postponed: the first lookup
  // builds the tree while the others wait.
  for (bool postponed : {false, true}) {
    SCOPED_TRACE(postponed);
    if (postponed) tin.Points().SetDelayedBuild(1e-6, true);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int i = t; i < 20000; i += 4) {
          const ZnPoint3& p = points[std::size_t(i)];
          if (tin.FindPoint(p.x, p.y, p.z) != i + 1) ++wrong[t];
          if (tin.FindClosestPoint(p.x + 1e-8, p.y, p.z, 1) != i + 1) ++wrong[t];
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_FALSE(tin.Points().IsBuildPostponed());
  }
}

}  // namespace
