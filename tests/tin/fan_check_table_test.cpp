// The whole-surface check remembers triangles' corners and shares them
// among the fans: on sound and on damaged surfaces it must
// answer exactly as the per-point and per-triangle checks do.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "tin/tin_repair_support.h"
#include "tin/zn_tin.h"
#include "tin_fixture.h"

namespace {

void RandomPoints(ZnTIN& tin, int n, unsigned seed, double pairGap = 0) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> u(0, 100000);
  for (int i = 0; i < n; ++i) {
    double x = u(rng) / 1000.0, y = u(rng) / 1000.0;
    tin.AddPoint(x, y, u(rng) / 10000.0);
    // A second point close by: thin and small triangles around the pair.
    if (pairGap > 0 && i % 4 == 0) tin.AddPoint(x + pairGap, y, 0);
  }
}

void Triangulated(ZnTIN& tin, int n, unsigned seed, double pairGap = 0) {
  RandomPoints(tin, n, seed, pairGap);
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
}

int32_t OutlineEdge(ZnTIN& tin) {
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if ((e->positive != 0) != (e->negative != 0)) return id;
  }
  return 0;
}

struct Case {
  const char* name;
  std::function<void(ZnTIN&)> build;
  bool brokenFan;  // whether some fan of the result is broken
};

const Case kCases[] = {
    {"random", [](ZnTIN& t) { Triangulated(t, 400, 1); }, false},
    {"random with close pairs", [](ZnTIN& t) { Triangulated(t, 400, 2, 1e-5); }, false},
    {"grid with collinear rows",
     [](ZnTIN& t) {
       for (int i = 0; i < 20; ++i)
         for (int j = 0; j < 20; ++j) t.AddPoint(i, j, (i * j) % 7);
       ASSERT_EQ(t.triangulate(1, 0, 0, 0, 0), 1);
     },
     false},
    {"sliver",
     [](ZnTIN& t) {
       int32_t a = t.AddPoint(0, 0, 1), b = t.AddPoint(10, 0, 2), p = t.AddPoint(5, 1e-7, 3),
               d = t.AddPoint(5, -3, 4);
       int32_t ab = t.AddEdge(a, b);
       t.AddTriangle(ab, t.AddEdge(b, p), t.AddEdge(p, a), 0, 1);
       t.AddTriangle(ab, t.AddEdge(b, d), t.AddEdge(d, a), 0, 1);
     },
     false},
    {"fold",
     [](ZnTIN& t) {
       int32_t a = t.AddPoint(0, 0, 0), b = t.AddPoint(2, 0, 0), c = t.AddPoint(1, 1, 1),
               d = t.AddPoint(1, 0.5, 1);
       int32_t ab = t.AddEdge(a, b);
       t.AddTriangle(ab, t.AddEdge(b, c), t.AddEdge(c, a), 0, 1);
       t.AddTriangle(ab, t.AddEdge(b, d), t.AddEdge(d, a), 0, 0);
     },
     true},
    {"side names a missing triangle",
     [](ZnTIN& t) {
       SquareSurface s(t);
       t.GetUniEdge(s.bottom)->negative = -77;
     },
     true},
    {"edges that do not close",
     [](ZnTIN& t) {
       SquareSurface s(t);
       ZnTri* tri = t.GetTriangle(s.upper);
       tri->edges[2] = t.AddEdge(t.AddPoint(3, 3, 0), t.AddPoint(4, 3, 0));
       tri->DropCache();
     },
     true},
    {"stale connect entry",
     [](ZnTIN& t) {
       SquareSurface s(t);
       t.GetPoint(s.p[0])->AddConnect(s.top);
     },
     false},
    {"missing interior triangle",
     [](ZnTIN& t) {
       Triangulated(t, 80, 9);
       t.RemoveShape(InteriorTriangle(t), false);
     },
     true},
    {"overlapping triangle",
     [](ZnTIN& t) {
       Triangulated(t, 80, 13);
       int32_t ab = OutlineEdge(t);
       ZnUniEdge* e = t.GetUniEdge(ab);
       int32_t inside = e->positive ? e->positive : -e->negative;
       int32_t v[3];
       ASSERT_TRUE(t.GetTriangleVertices(inside, &v[0], &v[1], &v[2]));
       double x = 0, y = 0;
       for (int32_t k : v) x += t.GetPoint(k)->x / 3, y += t.GetPoint(k)->y / 3;
       int32_t q = t.AddPoint(x, y, 0);
       t.AddTriangle(ab, t.AddEdge(e->second, q), t.AddEdge(q, e->first), 0, 0);
     },
     true},
    {"edge with its triangle removed",
     [](ZnTIN& t) {
       Triangulated(t, 80, 21);
       // A triangle on the outline goes: its inner edges keep one side.
       int32_t ab = OutlineEdge(t);
       ZnUniEdge* e = t.GetUniEdge(ab);
       t.RemoveShape(e->positive ? e->positive : -e->negative, false);
     },
     true},
};

TEST(SharedCorners, EveryFanAndTriangleIsJudgedAsByTheSingleChecks) {
  for (const Case& c : kCases) {
    ZnTIN tin;
    tin.SetQuiet(true);
    tin.mergeSwitch = 0;  // keep what triangulate made, small triangles included
    c.build(tin);
    if (HasFatalFailure()) return;
    // A two-slot cache is overwritten all the time; a large one is not.
    for (int bits : {1, 16}) {
      TriangleCornerCache cache(tin, bits);
      bool anyBroken = false;
      for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
        bool single = tin.CheckPointFan(id, nullptr, 0, 0);
        EXPECT_EQ(FanIsBroken(tin, id, cache), single) << c.name << ": point " << id << ", bits " << bits;
        anyBroken = anyBroken || single;
      }
      EXPECT_EQ(anyBroken, c.brokenFan) << c.name;
      for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
        int32_t v[3];
        bool closes = TriangleCorners(tin, id, v);
        const int32_t* w = cache.Get(id);
        ASSERT_EQ(w != nullptr, closes) << c.name << ": triangle " << id;
        if (!closes) continue;
        int32_t corners[3] = {w[0], w[1], w[2]};
        EXPECT_EQ((std::array<int32_t, 3>{v[0], v[1], v[2]}), (std::array<int32_t, 3>{w[0], w[1], w[2]}))
            << c.name << ": triangle " << id;
        for (bool force : {false, true}) {
          TriangleFindings a = InspectTriangle(tin, id, 5e-6, force);
          TriangleFindings b = InspectCorners(tin, corners, 5e-6, force);
          EXPECT_EQ(std::tie(a.resolved, a.tinyArea, a.tinyHeight, a.shortSided, a.thin, a.apex, a.height,
                             a.shortA, a.shortB),
                    std::tie(b.resolved, b.tinyArea, b.tinyHeight, b.shortSided, b.thin, b.apex, b.height,
                             b.shortA, b.shortB))
              << c.name << ": triangle " << id;
        }
      }
    }
  }
}

// With only small triangles (nothing the repair changes), the check's
// counts are those of the single checks.
TEST(SharedCorners, CheckCountsAreThoseOfTheSingleChecks) {
  ZnTIN tin;
  tin.SetQuiet(true);
  tin.mergeSwitch = 0;
  // A millimetre grid: every triangle is small in area, none flat or short.
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) tin.AddPoint(i / 1000.0, j / 1000.0, (i + j) % 3);
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  int fans = 0, problems = 0;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) fans += tin.CheckPointFan(id, nullptr, 0, 0);
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id))
    problems += tin.CheckTinyTriangle(id, nullptr, 1, 0, 5.0);
  int32_t area = tin.tinyAreaTriangles, height = tin.tinyHeightTriangles, thin = tin.shortOrThinTriangles;
  ASSERT_GT(area, 0);
  ASSERT_EQ(height, 0);
  ASSERT_EQ(fans, 0);
  int triangles = tin.CountShapes();
  tin.mergeSwitch = 1;
  EXPECT_EQ(tin.CheckRepairTinyHeightTriangles(5.0), problems);
  EXPECT_EQ(tin.fanProblems, fans);
  // The repair pass that follows the check (it had problems to look at)
  // counts each small triangle once more and changes none.
  EXPECT_EQ(tin.tinyAreaTriangles, 2 * area);
  EXPECT_EQ(tin.tinyHeightTriangles, 2 * height);
  EXPECT_EQ(tin.shortOrThinTriangles, 2 * thin);
  EXPECT_EQ(tin.CountShapes(), triangles);
}

}  // namespace
