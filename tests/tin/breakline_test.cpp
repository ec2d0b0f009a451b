/*
 * Tests how ZnTIN forces hard edges into a triangulation, either afterwards with InsertBreakline
 * or during triangulate. It also covers how breaklines that pass through vertices or cross each
 * other are split or reported, and how polygons and edge networks are filled with triangles.
 * ExpectCovered checks a result with the oracle, and Forced asks whether a hard edge has been
 * forced into it. Problems are printed to the console, which ConsoleCapture collects, unless
 * SetIssueLog has given the TIN a ZnUniTable; the problems are then recorded there instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tin/zn_tin.h"
#include "tin_fixture.h"
#include "triangulation_oracle.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

namespace {

void AddRandom(ZnTIN& tin, int n, unsigned seed) {
  std::mt19937 rng(seed);
  // Points stay between 0.5 and 99.5, so the breakline ends at x = 0 and x = 100 are always the
  // leftmost and rightmost points.
  std::uniform_real_distribution<double> u(0.5, 99.5);
  for (int i = 0; i < n; ++i) tin.AddPoint(u(rng), u(rng), 5);
}

// Every point is a vertex, the hull is covered exactly and Euler's count
// holds (constrained edges may leave circles non-empty).
void ExpectCovered(ZnTIN& tin) {
  std::vector<ZnPoint3> input;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) input.push_back(tin.GetPoint(id)->Location());
  oracle::Report r = oracle::Check(tin, input);
  EXPECT_NEAR(r.area, r.hullArea, 1e-9 * r.hullArea);
  // By Euler's count, V vertices with h of them on the hull give 2V - h - 2 triangles. For
  // example, a square with a diagonal has V = 4 and h = 4, which gives 2.
  EXPECT_EQ(r.triangles, 2 * r.vertices - r.hullPoints - 2);
}

bool Forced(ZnTIN& tin, int32_t a, int32_t b) {
  ZnUniEdge* e = tin.GetUniEdge(tin.FindEdge(a, b));
  // An edge counts as forced only if it exists, is hard, and has both positive and negative set.
  return e && e->IsHard() && e->positive && e->negative;
}

TEST(InsertBreakline, AcrossManyTriangles) {
  ZnTIN tin;
  tin.SetQuiet(true);
  AddRandom(tin, 600, 1);
  int32_t a = tin.AddPoint(0, 50, 5), b = tin.AddPoint(100, 50.3, 5);
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  int32_t e = tin.AddEdge(a, b);
  tin.SetEdgeHard(e);
  int crossed = tin.InsertBreakline(e, 0, 0, 0, 0);
  EXPECT_GT(crossed, 10);
  EXPECT_TRUE(Forced(tin, a, b));
  EXPECT_EQ(tin.InsertBreakline(e, 0, 0, 0, 0), 1);  // already in place
  ExpectCovered(tin);
  // The same line forced by triangulate.
  ZnTIN again;
  again.SetQuiet(true);
  AddRandom(again, 600, 1);
  a = again.AddPoint(0, 50, 5), b = again.AddPoint(100, 50.3, 5);
  again.SetEdgeHard(again.AddEdge(a, b));
  ASSERT_EQ(again.triangulate(1, 0, 0, 0, 0), 1);
  EXPECT_TRUE(Forced(again, a, b));
  EXPECT_EQ(again.failedBreaklines, 0);
  ExpectCovered(again);
}

struct Grid {
  explicit Grid(ZnTIN& tin) {
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) id[i][j] = tin.AddPoint(j, i, i == 5 && j == 5 ? 3 : 0);
  }
  // id[i][j] is the point at x = j, y = i.
  int32_t id[11][11];
};

TEST(InsertBreakline, ThroughExistingVerticesIsSplitThere) {
  {
    ZnTIN tin;
    tin.SetQuiet(true);
    Grid g(tin);
    ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
    int32_t row = tin.AddEdge(g.id[5][0], g.id[5][10]);
    tin.SetEdgeHard(row);
    // -2 is returned because the line meets existing vertices. The end-to-end edge is removed, and
    // the remainder from x = 1 onward is hard.
    EXPECT_EQ(tin.InsertBreakline(row, 0, 0, 0, 0), -2);
    EXPECT_EQ(tin.FindEdge(g.id[5][0], g.id[5][10]), 0);
    EXPECT_TRUE(tin.GetUniEdge(tin.FindEdge(g.id[5][1], g.id[5][10]))->IsHard());
  }
  // Forced by triangulate: every piece is a hard edge of the result; the
  // raised vertex on the line is reported.
  ConsoleCapture console;
  ZnTIN tin;
  Grid g(tin);
  tin.SetEdgeHard(tin.AddEdge(g.id[5][0], g.id[5][10]));
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  for (int j = 0; j < 10; ++j) EXPECT_TRUE(Forced(tin, g.id[5][j], g.id[5][j + 1])) << j;
  // The breakline is at elevation 0 and the vertex at 3, so the difference is 3 and the vertex's
  // elevation is kept.
  EXPECT_NE(console.Text().find("Found 'T' intersection at (5.000,5.000), elevation difference of 3.00000, using elevation 3.000"),
            std::string::npos);
  EXPECT_EQ(tin.failedBreaklines, 0);
  ExpectCovered(tin);
  // With an issue log the vertex goes there instead of the console.
  ConsoleCapture quietConsole;
  ZnTIN logged;
  ZnUniTable log;
  logged.SetIssueLog(&log);
  Grid h(logged);
  logged.SetEdgeHard(logged.AddEdge(h.id[5][0], h.id[5][10]));
  ASSERT_EQ(logged.triangulate(1, 0, 0, 0, 0), 1);
  EXPECT_EQ(quietConsole.Text().find("Found 'T' intersection"), std::string::npos);
  ZnUniRecordBase* record = log.GetFirstRecord();
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->GetType(), "t-intersect");
  double delta = 0, x = 0;
  EXPECT_TRUE(record->GetDouble("delta_elev", delta));
  EXPECT_DOUBLE_EQ(delta, 3);
  // cross[0] is the x of the vertex, 5.
  EXPECT_TRUE(record->GetDouble("cross[0]", x));
  EXPECT_DOUBLE_EQ(x, 5);
}

TEST(InsertBreakline, CrossingBreaklines) {
  const struct {
    const char* what;
    double secondZ;
    bool log;
    int crossing, failed;
  } cases[] = {
      {"same elevation: a point at the crossing, both split", 5, false, 0, 0},
      {"different elevation: counted, reported, removed", 9, false, 1, 1},
      {"different elevation into the issue log", 9, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture console;
    ZnTIN tin;
    ZnUniTable log;
    if (c.log) tin.SetIssueLog(&log);
    AddRandom(tin, 300, 2);
    int32_t a = tin.AddPoint(0, 50.5, 5), b = tin.AddPoint(100, 50.5, 5);
    // The two lines cross at (50.5, 50.5). The first is at elevation 5 and the second at secondZ.
    int32_t d = tin.AddPoint(50.5, 0, c.secondZ), e = tin.AddPoint(50.5, 100, c.secondZ);
    tin.SetEdgeHard(tin.AddEdge(a, b));
    tin.SetEdgeHard(tin.AddEdge(d, e));
    int before = tin.CountPoints();
    ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
    EXPECT_EQ(tin.crossingBreaklines, c.crossing);
    EXPECT_EQ(tin.failedBreaklines, c.failed);
    ExpectCovered(tin);
    int32_t x = tin.FindPoint(50.5, 50.5, 5);
    if (!c.crossing) {
      EXPECT_EQ(tin.CountPoints(), before + 1);
      ASSERT_GT(x, 0);
      EXPECT_TRUE(Forced(tin, a, x) && Forced(tin, x, b));
      EXPECT_TRUE(Forced(tin, d, x) && Forced(tin, x, e));
      continue;
    }
    EXPECT_EQ(tin.CountPoints(), before);
    // With different elevations, exactly one of the two lines ends up forced.
    EXPECT_TRUE(Forced(tin, a, b) != Forced(tin, d, e));  // one stands
    EXPECT_NE(console.Text().find("Warning: Failed to insert 1 breakline(s)"), std::string::npos);
    EXPECT_NE(console.Text().find("Warning: Found 1 crossing breakline(s)"), std::string::npos);
    // The difference is 9 - 5 = 4.
    bool printed = console.Text().find("Crossing barrier lines at (50.500,50.500), elevation difference of 4.00000") !=
                   std::string::npos;
    EXPECT_EQ(printed, !c.log);
    if (c.log) {
      ZnUniRecordBase* record = log.GetFirstRecord();
      ASSERT_NE(record, nullptr);
      EXPECT_STREQ(record->GetType(), "cross_barrier");
    }
  }
}

TEST(SplitChain, LineDistanceAndPolygonFill) {
  ZnTIN tin;
  int32_t a = tin.AddPoint(0, 0, 0), b = tin.AddPoint(10, 0, 10), p = tin.AddPoint(4, 3, 0);
  ZnPoint3 foot;
  // 9 is the square of the plan distance 3 from (4,3) to the foot (4,0). The foot lies 4/10 of the
  // way along a-b, so its z is 4 out of 10.
  EXPECT_DOUBLE_EQ(tin.LineDistance(p, a, b, &foot), 9);
  EXPECT_DOUBLE_EQ(foot.x, 4);
  EXPECT_DOUBLE_EQ(foot.z, 4);
  // With 99, which is no point of this TIN, the expected result is 98765432.1.
  EXPECT_DOUBLE_EQ(tin.LineDistance(p, a, 99), 98765432.1);
  // A chain with a spike: every split must stay inside the polygon.
  int32_t c1 = tin.AddPoint(2, 1, 0), c2 = tin.AddPoint(3, 5, 0), c3 = tin.AddPoint(6, 0.5, 0),
          c4 = tin.AddPoint(8, 3, 0);
  tin.TriangulatePolygon({a, c1, c2, c3, c4, b});
  // Six polygon vertices give 6 - 2 = 4 triangles.
  EXPECT_EQ(tin.CountTriangles(), 4);
  double area = 0;
  for (int t = tin.Shapes().Next(0); t; t = tin.Shapes().Next(t)) {
    int32_t v[3];
    tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]);
    ZnPoint3 q[3] = {tin.GetPoint(v[0])->Location(), tin.GetPoint(v[1])->Location(), tin.GetPoint(v[2])->Location()};
    area += std::fabs((q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x)) / 2;
  }
  // Shoelace of the polygon 0,0 2,1 3,5 6,0.5 8,3 10,0.
  const double xs[] = {0, 2, 3, 6, 8, 10}, ys[] = {0, 1, 5, 0.5, 3, 0};
  double shoelace = 0;
  // j trails i and starts at the last vertex, which closes the ring. The sum is -37.5, so the area
  // is 18.75.
  for (int i = 0, j = 5; i < 6; j = i++) shoelace += xs[j] * ys[i] - xs[i] * ys[j];
  EXPECT_NEAR(area, std::fabs(shoelace) / 2, 1e-12);
}

TEST(CreateTriangles, FacesOfEdgeNetworks) {
  using Ring = std::vector<std::pair<double, double>>;
  // The expected areas follow from the shoelace formula: the five-sided face gives 42/2 = 21, the
  // concave face 48/2 = 24, and the square with a hole 100 - 4 = 96.
  const struct {
    const char* what;
    std::vector<Ring> rings;
    std::vector<std::pair<int, int>> extra;  // extra edges by point order
    int triangles;
    double area;
  } cases[] = {
      {"square with a diagonal", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {{0, 2}}, 2, 16},
      {"square without a diagonal is filled", {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {}, 2, 16},
      {"five-sided face", {{{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}}}, {}, 3, 21},
      {"square with a hole", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}}, {}, 8, 96},
      {"concave face", {{{0, 0}, {6, 0}, {6, 6}, {3, 2}, {0, 6}}}, {}, 3, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture console;
    ZnTIN tin;
    std::vector<int32_t> ids;
    for (const Ring& ring : c.rings) {
      std::size_t first = ids.size();
      for (const auto& [x, y] : ring) ids.push_back(tin.AddPoint(x, y, 1));
      // The last point of each ring is joined back to the ring's first point.
      for (std::size_t i = first; i < ids.size(); ++i) tin.AddEdge(ids[i], ids[i + 1 < ids.size() ? i + 1 : first]);
    }
    for (const auto& [i, j] : c.extra) tin.AddEdge(ids[std::size_t(i)], ids[std::size_t(j)]);
    tin.CreateTriangles(1);
    EXPECT_EQ(tin.CountTriangles(), c.triangles);
    ZnSurfaceStatistics s;
    tin.SurfaceStatistics(&s);
    EXPECT_NEAR(s.planArea, c.area, 1e-9);
    // No case is expected to write anything to the console.
    EXPECT_EQ(console.Text(), "");
  }
  // Isolated segments enclose no face: nothing, silently.
  ConsoleCapture console;
  ZnTIN tin;
  tin.AddEdge(tin.AddPoint(0, 0, 0), tin.AddPoint(1, 0, 0));
  tin.AddEdge(tin.AddPoint(0, 2, 0), tin.AddPoint(1, 3, 0));
  tin.CreateTriangles(1);
  EXPECT_EQ(tin.CountTriangles(), 0);
  EXPECT_EQ(console.Text(), "");
}

}  // namespace
