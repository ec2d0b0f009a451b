// Real terrain (see data/terrain/README.md) triangulated and checked
// against the exact oracle: a regular grid of heights and the same ground
// sampled at scattered cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tin/zn_tin.h"
#include "triangulation_oracle.h"

namespace {

using Points = std::vector<ZnPoint3>;

Points ReadXyz(const std::string& name) {
  std::ifstream in(std::string(ZN_SOURCE_DIR) + "/tests/tin/data/terrain/" + name);
  Points pts;
  ZnPoint3 p{};
  while (in >> p.x >> p.y >> p.z) pts.push_back(p);
  return pts;
}

// The surface's height at (x, y) from the triangle holding it; false
// outside the surface.
bool HeightAt(ZnTIN& tin, double x, double y, double* z) {
  int32_t t = tin.FindTriangle({x, y, 0}, 1);
  int32_t v[3];
  if (t <= 0 || !tin.GetTriangleVertices(t, &v[0], &v[1], &v[2])) return false;
  ZnPoint3 a = tin.GetPoint(v[0])->Location(), b = tin.GetPoint(v[1])->Location(), c = tin.GetPoint(v[2])->Location();
  double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  double wb = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / d;
  double wc = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / d;
  *z = a.z + wb * (b.z - a.z) + wc * (c.z - a.z);
  return true;
}

struct Terrain {
  ZnTIN tin;
  Points input;
  explicit Terrain(const Points& pts) {
    tin.SetQuiet(true);
    for (const ZnPoint3& p : pts) tin.AddPoint(p.x, p.y, p.z);
    for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) input.push_back(tin.GetPoint(id)->Location());
  }
};

TEST(Terrain, RealElevationDataAgainstTheExactOracle) {
  const struct {
    const char* file;
    std::size_t points;
  } cases[] = {{"jacksboro_grid.xyz", 8686}, {"jacksboro_scattered.xyz", 6000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Points pts = ReadXyz(c.file);
    ASSERT_EQ(pts.size(), c.points);
    Terrain t(pts);
    ASSERT_EQ(t.tin.triangulate(1, 0, 0, 0, 0), 1);
    EXPECT_EQ(t.tin.CountPoints(), long(c.points));  // metres apart: nothing merges
    oracle::ExpectSound(t.tin, t.input);
    for (int id = t.tin.Edges().Next(0); id; id = t.tin.Edges().Next(id))
      EXPECT_FALSE(t.tin.GetUniEdge(id)->IsHard());
  }
}

TEST(Terrain, ScatteredSamplesFollowTheGrid) {
  // Both surfaces describe the same ground: at the grid's points inside
  // the scattered surface, its heights stay close to the grid's (the
  // relief is about 820 m; the scattered cells are 2-3 grid steps apart).
  Terrain scattered(ReadXyz("jacksboro_scattered.xyz"));
  ASSERT_EQ(scattered.tin.triangulate(1, 0, 0, 0, 0), 1);
  std::vector<double> misses;
  for (const ZnPoint3& p : ReadXyz("jacksboro_grid.xyz")) {
    double z;
    if (HeightAt(scattered.tin, p.x, p.y, &z)) misses.push_back(std::fabs(z - p.z));
  }
  ASSERT_GT(misses.size(), 8000u);
  std::sort(misses.begin(), misses.end());
  double median = misses[misses.size() / 2], worst = misses.back();
  RecordProperty("median_miss_m", std::to_string(median));
  RecordProperty("worst_miss_m", std::to_string(worst));
  EXPECT_LT(median, 20.0);
  EXPECT_LT(worst, 400.0);
}

TEST(Terrain, ScatteredSurveyWithAStreamLineAsBreaklines) {
  // The scattered cells with a surveyed stream line joined point to point
  // by hard edges: every piece forced in and kept hard, nothing failed or
  // crossing, and the result sound beside the breaklines.
  Terrain survey(ReadXyz("jacksboro_scattered.xyz"));
  Points stream = ReadXyz("jacksboro_stream.xyz");
  ASSERT_GT(stream.size(), 100u);
  std::vector<int32_t> line;
  for (const ZnPoint3& p : stream) {
    line.push_back(survey.tin.AddPoint(p.x, p.y, p.z));
    survey.input.push_back(p);
  }
  for (std::size_t i = 0; i + 1 < line.size(); ++i) survey.tin.SetEdgeHard(survey.tin.AddEdge(line[i], line[i + 1]));
  ASSERT_EQ(survey.tin.triangulate(1, 0, 0, 0, 0), 1);
  EXPECT_EQ(survey.tin.failedBreaklines, 0);
  EXPECT_EQ(survey.tin.crossingBreaklines, 0);
  oracle::ExpectSound(survey.tin, survey.input);
  // Each piece is a hard edge, or a chain of them through points that lie
  // on it (a breakline is split at a vertex on its line).
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    SCOPED_TRACE("stream piece " + std::to_string(i));
    const ZnPoint3 a = survey.tin.GetPoint(line[i])->Location(), b = survey.tin.GetPoint(line[i + 1])->Location();
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    int32_t at = line[i];
    for (int steps = 0; at != line[i + 1] && steps < 100; ++steps) {
      int32_t ahead = 0;
      double along = -1;
      ZnPoint* p = survey.tin.GetPoint(at);
      for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
        ZnUniEdge* edge = survey.tin.GetUniEdge(p->connect.Get(slot));
        if (!edge->IsHard() || !edge->HasTriangle()) continue;
        const ZnPoint3 w = survey.tin.GetPoint(edge->Other(at))->Location();
        double t = ((w.x - a.x) * (b.x - a.x) + (w.y - a.y) * (b.y - a.y)) / (length * length);
        double off = std::fabs((b.x - a.x) * (w.y - a.y) - (b.y - a.y) * (w.x - a.x)) / length;
        double here = ((p->x - a.x) * (b.x - a.x) + (p->y - a.y) * (b.y - a.y)) / (length * length);
        if (off <= survey.tin.GetTolerance() && t > here && t <= 1 + 1e-12 && t > along) ahead = edge->Other(at), along = t;
      }
      ASSERT_GT(ahead, 0) << "no hard edge along the stream from point " << at;
      at = ahead;
    }
    EXPECT_EQ(at, line[i + 1]);
  }
}

}  // namespace
