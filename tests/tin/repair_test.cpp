#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tin/zn_tin.h"
#include "tin_fixture.h"

namespace {

// A triangulated surface of random points on the 1e-6 grid (coordinates
// with three decimals), quiet.
void RandomSurface(ZnTIN& tin, int n, unsigned seed, double size = 100) {
  tin.SetQuiet(true);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> u(0, int(size * 1000));
  for (int i = 0; i < n; ++i) tin.AddPoint(u(rng) / 1000.0, u(rng) / 1000.0, u(rng) / 10000.0);
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
}

std::vector<std::string> Defects(ZnTIN& tin) {
  std::vector<std::string> defects;
  tin.ValidateSurface(&defects);
  return defects;
}

bool HasDefect(const std::vector<std::string>& defects, const std::string& text) {
  return std::find(defects.begin(), defects.end(), text) != defects.end();
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  return all;
}

using Location = std::tuple<double, double, double>;
Location At(const ZnTIN& tin, int32_t id) {
  const ZnPoint* p = tin.GetPoint(id);
  return {p->x, p->y, p->z};
}

// The surface as sets of locations: points, edges by their ends, triangles
// by their corners (ids play no part).
struct Geometry {
  std::multiset<Location> points;
  std::multiset<std::vector<Location>> edges;
  std::multiset<std::vector<Location>> triangles;
  bool operator==(const Geometry&) const = default;
};

Geometry GeometryOf(ZnTIN& tin) {
  Geometry g;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) g.points.insert(At(tin, id));
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    std::vector<Location> ends{At(tin, e->first), At(tin, e->second)};
    std::sort(ends.begin(), ends.end());
    g.edges.insert(ends);
  }
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    int32_t v[3];
    EXPECT_TRUE(tin.GetTriangleVertices(id, &v[0], &v[1], &v[2]));
    std::vector<Location> corners{At(tin, v[0]), At(tin, v[1]), At(tin, v[2])};
    std::sort(corners.begin(), corners.end());
    g.triangles.insert(corners);
  }
  return g;
}

// A fold: triangle ABD lies inside ABC, on the other side of AB's record.
// A (0,0) B (2,0) C (1,1) D (1, dy).
struct FoldSurface {
  explicit FoldSurface(ZnTIN& tin, double dx = 0) {
    tin.SetQuiet(true);
    a = tin.AddPoint(0, 0, 0);
    b = tin.AddPoint(2, 0, 0);
    c = tin.AddPoint(1, 1, 1);
    d = tin.AddPoint(1 + dx, 0.5, 1);
    ab = tin.AddEdge(a, b);
    int32_t bc = tin.AddEdge(b, c), ca = tin.AddEdge(c, a);
    int32_t bd = tin.AddEdge(b, d), da = tin.AddEdge(d, a);
    upper = tin.AddTriangle(ab, bc, ca, 0, 1);
    // Without re-orientation: it takes AB's other side, running clockwise.
    inner = tin.AddTriangle(ab, bd, da, 0, 0);
  }
  int32_t a, b, c, d, ab, upper, inner;
};

// ---- structure checks ------------------------------------------------------

TEST(StructureChecks, TriangulatedSurfacePassesEveryCheck) {
  for (unsigned seed : {1u, 2u, 3u}) {
    ZnTIN tin;
    RandomSurface(tin, 300, seed);
    EXPECT_TRUE(tin.CheckGridAndArea()) << seed;
    EXPECT_TRUE(tin.CheckAreaBalance(0)) << seed;
    EXPECT_TRUE(tin.PassesStructureChecks()) << seed;
    std::vector<std::string> defects = Defects(tin);
    EXPECT_TRUE(defects.empty()) << seed << "\n" << Joined(defects);
  }
}

TEST(StructureChecks, FoldFailsOnTheGridAndPassesTheGridCheckOffIt) {
  struct Case {
    double dx;
    bool gridAndArea;
  };
  // On the grid the area balance decides; a seventh decimal puts the data
  // off the grid, where the grid check passes it.
  for (Case c : {Case{0, false}, Case{1e-7, true}}) {
    ZnTIN fold;
    FoldSurface f(fold, c.dx);
    ASSERT_GT(f.upper, 0);
    ASSERT_GT(f.inner, 0);
    EXPECT_EQ(fold.CheckGridAndArea(), c.gridAndArea) << c.dx;
    ZnTIN again;
    FoldSurface g(again, c.dx);
    EXPECT_FALSE(again.PassesStructureChecks()) << c.dx;
  }
}

TEST(StructureChecks, EmptyAndSingleTriangleSurfacesPass) {
  ZnTIN empty;
  EXPECT_TRUE(empty.PassesStructureChecks());
  EXPECT_TRUE(Defects(empty).empty());
  ZnTIN one;
  int32_t p[3] = {one.AddPoint(0, 0, 0), one.AddPoint(1, 0, 0), one.AddPoint(0, 1, 0)};
  one.AddTriangle(one.AddEdge(p[0], p[1]), one.AddEdge(p[1], p[2]), one.AddEdge(p[2], p[0]), 0, 1);
  EXPECT_TRUE(one.PassesStructureChecks());
  EXPECT_TRUE(Defects(one).empty()) << Joined(Defects(one));
}

// Both balances share one outline trace unless the trace took triangles
// out: the answer and what the trace leaves must be those of the two checks
// asked in turn.
TEST(StructureChecks, OneTraceAnswersAsTheTwoBalancesInTurn) {
  // A triangle on the free side of an outline edge whose apex, on the
  // tolerance grid, lies inside the triangle across the edge: the trace
  // takes a triangle out.
  auto overlapping = [](ZnTIN& tin) {
    RandomSurface(tin, 80, 13);
    for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
      ZnUniEdge* e = tin.GetUniEdge(id);
      if ((e->positive != 0) == (e->negative != 0)) continue;
      int32_t t = e->positive ? e->positive : -e->negative, v[3];
      tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]);
      double x = 0, y = 0;
      for (int32_t k : v) x += tin.GetPoint(k)->x / 3, y += tin.GetPoint(k)->y / 3;
      int32_t a = e->first, b = e->second;
      int32_t q = tin.AddPoint(std::round(x * 1000) / 1000, std::round(y * 1000) / 1000, 1);
      tin.AddTriangle(id, tin.AddEdge(b, q), tin.AddEdge(q, a), 0, 0);
      return;
    }
  };
  struct Case {
    const char* name;
    std::function<void(ZnTIN&)> build;
  };
  const Case cases[] = {
      {"sound", [](ZnTIN& tin) { RandomSurface(tin, 300, 1); }},
      {"fold on the grid", [](ZnTIN& tin) { FoldSurface f(tin, 0); }},
      {"fold off the grid", [](ZnTIN& tin) { FoldSurface f(tin, 1e-7); }},
      {"overlap on the grid", overlapping},
  };
  for (const Case& c : cases) {
    ZnTIN once, twice;
    c.build(once);
    c.build(twice);
    bool inTurn = twice.CheckGridAndArea() && twice.CheckAreaBalance(0);
    EXPECT_EQ(once.PassesStructureChecks(), inTurn) << c.name;
    EXPECT_TRUE(GeometryOf(once) == GeometryOf(twice)) << c.name;
  }
}

// ---- validation texts -------------------------------------------------------

TEST(Validation, EachDamageIsReportedByItsText) {
  struct Case {
    const char* name;
    std::function<std::string(ZnTIN&, SquareSurface&)> damage;  // returns the expected text
  };
  const Case cases[] = {
      {"dangling side", [](ZnTIN& tin, SquareSurface& s) {
         tin.GetUniEdge(s.bottom)->negative = -77;
         return "edge " + std::to_string(s.bottom) + ": side triangle 77 is missing";
       }},
      {"side not recorded", [](ZnTIN& tin, SquareSurface& s) {
         ZnUniEdge* e = tin.GetUniEdge(s.diagonal);
         if (e->positive == s.lower) e->positive = 0; else e->negative = 0;
         return "triangle " + std::to_string(s.lower) + ": edge " + std::to_string(s.diagonal) +
                " does not record it";
       }},
      {"stale connect entry", [](ZnTIN& tin, SquareSurface& s) {
         tin.GetPoint(s.p[0])->AddConnect(s.top);
         return "point " + std::to_string(s.p[0]) + ": edge " + std::to_string(s.top) + " does not end here";
       }},
      {"loose edge", [](ZnTIN& tin, SquareSurface&) {
         int32_t e = tin.AddEdge(tin.AddPoint(5, 5, 0), tin.AddPoint(6, 5, 0));
         return "edge " + std::to_string(e) + ": no triangle on either side";
       }},
      {"isolated point", [](ZnTIN& tin, SquareSurface&) {
         return "point " + std::to_string(tin.AddPoint(7, 7, 0)) + ": isolated";
       }},
      {"edges that do not close", [](ZnTIN& tin, SquareSurface& s) {
         ZnTri* t = tin.GetTriangle(s.upper);
         int32_t far = tin.AddEdge(tin.AddPoint(3, 3, 0), tin.AddPoint(4, 3, 0));
         t->edges[2] = far;
         t->DropCache();
         return "triangle " + std::to_string(s.upper) + ": its edges do not close";
       }},
  };
  for (const Case& c : cases) {
    ZnTIN tin;
    tin.SetQuiet(true);
    SquareSurface s(tin);
    ASSERT_TRUE(Defects(tin).empty()) << c.name;
    std::string expected = c.damage(tin, s);
    std::vector<std::string> defects;
    EXPECT_FALSE(tin.ValidateSurface(&defects)) << c.name;
    EXPECT_TRUE(HasDefect(defects, expected)) << c.name << ": expected \"" << expected << "\" in\n"
                                             << Joined(defects);
  }
}

TEST(Validation, MissingInteriorTriangleBreaksTheFansOfItsCorners) {
  ZnTIN tin;
  RandomSurface(tin, 60, 4);
  int32_t t = InteriorTriangle(tin);
  ASSERT_GT(t, 0);
  int32_t v[3];
  tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]);
  tin.RemoveShape(t, false);
  std::vector<std::string> defects = Defects(tin);
  for (int32_t corner : v)
    EXPECT_TRUE(HasDefect(defects, "point " + std::to_string(corner) + ": broken fan")) << Joined(defects);
}

TEST(Validation, SmallTrianglesAreNamedByKind) {
  struct Case {
    ZnPoint3 apex;
    const char* kind;
    double side = 10;  // the side from (0, 0) along x
  };
  const Case cases[] = {
      {{5, 1e-7, 0}, "tiny height"},   // height 1e-7 over a side of 10
      {{2e-6, 2e-6, 0}, "short side"},  // a side of 2.8e-6
      {{10, 1e-5, 0}, nullptr},         // thin (sides 1e-5 and 10) but sound
      {{5, 6e-6, 0}, nullptr},          // small (area 3e-5 of a side 10) but sound
      {{0.5, 3e-6, 0}, nullptr, 1},     // flat, but its apex lies off the side
  };
  for (const Case& c : cases) {
    ZnTIN tin;
    tin.SetQuiet(true);
    tin.SetTolerance(1e-7);  // so that the apex is a point of its own
    int32_t p[3] = {tin.AddPoint(0, 0, 0), tin.AddPoint(c.side, 0, 0), tin.AddPoint(c.apex.x, c.apex.y, 0)};
    int32_t t = tin.AddTriangle(tin.AddEdge(p[0], p[1]), tin.AddEdge(p[1], p[2]), tin.AddEdge(p[2], p[0]), 0, 1);
    ASSERT_GT(t, 0);
    tin.SetTolerance(1e-6);
    std::vector<std::string> defects = Defects(tin);
    if (c.kind)
      EXPECT_TRUE(HasDefect(defects, "triangle " + std::to_string(t) + ": " + c.kind)) << c.kind << "\n"
                                                                                       << Joined(defects);
    else
      EXPECT_TRUE(defects.empty()) << c.apex.x << "," << c.apex.y << "\n" << Joined(defects);
  }
}

TEST(Validation, FoldIsABrokenFanAndFailsTheStructureChecks) {
  ZnTIN tin;
  FoldSurface f(tin);
  std::vector<std::string> defects = Defects(tin);
  EXPECT_TRUE(HasDefect(defects, "point " + std::to_string(f.d) + ": broken fan") ||
              HasDefect(defects, "point " + std::to_string(f.a) + ": broken fan"))
      << Joined(defects);
  bool structure = std::any_of(defects.begin(), defects.end(),
                               [](const std::string& t) { return t.rfind("structure: ", 0) == 0; });
  EXPECT_TRUE(structure) << Joined(defects);
  // Validation changes nothing: both triangles are still there.
  EXPECT_NE(tin.GetTriangle(f.upper), nullptr);
  EXPECT_NE(tin.GetTriangle(f.inner), nullptr);
}

// ---- rebuild ----------------------------------------------------------------

TEST(Rebuild, DamagedSurfaceIsTriangulatedAgainWithinItsOutline) {
  ZnTIN tin;
  RandomSurface(tin, 400, 11);
  // An L shape: the triangles over the quarter x > 50, y > 50 go.
  std::vector<int32_t> notch;
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    int32_t v[3];
    tin.GetTriangleVertices(id, &v[0], &v[1], &v[2]);
    double x = 0, y = 0;
    for (int32_t k : v) x += tin.GetPoint(k)->x / 3, y += tin.GetPoint(k)->y / 3;
    if (x > 50 && y > 50) notch.push_back(id);
  }
  for (int32_t id : notch) tin.RemoveShape(id, true);
  tin.RemoveIsolatedPoints();
  ASSERT_TRUE(Defects(tin).empty()) << Joined(Defects(tin));
  // A breakline with a mark of its own, then damage: a triangle goes
  // without its edges (a three-sided hole is a missing triangle, not a
  // hole), another edge's side record is lost.
  int32_t hard = 0;
  for (int id = tin.Edges().Next(0); id && !hard; id = tin.Edges().Next(id))
    if (tin.GetUniEdge(id)->positive && tin.GetUniEdge(id)->negative) hard = id;
  tin.SetEdgeHard(hard);
  tin.GetUniEdge(hard)->mark2 = 9;
  ZnPoint3 hardEnds[2] = {tin.GetPoint(tin.GetUniEdge(hard)->first)->Location(),
                          tin.GetPoint(tin.GetUniEdge(hard)->second)->Location()};
  int32_t victim = tin.Shapes().Next(tin.Shapes().Next(0));
  tin.RemoveShape(victim, false);
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if (id != hard && e->positive && e->negative) {
      e->negative = 0;
      break;
    }
  }
  Geometry before = GeometryOf(tin);
  ASSERT_FALSE(Defects(tin).empty());

  tin.Rebuild();
  std::vector<std::string> defects = Defects(tin);
  EXPECT_TRUE(defects.empty()) << Joined(defects);
  EXPECT_EQ(GeometryOf(tin).points, before.points);
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    int32_t v[3];
    tin.GetTriangleVertices(id, &v[0], &v[1], &v[2]);
    double x = 0, y = 0;
    for (int32_t k : v) x += tin.GetPoint(k)->x / 3, y += tin.GetPoint(k)->y / 3;
    EXPECT_FALSE(x > 50.5 && y > 50.5) << "triangle in the notch at " << x << "," << y;
  }
  int32_t e = tin.FindEdge(tin.FindPoint(hardEnds[0].x, hardEnds[0].y, 0),
                           tin.FindPoint(hardEnds[1].x, hardEnds[1].y, 0));
  ASSERT_GT(e, 0);
  EXPECT_TRUE(tin.GetUniEdge(e)->IsHard());
  EXPECT_EQ(tin.GetUniEdge(e)->mark2, 9);
}

TEST(Rebuild, FromAnotherSurfaceTakesItsOutlineAndEdgeMarks) {
  ZnTIN source;
  RandomSurface(source, 200, 5);
  ZnTIN target;
  target.SetQuiet(true);
  for (int id = source.Points().Next(0); id; id = source.Points().Next(id)) {
    const ZnPoint* p = source.GetPoint(id);
    target.AddPoint(p->x, p->y, p->z);
  }
  int32_t marked = source.Edges().Next(0);
  source.GetUniEdge(marked)->mark2 = 5;
  ZnPoint3 ends[2] = {source.GetPoint(source.GetUniEdge(marked)->first)->Location(),
                      source.GetPoint(source.GetUniEdge(marked)->second)->Location()};
  target.Rebuild(&source);
  EXPECT_EQ(target.CountPoints(), source.CountPoints());
  EXPECT_TRUE(Defects(target).empty()) << Joined(Defects(target));
  int32_t e = target.FindEdge(target.FindPoint(ends[0].x, ends[0].y, 0), target.FindPoint(ends[1].x, ends[1].y, 0));
  ASSERT_GT(e, 0);
  EXPECT_EQ(target.GetUniEdge(e)->mark2, 5);
}

// ---- repairs ----------------------------------------------------------------

// A sliver over the side AB of triangle ABD: A (0,0) B (10,0) P (5,1e-7)
// D (5,-3).
struct SliverSurface {
  explicit SliverSurface(ZnTIN& tin) {
    tin.SetQuiet(true);
    a = tin.AddPoint(0, 0, 1);
    b = tin.AddPoint(10, 0, 2);
    p = tin.AddPoint(5, 1e-7, 3);
    d = tin.AddPoint(5, -3, 4);
    int32_t ab = tin.AddEdge(a, b);
    sliver = tin.AddTriangle(ab, tin.AddEdge(b, p), tin.AddEdge(p, a), 0, 1);
    below = tin.AddTriangle(ab, tin.AddEdge(b, d), tin.AddEdge(d, a), 0, 1);
  }
  int32_t a, b, p, d, sliver, below;
};

TEST(Repair, DoesNothingWithTheMergeSwitchOff) {
  ZnTIN tin;
  SliverSurface s(tin);
  tin.mergeSwitch = 0;
  Geometry before = GeometryOf(tin);
  EXPECT_EQ(tin.CheckRepairTinyHeightTriangles(5.0), 0);
  EXPECT_EQ(GeometryOf(tin), before);
}

TEST(Repair, SliverIsRemovedBySplittingItsLongestSide) {
  ZnTIN tin;
  SliverSurface s(tin);
  ASSERT_TRUE(HasDefect(Defects(tin), "triangle " + std::to_string(s.sliver) + ": tiny height"));
  tin.SetQuiet(false);
  ConsoleCapture console;
  tin.CheckRepairTinyHeightTriangles(5.0);
  EXPECT_NE(console.Text().find("Time spent in (ZnTIN::CheckRepairTinyHeightTriangles) is "), std::string::npos);
  Location A{0, 0, 1}, B{10, 0, 2}, P{5, 1e-7, 3}, D{5, -3, 4};
  auto sorted = [](std::vector<Location> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  Geometry expected;
  expected.points = {A, B, P, D};
  expected.edges = {sorted({A, P}), sorted({P, B}), sorted({P, D}), sorted({A, D}), sorted({B, D})};
  expected.triangles = {sorted({A, P, D}), sorted({P, B, D})};
  EXPECT_EQ(GeometryOf(tin), expected);
  EXPECT_TRUE(Defects(tin).empty()) << Joined(Defects(tin));
}

TEST(Repair, ShortSideIsCollapsedKeepingEveryOtherPoint) {
  ZnTIN tin;
  tin.SetQuiet(true);
  tin.mergeSwitch = 0;  // triangulate would repair it itself
  std::vector<ZnPoint3> ring;
  for (int k = 0; k < 8; ++k) ring.push_back({10 * std::cos(k * M_PI / 4), 10 * std::sin(k * M_PI / 4), 1});
  for (const ZnPoint3& q : ring) tin.AddPoint(q.x, q.y, q.z);
  tin.AddPoint(0, 0, 5);
  tin.AddPoint(3e-6, 0, 5);  // 3e-6 from the centre: a short side
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  std::vector<std::string> defects = Defects(tin);
  ASSERT_TRUE(std::any_of(defects.begin(), defects.end(), [](const std::string& t) {
    return t.find("short side") != std::string::npos;
  })) << Joined(defects);
  tin.mergeSwitch = 1;
  // The two triangles on the short side are the problems found.
  EXPECT_EQ(tin.CheckRepairTinyHeightTriangles(5.0), 2);
  EXPECT_TRUE(Defects(tin).empty()) << Joined(Defects(tin));
  EXPECT_EQ(tin.CountPoints(), 9);
  for (const ZnPoint3& q : ring) EXPECT_GT(tin.FindPoint(q.x, q.y, q.z), 0) << q.x << "," << q.y;
  EXPECT_TRUE(tin.FindPoint(0, 0, 5) || tin.FindPoint(3e-6, 0, 5));
  EXPECT_EQ(tin.CountShapes(), 8);
}

TEST(Repair, MissingTriangleIsCreatedAgain) {
  ZnTIN tin;
  RandomSurface(tin, 80, 9);
  Geometry before = GeometryOf(tin);
  int32_t t = InteriorTriangle(tin);
  ASSERT_GT(t, 0);
  tin.RemoveShape(t, false);
  tin.CheckRepairTinyHeightTriangles(5.0);
  EXPECT_EQ(GeometryOf(tin), before);
  EXPECT_TRUE(Defects(tin).empty()) << Joined(Defects(tin));
}

TEST(Repair, OverlappingTriangleGoesAndItsCornerIsInsertedAgain) {
  ZnTIN tin;
  RandomSurface(tin, 80, 13);
  // A triangle on the free side of an outline edge AB, with its apex Q
  // inside the triangle T that already lies on AB: it overlaps T.
  int32_t ab = 0, t = 0;
  for (int id = tin.Edges().Next(0); id && !ab; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if ((e->positive != 0) != (e->negative != 0)) ab = id, t = e->positive ? e->positive : -e->negative;
  }
  ASSERT_GT(ab, 0);
  int32_t v[3];
  tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]);
  ZnPoint3 q{0, 0, 0};
  for (int32_t k : v) q.x += tin.GetPoint(k)->x / 3, q.y += tin.GetPoint(k)->y / 3, q.z += tin.GetPoint(k)->z / 3;
  Geometry before = GeometryOf(tin);
  ZnSurfaceStatistics area;
  tin.SurfaceStatistics(&area);
  std::vector<Location> tCorners{At(tin, v[0]), At(tin, v[1]), At(tin, v[2])};
  std::sort(tCorners.begin(), tCorners.end());
  ZnUniEdge* e = tin.GetUniEdge(ab);
  int32_t a = e->first, b = e->second;
  int32_t qid = tin.AddPoint(q.x, q.y, q.z);
  int32_t overlap = tin.AddTriangle(ab, tin.AddEdge(b, qid), tin.AddEdge(qid, a), 0, 0);
  ASSERT_GT(overlap, 0);
  ASSERT_FALSE(Defects(tin).empty());

  tin.CheckRepairTinyHeightTriangles(5.0);
  EXPECT_TRUE(Defects(tin).empty()) << Joined(Defects(tin));
  Geometry after = GeometryOf(tin);
  // Every point stays (Q included); every triangle but T stays; T is split
  // at Q; the covered area is the same.
  EXPECT_EQ(after.points.size(), before.points.size() + 1);
  EXPECT_EQ(after.points.count(Location{q.x, q.y, q.z}), 1u);
  before.triangles.erase(before.triangles.find(tCorners));
  for (const auto& tri : before.triangles) EXPECT_EQ(after.triangles.count(tri), 1u);
  EXPECT_EQ(after.triangles.size(), before.triangles.size() + 3);
  ZnSurfaceStatistics now;
  tin.SurfaceStatistics(&now);
  EXPECT_NEAR(now.planArea, area.planArea, 1e-9);
}

TEST(Repair, LooseEdgesAndPointsGoAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void(ZnTIN&)> damage;
    void (ZnTIN::*remove)();
  };
  // Loose edges between points of the surface that are not joined yet.
  auto looseEdges = [](ZnTIN& tin) {
    int added = 0;
    for (int a = tin.Points().Next(0); a && added < 3; a = tin.Points().Next(a))
      for (int b = tin.Points().Next(a); b && added < 3; b = tin.Points().Next(b))
        if (!tin.FindEdge(a, b) && tin.AddEdge(a, b) > 0) ++added;
  };
  // Points without edges, and one with a single edge to the surface.
  auto loosePoints = [](ZnTIN& tin) {
    for (int i = 0; i < 4; ++i) tin.AddPoint(200 + i, 200, 0);
    tin.AddEdge(tin.AddPoint(300, 300, 0), tin.Points().Next(0));
  };
  const Case cases[] = {{"edges", looseEdges, &ZnTIN::RemoveDisconnectedEdges},
                        {"points", loosePoints, &ZnTIN::RemoveIsolatedPoints}};
  for (const Case& c : cases) {
    ZnTIN tin;
    RandomSurface(tin, 40, 21);
    Geometry before = GeometryOf(tin);
    c.damage(tin);
    ASSERT_FALSE(GeometryOf(tin) == before) << c.name;
    (tin.*c.remove)();
    EXPECT_EQ(GeometryOf(tin), before) << c.name;
  }
}

// ---- compaction ---------------------------------------------------------------

// True when the triangle's references, followed head to tail, turn
// counter-clockwise and every edge records it on the side its reference says.
bool ConsistentTriangle(ZnTIN& tin, int32_t id) {
  ZnTri* tri = tin.GetTriangle(id);
  ZnPoint3 start[3];
  for (int i = 0; i < 3; ++i) {
    ZnUniEdge* e = tin.GetUniEdge(std::abs(tri->edges[i]));
    if (!e) return false;
    if ((tri->edges[i] > 0 ? e->positive : -e->negative) != id) return false;
    int32_t from = tri->edges[i] > 0 ? e->Lower() : e->Higher();
    start[i] = tin.GetPoint(from)->Location();
  }
  return (start[1].x - start[0].x) * (start[2].y - start[0].y) - (start[1].y - start[0].y) * (start[2].x - start[0].x) > 0;
}

TEST(Compact, ClosesEveryIdHoleAndKeepsTheSurface) {
  ZnTIN tin;
  RandomSurface(tin, 300, 17);
  // Holes in all three ranges: points (and with them edges and triangles)
  // removed here and there, the last ids among them.
  std::vector<int32_t> gone;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id))
    if (id % 7 == 3 || id > tin.Points().GetCount() - 3) gone.push_back(id);
  for (int32_t id : gone) tin.RemovePoint(id);
  ASSERT_GT(tin.Edges().GetCount(), tin.CountEdges());
  ASSERT_GT(tin.Shapes().GetCount(), tin.CountShapes());
  Geometry before = GeometryOf(tin);
  std::size_t defectsBefore = Defects(tin).size();

  ConsoleCapture console;
  EXPECT_TRUE(tin.Compact());  // quiet: no timer text
  EXPECT_EQ(console.Text(), "");
  tin.SetQuiet(false);
  EXPECT_TRUE(tin.Compact());
  EXPECT_NE(console.Text().find("Time spent in (ZnTIN::Compact) is "), std::string::npos);
  EXPECT_EQ(tin.Points().GetCount(), tin.CountPoints());
  EXPECT_EQ(tin.Edges().GetCount(), tin.CountEdges());
  EXPECT_EQ(tin.Shapes().GetCount(), tin.CountShapes());
  for (int id = 1; id <= tin.Points().GetCount(); ++id) {
    ASSERT_NE(tin.GetPoint(id), nullptr);
    EXPECT_EQ(tin.GetPoint(id)->GetId(), id);
    const ZnPoint* p = tin.GetPoint(id);
    EXPECT_EQ(tin.FindPoint(p->x, p->y, p->z), id);
  }
  for (int id = 1; id <= tin.Shapes().GetCount(); ++id) EXPECT_TRUE(ConsistentTriangle(tin, id)) << id;
  EXPECT_EQ(GeometryOf(tin), before);
  EXPECT_EQ(Defects(tin).size(), defectsBefore) << Joined(Defects(tin));
  // New objects take ids after the packed ranges.
  int32_t next = tin.AddPoint(1000, 1000, 0);
  EXPECT_EQ(next, tin.CountPoints());
}

// What Compact leaves is what a file keeps: saved in each native form and
// loaded again, the surface is the same apart from ids (the text form and
// the full binary form keep every triangle; the compact form keeps the
// triangles too, by their points).
TEST(Compact, ASaveAndLoadRoundTripGivesTheSameSurface) {
  TempFolder folder("zn-compact");
  ASSERT_FALSE(folder.path().empty());
  for (int format : {1, 2, 3}) {
    SCOPED_TRACE(format);
    ZnTIN tin;
    RandomSurface(tin, 200, 5);
    std::vector<int32_t> gone;
    for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id))
      if (id % 5 == 2) gone.push_back(id);
    for (int32_t id : gone) tin.RemovePoint(id);
    ASSERT_TRUE(tin.Compact());
    Geometry compacted = GeometryOf(tin);
    std::string path = folder / ("compacted" + std::to_string(format) + ".tin");
    ASSERT_EQ(tin.SaveTIN(path.c_str(), 1, 1, 1, 1, format), 1) << tin.FileErrorText();

    ZnTIN loaded;
    loaded.SetQuiet(true);
    loaded.keepStructure = 1;  // the file as it is, not a rebuild of it
    ASSERT_TRUE(loaded.LoadTIN(path.c_str(), 0)) << loaded.FileErrorText();
    EXPECT_EQ(loaded.loadError, 0) << loaded.FileErrorText();
    EXPECT_EQ(loaded.CountPoints(), tin.CountPoints());
    EXPECT_EQ(loaded.CountTriangles(), tin.CountTriangles());
    if (format != 2) {
      EXPECT_EQ(GeometryOf(loaded), compacted);
    } else {
      // The compact form keeps hard edges only; the triangles bring theirs.
      EXPECT_EQ(GeometryOf(loaded).triangles, compacted.triangles);
      EXPECT_EQ(GeometryOf(loaded).points, compacted.points);
    }
  }
}

TEST(Compact, MovesRefuseATakenOrMissingId) {
  ZnTIN tin;
  SquareSurface s(tin);
  EXPECT_FALSE(tin.MovePointId(s.p[0], s.p[1]));
  EXPECT_FALSE(tin.MoveEdgeId(s.bottom, s.top));
  EXPECT_FALSE(tin.MoveShapeId(s.lower, s.upper));
  EXPECT_FALSE(tin.MovePointId(40, 41));
  // Into a hole: every reference follows.
  int32_t hole = tin.AddPoint(7, 7, 0);
  int32_t spare = tin.AddPoint(8, 8, 0);
  tin.RemovePoint(hole);
  ASSERT_TRUE(tin.MovePointId(s.p[2], hole));
  EXPECT_EQ(tin.GetPoint(s.p[2]), nullptr);
  EXPECT_TRUE(ConsistentTriangle(tin, s.lower));
  EXPECT_TRUE(ConsistentTriangle(tin, s.upper));
  EXPECT_GT(tin.FindEdge(hole, s.p[0]), 0);
  (void)spare;
}

}  // namespace
