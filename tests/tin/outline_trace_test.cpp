// The outline trace visits only the edges with an open side, and after it
// takes a triangle out, every later edge. It must trace what a visit of
// every edge traces: the same loops, and the same surface afterwards
// (triangles taken out, side slots and marks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

#include "grid_surface.h"
#include "tin/plane_geometry.h"
#include "tin/zn_shape.h"
#include "tin/zn_tin.h"

namespace {

// The trace's marker of a side it has been round.
constexpr int32_t kTraced = 98765432;

// The outline by visiting every edge in order, both sides, as the loads
// of earlier versions traced it.
std::vector<ZnLoop> OutlineByVisitingEveryEdge(ZnTIN& tin) {
  std::vector<ZnLoop> loops;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* edge = tin.GetUniEdge(id);
    if (!edge->HasTriangle()) {
      edge->positive = kTraced;
      edge->negative = kTraced;
    } else {
      edge->mark = 0;
    }
  }
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    for (int side : {1, -1}) {
      ZnUniEdge* edge = tin.GetUniEdge(id);
      if (!edge || (side > 0 ? edge->positive : edge->negative) != 0) continue;
      ZnShape* shape = tin.TraceFace(id, side, 1, 0, 0);
      if (!shape) continue;
      ZnLoop loop;
      for (int i = shape->edges.Next(0); i; i = shape->edges.Next(i)) {
        int32_t ref = shape->edges.Get(i);
        ZnUniEdge* e = tin.GetUniEdge(std::abs(ref));
        if (!e) continue;
        loop.points.push_back(tin.GetPoint(ref > 0 ? e->Lower() : e->Higher())->Location());
      }
      for (int i = shape->edges.Next(0); i; i = shape->edges.Next(i)) {
        int32_t ref = shape->edges.Get(i);
        if (ZnUniEdge* e = tin.GetUniEdge(std::abs(ref))) {
          int32_t& slot = ref > 0 ? e->positive : e->negative;
          if (slot == 0) slot = ref > 0 ? kTraced : -kTraced;
        }
      }
      delete shape;
      if (loop.points.size() < 3) continue;
      if (LoopArea(loop.points) < 0) {
        std::reverse(loop.points.begin(), loop.points.end());
        loop.outer = true;
        loops.push_back(loop);
      } else {
        loop.outer = false;
        loops.push_back(loop);
      }
    }
  }
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* edge = tin.GetUniEdge(id);
    if (std::abs(edge->positive) == kTraced) edge->positive = 0;
    if (std::abs(edge->negative) == kTraced) edge->negative = 0;
  }
  return loops;
}

using Side = std::tuple<int, int32_t, int32_t, int32_t, int32_t, int>;

// Every edge's ends, sides and mark, and every triangle's id.
std::pair<std::vector<Side>, std::vector<int>> StateOf(ZnTIN& tin) {
  std::vector<Side> edges;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    const ZnUniEdge* e = tin.GetUniEdge(id);
    edges.emplace_back(id, e->first, e->second, e->positive, e->negative, e->mark);
  }
  std::vector<int> triangles;
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) triangles.push_back(id);
  return {edges, triangles};
}

double Flat(double, double) { return 1; }

// A triangle on the free side of the `nth` open edge of the outline, its apex
// at the middle of the triangle across the edge: the trace takes one of
// them out.
void OverlapOutlineEdge(ZnTIN& tin, int nth) {
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if ((e->positive != 0) == (e->negative != 0) || nth-- > 0) continue;
    int32_t t = e->positive ? e->positive : -e->negative, v[3];
    ASSERT_TRUE(tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]));
    double x = 0, y = 0;
    for (int32_t k : v) x += tin.GetPoint(k)->x / 3, y += tin.GetPoint(k)->y / 3;
    int32_t a = e->first, b = e->second;
    int32_t q = tin.AddPoint(x, y, 1);
    ASSERT_GT(tin.AddTriangle(id, tin.AddEdge(b, q), tin.AddEdge(q, a), 0, 0), 0);
    return;
  }
  FAIL() << "no open edge";
}

TEST(OutlineTrace, TracesWhatAVisitOfEveryEdgeTraces) {
  struct Case {
    const char* name;
    std::function<void(ZnTIN&)> build;
    bool takesTrianglesOut;
  };
  const Case cases[] = {
      {"grid", [](ZnTIN& tin) { BuildGridSurface(tin, 9, 7, 0, 0, 1, Flat); }, false},
      {"grid with holes",
       [](ZnTIN& tin) {
         BuildGridSurface(tin, 12, 12, 0, 0, 1, Flat);
         // Two inner triangles of far apart cells, and a block of four.
         for (int32_t t : {40, 41, 150, 151, 152, 153}) tin.RemoveShape(t, false);
       },
       false},
      {"two patches, loose edges and marks",
       [](ZnTIN& tin) {
         BuildGridSurface(tin, 5, 5, 0, 0, 1, Flat);
         BuildGridSurface(tin, 4, 6, 20, 3, 0.5, Flat);
         int32_t far = tin.AddPoint(10, 10, 1), near = tin.AddPoint(-3, 2, 1);
         tin.AddEdge(far, near);
         tin.AddEdge(near, 1);
         for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id))
           if (id % 3 == 0) tin.GetUniEdge(id)->mark = uint8_t(id % 7 + 1);
       },
       false},
      {"overlap at the first open edge", [](ZnTIN& tin) {
         BuildGridSurface(tin, 8, 8, 0, 0, 1, Flat);
         OverlapOutlineEdge(tin, 0);
       },
       true},
      {"overlaps at two later open edges", [](ZnTIN& tin) {
         BuildGridSurface(tin, 8, 8, 0, 0, 1, Flat);
         OverlapOutlineEdge(tin, 5);
         OverlapOutlineEdge(tin, 17);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZnTIN traced, visited;
    traced.SetQuiet(true);
    visited.SetQuiet(true);
    c.build(traced);
    c.build(visited);
    ASSERT_EQ(StateOf(traced), StateOf(visited));
    const int before = traced.CountShapes();
    std::vector<ZnLoop> loops = traced.ComputeOutlineLoops(1, 0, 1);
    std::vector<ZnLoop> expected = OutlineByVisitingEveryEdge(visited);
    EXPECT_EQ(traced.CountShapes() < before, c.takesTrianglesOut);
    ASSERT_EQ(loops.size(), expected.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
      EXPECT_EQ(loops[i].outer, expected[i].outer) << i;
      ASSERT_EQ(loops[i].points.size(), expected[i].points.size()) << i;
      for (std::size_t k = 0; k < loops[i].points.size(); ++k) {
        EXPECT_EQ(loops[i].points[k].x, expected[i].points[k].x) << i << " " << k;
        EXPECT_EQ(loops[i].points[k].y, expected[i].points[k].y) << i << " " << k;
      }
    }
    EXPECT_TRUE(StateOf(traced) == StateOf(visited));
  }
}

}  // namespace
