/*
 * Checks that ZnTIN::IntersectEdges turns freely added edges into a planar network. Crossing edges
 * must meet at a new point, and edges that touch or overlap must be cut at the shared points.
 * Results are compared as sets of plan segments, rounded to 1e-9 and with their ends ordered, so
 * edge ids and directions do not matter. SplitEdge, cell numbers and cancelling are tested on
 * their own. A seeded random lattice is checked pair by pair with exact orientation signs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tin/exact_predicates.h"
#include "tin/zn_tin.h"

namespace {

struct Segment {
  ZnPoint3 a, b;
};

// Adds both ends as points, then the edge between them, and returns the edge id; the tests expect
// it to be positive.
int32_t AddSegment(ZnTIN& tin, const Segment& s) {
  return tin.AddEdge(tin.AddPoint(s.a.x, s.a.y, s.a.z), tin.AddPoint(s.b.x, s.b.y, s.b.z));
}

// Rounds to the nearest 1e-9 so that an interpolated 5.0000000000001 compares equal to a
// hand-written 5.
double Round(double v) { return std::round(v * 1e9) / 1e9; }

// The edges as plan segments (to 1e-9), ends sorted, for comparing networks.
std::set<std::vector<double>> EdgeSet(ZnTIN& tin) {
  std::set<std::vector<double>> out;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    ZnPoint *p = tin.GetPoint(e->first), *q = tin.GetPoint(e->second);
    std::vector<double> v{Round(p->x), Round(p->y), Round(q->x), Round(q->y)};
    // Puts the lexicographically smaller end first, so (5,5)-(0,0) and (0,0)-(5,5) give the same
    // entry.
    if (std::tie(v[2], v[3]) < std::tie(v[0], v[1])) v = {v[2], v[3], v[0], v[1]};
    out.insert(v);
  }
  return out;
}

std::vector<double> Seg(double x0, double y0, double x1, double y1) {
  if (std::tie(x1, y1) < std::tie(x0, y0)) return {x1, y1, x0, y0};
  return {x0, y0, x1, y1};
}

TEST(CrossingEdges, TwoEdgesFormingAnXMeetAtANewInterpolatedPoint) {
  ZnTIN tin;
  tin.SetQuiet(true);
  AddSegment(tin, {{0, 0, 0}, {10, 10, 10}});  // the lower id: its z is used
  AddSegment(tin, {{0, 10, 3}, {10, 0, 3}});
  // 0 means the pass ran to the end; a cancelled pass returns the cancel code instead.
  EXPECT_EQ(tin.IntersectEdges(), 0);
  EXPECT_EQ(tin.CountEdges(), 4);
  int32_t centre = tin.FindPoint(5, 5, 0);
  ASSERT_GT(centre, 0);
  // The centre lies halfway along (0,0,0)-(10,10,10), so its z is 5, not the other edge's 3.
  EXPECT_DOUBLE_EQ(tin.GetPoint(centre)->z, 5.0);
  EXPECT_EQ(EdgeSet(tin), (std::set<std::vector<double>>{Seg(0, 0, 5, 5), Seg(5, 5, 10, 10), Seg(0, 10, 5, 5),
                                                          Seg(5, 5, 10, 0)}));
}

TEST(CrossingEdges, TouchingAndOverlappingEdges) {
  struct Case {
    const char* name;
    std::vector<Segment> in;
    std::set<std::vector<double>> out;
  };
  // Edges are cut only where an end of one lies on the other or where lines overlap; "apart" must
  // come back unchanged.
  const Case cases[] = {
      {"end to end at an angle", {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {8, 4, 0}}}, {Seg(0, 0, 5, 0), Seg(5, 0, 8, 4)}},
      {"a T splits the crossed edge only",
       {{{0, 0, 0}, {10, 0, 0}}, {{4, 0, 0}, {4, 6, 0}}},
       {Seg(0, 0, 4, 0), Seg(4, 0, 10, 0), Seg(4, 0, 4, 6)}},
      {"a T the other way round",
       {{{4, 0, 0}, {4, 6, 0}}, {{0, 0, 0}, {10, 0, 0}}},
       {Seg(0, 0, 4, 0), Seg(4, 0, 10, 0), Seg(4, 0, 4, 6)}},
      {"collinear overlap",
       {{{0, 0, 0}, {6, 0, 0}}, {{4, 0, 0}, {10, 0, 0}}},
       {Seg(0, 0, 4, 0), Seg(4, 0, 6, 0), Seg(6, 0, 10, 0)}},
      {"one inside the other",
       {{{0, 0, 0}, {10, 0, 0}}, {{3, 0, 0}, {7, 0, 0}}},
       {Seg(0, 0, 3, 0), Seg(3, 0, 7, 0), Seg(7, 0, 10, 0)}},
      {"apart", {{{0, 0, 0}, {1, 1, 0}}, {{3, 0, 0}, {2, 1, 0}}}, {Seg(0, 0, 1, 1), Seg(2, 1, 3, 0)}},
  };
  for (const Case& c : cases) {
    ZnTIN tin;
    tin.SetQuiet(true);
    for (const Segment& s : c.in) AddSegment(tin, s);
    EXPECT_EQ(tin.IntersectEdges(), 0) << c.name;
    EXPECT_EQ(EdgeSet(tin), c.out) << c.name;
  }
}

TEST(CrossingEdges, SplitEdgeRefusesPointsOffTheEdgeAndItsEnds) {
  ZnTIN tin;
  tin.SetQuiet(true);
  int32_t e = AddSegment(tin, {{0, 0, 0}, {10, 0, 0}});
  // Marked hard so the loop at the end can see that hardness carries over to both pieces.
  tin.SetEdgeHard(e);
  int32_t off = tin.AddPoint(5, 1e-3, 0);
  int32_t end = tin.GetUniEdge(e)->first;
  // Refused: a point 1e-3 off the line, an end of the edge itself, and an id with no point; the
  // edge must survive untouched.
  EXPECT_EQ(tin.SplitEdge(e, off), 0);
  EXPECT_EQ(tin.SplitEdge(e, end), 0);
  EXPECT_EQ(tin.SplitEdge(e, 99), 0);
  EXPECT_EQ(tin.CountEdges(), 1);
  ASSERT_NE(tin.GetUniEdge(e), nullptr);
  // On the edge: two hard pieces, the first from the lower-id end.
  int32_t on = tin.AddPoint(4, 5e-7, 0);
  // Only 5e-7 off the line, this point is accepted, unlike the 1e-3 one; the returned id is the
  // piece checked next.
  int32_t piece = tin.SplitEdge(e, on);
  ASSERT_GT(piece, 0);
  EXPECT_EQ(tin.CountEdges(), 2);
  EXPECT_EQ(tin.FindEdge(end, on), piece);
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) EXPECT_TRUE(tin.GetUniEdge(id)->IsHard());
}

TEST(CrossingEdges, CellNumbersOfTheFourByFourDivision) {
  ZnTIN tin;
  tin.SetQuiet(true);
  tin.AddPoint(0, 0, 0);
  tin.AddPoint(4, 4, 0);  // cells of 1 x 1
  struct Case {
    Segment s;
    int cell;
  };
  // The expected numbers fit row * 4 + column + 1, so row 2, column 3 gives 12; an edge over two
  // cells gets 0.
  const Case cases[] = {
      {{{0.2, 0.6, 0}, {0.8, 0.9, 0}}, 1},   // row 0, column 0
      {{{3.2, 2.2, 0}, {3.8, 2.7, 0}}, 12},  // row 2, column 3
      {{{0.5, 0.5, 0}, {1.5, 0.5, 0}}, 0},   // spans two cells
      {{{1.0, 1.2, 0}, {1.0, 1.8, 0}}, 6},   // on a border: the later cell (row 1, column 1)
  };
  std::vector<int32_t> ids;
  for (const Case& c : cases) ids.push_back(AddSegment(tin, c.s));
  tin.IntersectEdges();
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(tin.GetUniEdge(ids[i])->cell, cases[i].cell) << i;
}

TEST(CrossingEdges, CancelStopsBetweenEdgesKeepingTheSplits) {
  ZnTIN tin;
  tin.SetQuiet(true);
  AddSegment(tin, {{0, 0, 0}, {10, 10, 0}});
  AddSegment(tin, {{0, 10, 0}, {10, 0, 0}});
  AddSegment(tin, {{20, 0, 0}, {30, 10, 0}});
  AddSegment(tin, {{20, 10, 0}, {30, 0, 0}});
  // The request is process-wide and is acted on between edges: the first X is finished before the
  // pass stops and returns 7.
  ZnTIN::RequestCancel(7);
  EXPECT_EQ(tin.IntersectEdges(), 7);
  EXPECT_EQ(tin.CountEdges(), 6);  // the first X is split, the second not
  // 0 shows the pass consumed the request, so it cannot cancel a later test.
  EXPECT_EQ(ZnTIN::TakeCancelRequest(), 0);
}

// ---- a network against a brute-force check --------------------------------

bool ProperlyCross(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c, const ZnPoint3& d) {
  // Needs strictly opposite signs on both sides; shared ends, T-junctions and collinear touching
  // give a zero sign and do not count.
  double o1 = Orient2D(a, b, c), o2 = Orient2D(a, b, d), o3 = Orient2D(c, d, a), o4 = Orient2D(c, d, b);
  return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

double DistanceToSegment(const ZnPoint3& p, const Segment& s) {
  double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  // Projects p onto the segment's line and clamps to its ends; p = (5,1) against (0,0)-(10,0)
  // gives t = 0.5 and distance 1.
  double t = std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

TEST(CrossingEdges, GridOfCrossingSegmentsBecomesPlanarWithNothingLost) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 100), jitter(-0.3, 0.3), z(0, 20);
  std::vector<Segment> input;
  // 8 near-horizontal and 8 near-vertical lines at 6, 18.5, ... 93.5, each end shifted by up to
  // 0.3, form an 8 x 8 lattice of crossings.
  for (int k = 0; k < 8; ++k) {
    double at = 6 + k * 12.5;
    input.push_back({{0, at + jitter(rng), z(rng)}, {100, at + jitter(rng), z(rng)}});
    input.push_back({{at + jitter(rng), 0, z(rng)}, {at + jitter(rng), 100, z(rng)}});
  }
  for (int k = 0; k < 40; ++k) {
    double x = u(rng), y = u(rng);
    input.push_back({{x, y, z(rng)}, {x + jitter(rng) * 20, y + jitter(rng) * 20, z(rng)}});
  }
  ZnTIN tin;
  tin.SetQuiet(true);
  for (const Segment& s : input) ASSERT_GT(AddSegment(tin, s), 0);
  ASSERT_EQ(tin.IntersectEdges(), 0);

  std::vector<Segment> edges;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    edges.push_back({tin.GetPoint(e->first)->Location(), tin.GetPoint(e->second)->Location()});
  }
  for (std::size_t i = 0; i < edges.size(); ++i)
    for (std::size_t j = i + 1; j < edges.size(); ++j)
      EXPECT_FALSE(ProperlyCross(edges[i].a, edges[i].b, edges[j].a, edges[j].b)) << i << " " << j;
  // Every new point lies on an input segment.
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
    ZnPoint3 p = tin.GetPoint(id)->Location();
    bool onOne = false;
    for (const Segment& s : input) onOne = onOne || DistanceToSegment(p, s) <= 1e-6;
    EXPECT_TRUE(onOne) << p.x << "," << p.y;
  }
  // No edge is lost: the pieces on each input segment add up to its length.
  for (const Segment& s : input) {
    // Sums the edges lying wholly on s; an equal length means no gap along s and no piece counted
    // twice.
    double covered = 0;
    for (const Segment& e : edges)
      if (DistanceToSegment(e.a, s) <= 1e-6 && DistanceToSegment(e.b, s) <= 1e-6)
        covered += std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
    EXPECT_NEAR(covered, std::hypot(s.b.x - s.a.x, s.b.y - s.a.y), 1e-6);
  }
  // The 64 lattice crossings alone each add two edges, 128 more than the input, so fewer than 100
  // extra means crossings were missed.
  EXPECT_GT(edges.size(), input.size() + 100);
}

}  // namespace
