#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "grid_surface.h"
#include "platform/message_box.h"
#include "tin/mx_qslim.h"
#include "tin/mx_slot_lists.h"
#include "tin/mx_vertical_guard.h"
#include "tin/zn_point.h"
#include "tin/zn_tin.h"
#include "tin_fixture.h"

namespace {

double PlanArea2(const ZnPoint* a, const ZnPoint* b, const ZnPoint* c) {
  return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
}

// Why the surface is not a valid one, or "" when it is: every triangle
// turns counter-clockwise in plan, every edge names at most one triangle
// on each side and only triangles that use it, the triangles cover
// `area` exactly and sample points lie in exactly one triangle.
std::string SurfaceFaults(ZnTIN& tin, double x0, double y0, double x1, double y1, double area) {
  std::vector<std::string> defects;
  if (!tin.ValidateSurface(&defects)) return defects.front();
  double covered = 0;
  struct Tri {
    const ZnPoint* v[3];
  };
  std::vector<Tri> tris;
  for (int t = tin.Shapes().Next(0); t; t = tin.Shapes().Next(t)) {
    int32_t v[3];
    if (!tin.GetTriangleVertices(t, &v[0], &v[1], &v[2])) return "unresolved triangle " + std::to_string(t);
    Tri tri{{tin.GetPoint(v[0]), tin.GetPoint(v[1]), tin.GetPoint(v[2])}};
    double a2 = PlanArea2(tri.v[0], tri.v[1], tri.v[2]);
    // The stored order follows the edges; the triangle's own sense is
    // given by its reference to its first edge.
    ZnTri* shape = tin.GetTriangle(t);
    ZnUniEdge* first = tin.GetUniEdge(std::abs(shape->edges[0]));
    int32_t from = shape->edges[0] > 0 ? first->Lower() : first->Higher();
    int32_t to = shape->edges[0] > 0 ? first->Higher() : first->Lower();
    int32_t third = v[0] != from && v[0] != to ? v[0] : v[1] != from && v[1] != to ? v[1] : v[2];
    double sense = PlanArea2(tin.GetPoint(from), tin.GetPoint(to), tin.GetPoint(third));
    if (!(sense > 0))
      return "triangle " + std::to_string(t) + " is not counter-clockwise: " + std::to_string(sense) + " at " +
             std::to_string(tri.v[0]->x) + "," + std::to_string(tri.v[0]->y) + " " + std::to_string(tri.v[1]->x) +
             "," + std::to_string(tri.v[1]->y) + " " + std::to_string(tri.v[2]->x) + "," + std::to_string(tri.v[2]->y);
    covered += std::abs(a2) / 2;
    tris.push_back(tri);
  }
  for (int e = tin.Edges().Next(0); e; e = tin.Edges().Next(e)) {
    ZnUniEdge* edge = tin.GetUniEdge(e);
    for (int32_t ref : {edge->positive, edge->negative}) {
      if (!ref) continue;
      ZnTri* t = tin.GetTriangle(std::abs(ref));
      if (!t) return "edge " + std::to_string(e) + " names a missing triangle";
      if (std::find(t->edges, t->edges + 3, ref > 0 ? e : -e) == t->edges + 3)
        return "edge " + std::to_string(e) + " names a triangle that does not use it that way";
    }
  }
  if (std::abs(covered - area) > 1e-9 * area)
    return "triangles cover " + std::to_string(covered) + " instead of " + std::to_string(area);
  for (int j = 0; j < 37; ++j)
    for (int i = 0; i < 37; ++i) {
      double x = x0 + (x1 - x0) * (i + 0.31) / 37, y = y0 + (y1 - y0) * (j + 0.57) / 37;
      int inside = 0;
      for (const Tri& t : tris) {
        ZnPoint p(x, y, 0);
        double a = PlanArea2(t.v[0], t.v[1], &p), b = PlanArea2(t.v[1], t.v[2], &p), c = PlanArea2(t.v[2], t.v[0], &p);
        if ((a > 0 && b > 0 && c > 0) || (a < 0 && b < 0 && c < 0)) ++inside;
      }
      if (inside > 1) return "overlapping triangles at " + std::to_string(x) + " " + std::to_string(y);
    }
  return "";
}

// Largest vertical distance between the simplified surface and the grid
// it came from, sampled on a fine lattice and at the simplified vertices.
double LargestVerticalError(ZnTIN& simplified, const GridFunction& grid, int samples) {
  double largest = 0;
  double x1 = grid.x0 + (grid.nx - 1) * grid.cell, y1 = grid.y0 + (grid.ny - 1) * grid.cell;
  for (int j = 0; j <= samples; ++j)
    for (int i = 0; i <= samples; ++i) {
      double x = grid.x0 + (x1 - grid.x0) * i / samples, y = grid.y0 + (y1 - grid.y0) * j / samples;
      double z;
      if (!SurfaceElevation(simplified, x, y, &z)) return INFINITY;
      largest = std::max(largest, std::abs(z - grid.At(x, y)));
    }
  for (int p = simplified.Points().Next(0); p; p = simplified.Points().Next(p)) {
    const ZnPoint* point = simplified.GetPoint(p);
    largest = std::max(largest, std::abs(point->z - grid.At(point->x, point->y)));
  }
  return largest;
}

// A repeatable noise in [-1, 1].
double Noise(double x, double y) {
  uint64_t h = uint64_t(int64_t(x * 1000) * 73856093) ^ uint64_t(int64_t(y * 1000) * 19349663);
  h ^= h >> 13;
  h *= 0x5bd1e995;
  h ^= h >> 15;
  return double(h % 20001) / 10000.0 - 1;
}

struct ErrorCase {
  const char* name;
  std::function<double(double, double)> f;
  double bound;
};

TEST(Simplify, StaysWithinTheBoundAndValid) {
  const ErrorCase cases[] = {
      {"smooth hill", [](double x, double y) { return 3 * std::exp(-((x - 12) * (x - 12) + (y - 10) * (y - 10)) / 40); },
       0.05},
      {"smooth, far from the origin", [](double x, double y) { return 1500 + std::sin(x / 4) * std::cos(y / 5); }, 0.02},
      {"noisy", [](double x, double y) { return std::sin(x / 4) + 0.1 * Noise(x, y); }, 0.15},
      {"plane", [](double x, double y) { return 0.3 * x - 0.2 * y; }, 0},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = 21;
    GridFunction grid{n, n, 0, 0, 1, c.f};
    ZnTIN tin;
    tin.SetQuiet(true);
    BuildGridSurface(tin, n, n, 0, 0, 1, c.f);
    int before = tin.CountTriangles();
    tin.Simplify(c.bound);
    int after = tin.CountTriangles();
    EXPECT_LT(after, before);
    EXPECT_EQ(SurfaceFaults(tin, 0, 0, n - 1, n - 1, double(n - 1) * (n - 1)), "");
    EXPECT_LE(LargestVerticalError(tin, grid, 80), c.bound + 1e-9) << after << " triangles";
  }
}

TEST(Simplify, APlaneShrinksToAFewTriangles) {
  ZnTIN tin;
  tin.SetQuiet(true);
  BuildGridSurface(tin, 21, 21, 0, 0, 1, [](double x, double y) { return 2 + 0.5 * x + 0.25 * y; });
  tin.Simplify(0.001);
  EXPECT_LE(tin.CountTriangles(), 8);
  EXPECT_EQ(SurfaceFaults(tin, 0, 0, 20, 20, 400), "");
}

TEST(Simplify, ASurfaceWithoutTrianglesKeepsItsPointsAndEdges) {
  ZnTIN tin;
  tin.SetQuiet(true);
  int32_t a = tin.AddPoint(0, 0, 1), b = tin.AddPoint(3, 1, 2);
  tin.AddPoint(5, 5, 5);
  tin.AddEdge(a, b);
  tin.Simplify(1);
  EXPECT_EQ(tin.CountPoints(), 3);
  EXPECT_EQ(tin.CountEdges(), 1);
}

TEST(Simplify, ConstrainedVerticesStayAndBreaklinesStayHard) {
  auto f = [](double x, double y) { return std::sin(x / 3) * std::cos(y / 4); };
  const int n = 21;
  ZnTIN tin;
  tin.SetQuiet(true);
  std::vector<int32_t> ids = BuildGridSurface(tin, n, n, 0, 0, 1, f);
  // A breakline along the diagonal of cells from (2, 2) to (15, 15) and a
  // row of held edges along y = 7.
  std::vector<ZnPoint3> fixed;
  std::vector<std::pair<ZnPoint3, ZnPoint3>> hard;
  for (int k = 2; k < 15; ++k) {
    int32_t a = ids[std::size_t(k * n + k)], b = ids[std::size_t((k + 1) * n + k + 1)];
    tin.SetEdgeHard(tin.FindEdge(a, b));
    hard.push_back({tin.GetPoint(a)->Location(), tin.GetPoint(b)->Location()});
  }
  for (int i = 3; i < 9; ++i) tin.SetEdgeHeld(tin.FindEdge(ids[std::size_t(7 * n + i)], ids[std::size_t(7 * n + i + 1)]));
  for (int e = tin.Edges().Next(0); e; e = tin.Edges().Next(e))
    if (tin.GetUniEdge(e)->IsHard() || tin.GetUniEdge(e)->IsHeld()) {
      fixed.push_back(tin.GetPoint(tin.GetEdge(e)->first)->Location());
      fixed.push_back(tin.GetPoint(tin.GetEdge(e)->second)->Location());
    }
  int before = tin.CountTriangles();
  tin.Simplify(0.05);
  EXPECT_LT(tin.CountTriangles(), before);
  for (const ZnPoint3& p : fixed) {
    int32_t id = tin.FindPoint(p.x, p.y, p.z);
    ASSERT_NE(id, 0) << p.x << " " << p.y;
    // Exactly where it was.
    EXPECT_EQ(tin.GetPoint(id)->x, p.x);
    EXPECT_EQ(tin.GetPoint(id)->y, p.y);
    EXPECT_EQ(tin.GetPoint(id)->z, p.z);
  }
  for (auto& [a, b] : hard) {
    ZnUniEdge* edge = tin.GetUniEdge(tin.FindEdge(tin.FindPoint(a.x, a.y, a.z), tin.FindPoint(b.x, b.y, b.z)));
    ASSERT_NE(edge, nullptr);
    EXPECT_TRUE(edge->IsHard());
  }
  EXPECT_EQ(SurfaceFaults(tin, 0, 0, n - 1, n - 1, double(n - 1) * (n - 1)), "");
}

TEST(Simplify, ColoursSurvive) {
  auto f = [](double x, double y) { return 0.2 * x + std::sin(y / 3); };
  const int n = 21;
  ZnTIN tin;
  tin.SetQuiet(true);
  BuildGridSurface(tin, n, n, 0, 0, 1, f);
  // Colour 3 left of x = 8, colour 300 right of it.
  auto colourAt = [](double x) -> int16_t { return x < 8 ? 3 : 300; };
  for (int t = tin.Shapes().Next(0); t; t = tin.Shapes().Next(t)) {
    int32_t v[3];
    ASSERT_TRUE(tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]));
    double x = (tin.GetPoint(v[0])->x + tin.GetPoint(v[1])->x + tin.GetPoint(v[2])->x) / 3;
    tin.GetTriangle(t)->colour = colourAt(x);
  }
  tin.Simplify(0.05);
  int checked = 0;
  for (int t = tin.Shapes().Next(0); t; t = tin.Shapes().Next(t)) {
    int32_t v[3];
    ASSERT_TRUE(tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]));
    double x = (tin.GetPoint(v[0])->x + tin.GetPoint(v[1])->x + tin.GetPoint(v[2])->x) / 3;
    if (std::abs(x - 8) < 1e-9) continue;
    EXPECT_EQ(tin.GetTriangle(t)->colour, colourAt(x)) << x;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

std::vector<std::string>& SinkTexts() {
  static std::vector<std::string> texts;
  return texts;
}

TEST(Simplify, ReportsTheCountsAndItsStages) {
  ZnTIN tin;
  tin.SetQuiet(true);
  BuildGridSurface(tin, 11, 11, 0, 0, 1, [](double x, double y) { return x * y / 10; });
  SinkTexts().clear();
  tin.SetProgressSink([](const char* text) { SinkTexts().push_back(text); });
  tin.Simplify(0.01);
  std::vector<std::string> expected = {"Simplify1", "Simplify2", "Simplify3",
                                       "200 triangles reduced to " + std::to_string(tin.CountTriangles()) + ".\n"};
  EXPECT_EQ(SinkTexts(), expected);
}

TEST(Simplify, FallsBackToTriangulationWhenTrianglesCannotBeReentered) {
  // Two points closer than the surface's tolerance (entered with a smaller
  // merge radius), both held by hard edges: re-entering the triangles
  // merges them, so the triangles between them cannot be made.
  auto f = [](double x, double y) { return 0.1 * x + 0.05 * y * y; };
  const int n = 11;
  ZnTIN tin;
  tin.SetQuiet(true);
  std::vector<int32_t> ids = BuildGridSurface(tin, n, n, 0, 0, 1, f);
  int32_t close = tin.AddPoint(5 + 5e-7, 5 + 3e-7, f(5, 5), 0.01);
  int32_t centre = ids[std::size_t(5 * n + 5)];
  ASSERT_NE(close, centre);
  // Put the close point into the triangle right of the centre.
  int32_t right = ids[std::size_t(5 * n + 6)], upper = ids[std::size_t(6 * n + 6)];
  tin.RemoveShape(tin.GetUniEdge(tin.FindEdge(centre, right))->positive, false);
  int32_t e1 = tin.AddEdge(centre, close), e2 = tin.AddEdge(close, right), e3 = tin.AddEdge(close, upper);
  ASSERT_GT(tin.AddTriangle(e1, e2, tin.FindEdge(centre, right), 0, 1), 0);
  ASSERT_GT(tin.AddTriangle(e2, tin.FindEdge(right, upper), e3, 0, 1), 0);
  ASSERT_GT(tin.AddTriangle(e3, tin.FindEdge(upper, centre), e1, 0, 1), 0);
  tin.SetEdgeHard(e1);
  tin.SetEdgeHard(e3);

  // Loud for this run, so that the stages' timers show on the console; the
  // report then goes to the user, here to a handler that keeps it.
  static std::string report;
  report.clear();
  platform::SetMessageBoxHandler([](platform::WindowHandle, const char* text, const char*, unsigned) {
    report += text;
    return platform::IDOK;
  });
  tin.SetQuiet(false);
  std::string timings;
  {
    ConsoleCapture console;
    tin.Simplify(0.01);
    timings = console.Text();
  }
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_NE(report.find("triangles reduced to"), std::string::npos) << report;
  EXPECT_NE(timings.find("Time spent in (feed data2)"), std::string::npos);
  EXPECT_NE(timings.find("Time spent in (triangulate)"), std::string::npos);
  EXPECT_GT(tin.CountTriangles(), 0);
  EXPECT_EQ(SurfaceFaults(tin, 0, 0, n - 1, n - 1, double(n - 1) * (n - 1)), "");
  // The re-triangulated surface keeps no held edges.
  for (int e = tin.Edges().Next(0); e; e = tin.Edges().Next(e)) EXPECT_FALSE(tin.GetUniEdge(e)->IsHeld());
}

TEST(MxEdgeQSlim, OverlapsRefusesConstrainedEndsAndFolds) {
  // A fan of four faces around vertex 4 at the centre of a square.
  MxStdModel model(8, 8);
  model.AddVertex(0, 0, 0);
  model.AddVertex(2, 0, 0);
  model.AddVertex(2, 2, 0);
  model.AddVertex(0, 2, 0);
  model.AddVertex(1, 1, 1);
  model.AddFace(0, 1, 4);
  model.AddFace(1, 2, 4);
  model.AddFace(2, 3, 4);
  model.AddFace(3, 0, 4);
  MxEdgeQSlim slim(&model);
  slim.Initialize();
  struct Case {
    const char* name;
    double target[3];
    char tag;
    bool refused;
  };
  const Case cases[] = {
      {"to a corner inside the square", {0, 0, 0}, '0', false},
      {"beyond the far corner: faces turn over", {3, 3, 0}, '0', true},
      {"constrained end", {0, 0, 0}, '1', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.Vertex(4).tag = c.tag;
    MxEdgePair pair{{0, 4}, {c.target[0], c.target[1], c.target[2]}, 0};
    EXPECT_EQ(slim.Overlaps(pair, model.FacesAround(0), model.FacesAround(4)), c.refused);
  }
}

TEST(MxSlotLists, KeepEachListThroughGrowthReleaseAndReuse) {
  // Interleaved pushes, erases and releases on a few lists, against plain
  // vectors: a block copied short when it grows, or a freed block handed
  // to two lists, shows as a list that differs.
  std::vector<uint32_t> counts = {0, 3, 8, 20};
  MxSlotLists lists;
  lists.Reset(counts);
  std::vector<std::vector<int32_t>> expected(counts.size());
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 8) % 1000; };
  for (int step = 0; step < 4000; ++step) {
    int32_t owner = int32_t(next() % counts.size());
    auto& list = expected[std::size_t(owner)];
    uint32_t action = next() % 10;
    if (action < 6 || list.empty()) {
      int32_t item = int32_t(next());
      lists.Push(owner, item);
      list.push_back(item);
    } else if (action < 9) {
      int32_t item = list[next() % list.size()];
      lists.Erase(owner, item);
      auto at = std::find(list.begin(), list.end(), item);
      *at = list.back();
      list.pop_back();
    } else {
      lists.Release(owner);
      list.clear();
    }
    for (std::size_t o = 0; o < counts.size(); ++o) {
      auto items = lists.Items(int32_t(o));
      ASSERT_EQ(std::vector<int32_t>(items.begin(), items.end()), expected[o]) << "list " << o << ", step " << step;
    }
  }
}

TEST(MxVerticalGuard, FindsARidgeCrossedBetweenItsVertices) {
  // A flat 21 x 21 grid with a ridge of height 1 along x = 10. The thin
  // triangles below hold no grid vertex, so only the crossing of an edge
  // with the ridge shows how far they are from the grid.
  MxStdModel model(441, 800);
  for (int j = 0; j <= 20; ++j)
    for (int i = 0; i <= 20; ++i) model.AddVertex(i, j, i == 10 ? 1 : 0);
  for (int j = 0; j < 20; ++j)
    for (int i = 0; i < 20; ++i) {
      int32_t a = j * 21 + i;
      model.AddFace(a, a + 1, a + 22);
      model.AddFace(a, a + 22, a + 21);
    }
  MxVerticalGuard guard(model);
  struct Case {
    const char* name;
    MxTriangle triangle;  // the first corner is the new vertex
    double bound;
    bool within;
  };
  const Case cases[] = {
      {"across the ridge within one row of cells", {{{0.5, 0.5, 0}, {19.5, 0.5, 0}, {19.5, 0.6, 0}}}, 0.5, false},
      {"across the ridge over many rows of cells", {{{0.5, 0.5, 0}, {19.5, 15.3, 0}, {19.5, 15.35, 0}}}, 0.5, false},
      {"across the ridge, bound above its height", {{{0.5, 0.5, 0}, {19.5, 15.3, 0}, {19.5, 15.35, 0}}}, 1.5, true},
      {"short of the ridge", {{{0.5, 0.5, 0}, {8.5, 6.5, 0}, {8.5, 6.6, 0}}}, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(guard.Within({c.triangle}, c.bound), c.within);
    EXPECT_EQ(guard.StarWithin({c.triangle}, c.triangle[0], c.bound), c.within);
  }
}

// The largest vertical difference the guard may see for a collapse's fan,
// found by testing every original face and vertex: the new vertex over
// the original, the original vertices under the fan, and the crossings of
// each edge from the new vertex with every original side. The formulas
// are the guard's, so its cell index must find exactly this largest value.
double LargestFanDifference(const MxStdModel& model, const std::vector<MxTriangle>& fan, const MxPoint& centre) {
  auto point = [&](int32_t v) {
    const MxVertex& p = model.Vertex(v);
    return MxPoint{p.x, p.y, p.z};
  };
  auto cross = [](const MxPoint& a, const MxPoint& b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  };
  auto contains = [&](const MxPoint& a, const MxPoint& b, const MxPoint& c, double x, double y) {
    double d0 = cross(a, b, x, y), d1 = cross(b, c, x, y), d2 = cross(c, a, x, y);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
  };
  auto planeAt = [](const MxPoint& a, const MxPoint& b, const MxPoint& c, double x, double y) {
    double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
    double det = ux * vy - uy * vx;
    if (det == 0) return (a.z + b.z + c.z) / 3;
    double px = x - a.x, py = y - a.y;
    double s = (px * vy - py * vx) / det, t = (ux * py - uy * px) / det;
    return a.z + s * (b.z - a.z) + t * (c.z - a.z);
  };
  double largest = 0;
  std::vector<MxPoint> seen;
  // The first face that holds the new vertex, as the guard finds it.
  for (int32_t f = 0; f < model.FaceCount(); ++f) {
    MxPoint a = point(model.Face(f).v[0]), b = point(model.Face(f).v[1]), c = point(model.Face(f).v[2]);
    if (!contains(a, b, c, centre.x, centre.y)) continue;
    largest = std::abs(planeAt(a, b, c, centre.x, centre.y) - centre.z);
    break;
  }
  for (const MxTriangle& t : fan) {
    for (int32_t v = 0; v < model.VertexCount(); ++v) {
      MxPoint p = point(v);
      if (contains(t[0], t[1], t[2], p.x, p.y))
        largest = std::max(largest, std::abs(planeAt(t[0], t[1], t[2], p.x, p.y) - p.z));
    }
    // The outer sides are the surface's as it was before the collapse.
    // Each edge from the centre is taken once, the way round it first
    // comes (the other way round rounds differently).
    for (int k = 0; k < 3; ++k) {
      const MxPoint &p = t[std::size_t(k)], &q = t[std::size_t((k + 1) % 3)];
      auto isCentre = [&](const MxPoint& r) { return r.x == centre.x && r.y == centre.y && r.z == centre.z; };
      if (isCentre(p) == isCentre(q)) continue;
      const MxPoint& far = isCentre(p) ? q : p;
      if (std::any_of(seen.begin(), seen.end(),
                      [&](const MxPoint& r) { return r.x == far.x && r.y == far.y && r.z == far.z; }))
        continue;
      seen.push_back(far);
      double dx = q.x - p.x, dy = q.y - p.y;
      for (int32_t f = 0; f < model.FaceCount(); ++f)
        for (int i = 0; i < 3; ++i) {
          MxPoint u = point(model.Face(f).v[i]), w = point(model.Face(f).v[(i + 1) % 3]);
          double ex = w.x - u.x, ey = w.y - u.y;
          double den = dx * ey - dy * ex;
          if (den == 0) continue;
          double wx = u.x - p.x, wy = u.y - p.y;
          double a = (wx * ey - wy * ex) / den, b = (wx * dy - wy * dx) / den;
          if (a < 0 || a > 1 || b < 0 || b > 1) continue;
          largest = std::max(largest, std::abs(p.z + a * (q.z - p.z) - (u.z + b * (w.z - u.z))));
        }
    }
  }
  return largest;
}

TEST(MxVerticalGuard, DecidesEachRandomCollapseAsACheckOfEveryOriginalFace) {
  // A rough surface on a jittered 16 x 16 grid: no side lies on a cell
  // line, and edges cross many rows and columns of the guard's cells.
  const int side = 16;
  uint32_t state = 2024;
  auto uniform = [&] { return state = state * 1664525u + 1013904223u, double(state >> 8) / double(1 << 24); };
  MxStdModel model(side * side, 2 * side * side);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      model.AddVertex(i + 0.4 * (uniform() - 0.5), j + 0.4 * (uniform() - 0.5), 3 * uniform());
  for (int j = 0; j + 1 < side; ++j)
    for (int i = 0; i + 1 < side; ++i) {
      int32_t a = j * side + i;
      model.AddFace(a, a + 1, a + side + 1);
      model.AddFace(a, a + side + 1, a + side);
    }
  model.BuildNeighbours();
  MxVerticalGuard guard(model);
  int refusedAtLargest = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // An inner vertex, one of its neighbours, and a new vertex near the
    // middle of the two, anywhere from under to over the surface.
    int32_t a = int32_t(1 + uniform() * (side - 2)) + side * int32_t(1 + uniform() * (side - 2));
    auto around = model.FacesAround(a);
    const MxFace& pick = model.Face(around[std::size_t(uniform() * double(around.size()))]);
    int32_t b = pick.v[0] != a ? pick.v[0] : pick.v[1];
    const MxVertex &va = model.Vertex(a), &vb = model.Vertex(b);
    MxPoint centre{(va.x + vb.x) / 2 + 0.3 * (uniform() - 0.5), (va.y + vb.y) / 2 + 0.3 * (uniform() - 0.5),
                   (va.z + vb.z) / 2 + 4 * (uniform() - 0.5)};
    std::vector<MxTriangle> fan;
    for (int32_t end : {a, b})
      for (int32_t f : model.FacesAround(end)) {
        const MxFace& face = model.Face(f);
        if (face.Has(a) && face.Has(b)) continue;  // it vanishes
        MxTriangle t;
        for (int k = 0; k < 3; ++k)
          t[std::size_t(k)] = face.v[k] == a || face.v[k] == b ? centre : MxPoint{model.Vertex(face.v[k]).x,
                                                                                   model.Vertex(face.v[k]).y,
                                                                                   model.Vertex(face.v[k]).z};
        fan.push_back(t);
      }
    double largest = LargestFanDifference(model, fan, centre);
    SCOPED_TRACE("collapse " + std::to_string(trial) + ": vertices " + std::to_string(a) + " and " +
                 std::to_string(b) + ", largest difference " + std::to_string(largest));
    // Within exactly up to the largest difference: a fan whose largest
    // crossing or vertex the cell index missed is taken at a smaller bound.
    EXPECT_TRUE(guard.StarWithin(fan, centre, largest));
    if (largest > 0) {
      bool refused = !guard.StarWithin(fan, centre, std::nextafter(largest, 0.0));
      EXPECT_TRUE(refused);
      refusedAtLargest += refused;
    }
  }
  // The trials must include fans with a difference to find.
  EXPECT_GT(refusedAtLargest, 200);
}

TEST(MxQuadric, OptimalPointOfThreePlanesAndSingularSystems) {
  MxQuadric q = MxQuadric::FromPlane(1, 0, 0, -1, 1);  // x = 1
  q += MxQuadric::FromPlane(0, 1, 0, -2, 1);            // y = 2
  double x, y, z;
  // Two planes leave a line of optimal points: singular.
  EXPECT_FALSE(q.Optimize(&x, &y, &z));
  q += MxQuadric::FromPlane(0, 0, 1, 3, 1);  // z = -3
  ASSERT_TRUE(q.Optimize(&x, &y, &z));
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  EXPECT_NEAR(z, -3, 1e-12);
  EXPECT_NEAR(q.Evaluate(x, y, z), 0, 1e-12);
  EXPECT_NEAR(q.Evaluate(1, 2, 0), 9, 1e-12);
  EXPECT_EQ(q.weight, 3);
}

}  // namespace
