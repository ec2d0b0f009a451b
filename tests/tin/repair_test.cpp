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

// An interior triangle: each of its edges has a triangle on both sides.
int32_t InteriorTriangle(ZnTIN& tin) {
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    bool inner = true;
    for (int32_t ref : tin.GetTriangle(id)->edges) {
      ZnUniEdge* e = tin.GetUniEdge(std::abs(ref));
      inner = inner && e->positive && e->negative;
    }
    if (inner) return id;
  }
  return 0;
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
  };
  const Case cases[] = {
      {{5, 1e-7, 0}, "tiny height"},     // height 1e-7 over a side of 10
      {{2e-6, 2e-6, 0}, "short or thin"},  // a side of 2.8e-6
      {{10, 1e-5, 0}, "short or thin"},    // sides 1e-5 and 10: thin
  };
  for (const Case& c : cases) {
    ZnTIN tin;
    tin.SetQuiet(true);
    tin.SetTolerance(1e-7);  // so that the apex is a point of its own
    int32_t p[3] = {tin.AddPoint(0, 0, 0), tin.AddPoint(10, 0, 0), tin.AddPoint(c.apex.x, c.apex.y, 0)};
    int32_t t = tin.AddTriangle(tin.AddEdge(p[0], p[1]), tin.AddEdge(p[1], p[2]), tin.AddEdge(p[2], p[0]), 0, 1);
    ASSERT_GT(t, 0);
    tin.SetTolerance(1e-6);
    std::vector<std::string> defects = Defects(tin);
    EXPECT_TRUE(HasDefect(defects, "triangle " + std::to_string(t) + ": " + c.kind))
        << c.kind << "\n" << Joined(defects);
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

}  // namespace
