#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "grid_surface.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"
#include "tin/tin_utilities.h"
#include "tin_fixture.h"

namespace {

struct ContourShape {
  double length = 0;
  int points = 0;
  int ends = 0;       // points with one segment
  int branches = 0;   // points with three or more
};

ContourShape Measure(ZnTIN& lines) {
  ContourShape shape;
  std::map<int32_t, int> degree;
  for (int e = lines.Edges().Next(0); e; e = lines.Edges().Next(e)) {
    ZnBasicEdge* edge = lines.GetEdge(e);
    ZnPoint *a = lines.GetPoint(edge->first), *b = lines.GetPoint(edge->second);
    shape.length += std::hypot(b->x - a->x, b->y - a->y);
    ++degree[edge->first];
    ++degree[edge->second];
  }
  shape.points = lines.CountPoints();
  for (auto [id, n] : degree) {
    if (n == 1) ++shape.ends;
    if (n >= 3) ++shape.branches;
  }
  return shape;
}

// Length of the contours at one elevation.
double LengthAt(ZnTIN& lines, double level) {
  double length = 0;
  for (int e = lines.Edges().Next(0); e; e = lines.Edges().Next(e)) {
    ZnBasicEdge* edge = lines.GetEdge(e);
    ZnPoint *a = lines.GetPoint(edge->first), *b = lines.GetPoint(edge->second);
    if (a->z == level && b->z == level) length += std::hypot(b->x - a->x, b->y - a->y);
  }
  return length;
}

// True when the point lies on an edge of the surface at its own elevation.
bool OnSurfaceEdge(ZnTIN& surface, const ZnPoint& p) {
  for (int e = surface.Edges().Next(0); e; e = surface.Edges().Next(e)) {
    ZnBasicEdge* edge = surface.GetEdge(e);
    ZnPoint *a = surface.GetPoint(edge->first), *b = surface.GetPoint(edge->second);
    double dx = b->x - a->x, dy = b->y - a->y, l2 = dx * dx + dy * dy;
    double t = ((p.x - a->x) * dx + (p.y - a->y) * dy) / l2;
    if (t < -1e-12 || t > 1 + 1e-12) continue;
    if (std::hypot(a->x + t * dx - p.x, a->y + t * dy - p.y) > 1e-9) continue;
    if (std::abs(a->z + t * (b->z - a->z) - p.z) <= 1e-9) return true;
  }
  return false;
}

TEST(ContourLevels, StepKeepsOneDigitAndLevelsStopBelowTheRoundedTop) {
  struct Case {
    double interval, min, max;
    std::vector<double> levels;
  };
  const Case cases[] = {
      {2.5, 101.3, 109.9, {100, 102, 104, 106, 108}},
      {15, 3, 47, {0, 10, 20, 30, 40}},
      {0.25, 0.05, 0.95, {0, 0.2, 0.4, 0.6, 0.8}},
      // 0.3 / 0.1 falls just short of 3 in doubles; the step is still 0.3.
      {0.3, 0, 1, {0, 0.3, 0.6, 0.9}},
      {10, -15, 5, {-20, -10, 0}},
      {0, 0, 10, {}},
      {-1, 0, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    // Exact equality: a vertex stored as 0.6 must meet level 0.6.
    EXPECT_EQ(TinUtilities::ContourLevels(c.interval, c.min, c.max), c.levels);
  }
}

TEST(ContourLevels, AtMostAThousandLevels) {
  std::vector<double> levels = TinUtilities::ContourLevels(1, 0, 5000);
  ASSERT_EQ(levels.size(), 1000u);
  EXPECT_EQ(levels.back(), 999);
}

TEST(SimpleContour, NothingToContourGivesNull) {
  ZnTIN flat;
  BuildGridSurface(flat, 4, 4, 0, 0, 1, [](double, double) { return 5.0; });
  ZnTIN slope;
  BuildGridSurface(slope, 4, 4, 0, 0, 1, [](double x, double) { return x; });
  ConsoleCapture console;
  EXPECT_EQ(TinUtilities(&flat).SimpleContour(1), nullptr);
  EXPECT_EQ(TinUtilities(&slope).SimpleContour(0), nullptr);
  EXPECT_EQ(TinUtilities(&slope).SimpleContour(-2), nullptr);
  ZnTIN empty;
  EXPECT_EQ(TinUtilities(&empty).SimpleContour(1), nullptr);
  EXPECT_EQ(console.Text(), "");
  // One given level needs no interval.
  std::unique_ptr<ZnTIN> one = TinUtilities(&slope).SimpleContour(0, 1.5, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_NEAR(LengthAt(*one, 1.5), 3, 1e-9);
}

struct AnalyticCase {
  const char* name;
  std::function<double(double, double)> f;
  // Length of the level set at elevation z over [-2, 2] x [-2, 2].
  std::function<double(double)> length;
  bool closed;
  double relativeError;
};

TEST(SimpleContour, AnalyticSurfaces) {
  const double pi = std::numbers::pi;
  const AnalyticCase cases[] = {
      {"plane", [](double x, double y) { return 0.3 * x + 0.4 * y; },
       // Lines 0.3 x + 0.4 y = z clipped to the square.
       [](double z) {
         double length = 0;
         const int n = 200000;
         for (int k = 0; k < n; ++k) {
           double x0 = -2 + 4.0 * k / n, x1 = -2 + 4.0 * (k + 1) / n;
           double y0 = (z - 0.3 * x0) / 0.4, y1 = (z - 0.3 * x1) / 0.4;
           if (y0 >= -2 && y0 <= 2 && y1 >= -2 && y1 <= 2) length += std::hypot(x1 - x0, y1 - y0);
         }
         return length;
       },
       false, 1e-3},
      {"cone", [](double x, double y) { return std::hypot(x, y); }, [pi](double z) { return 2 * pi * z; }, true,
       0.02},
      {"paraboloid", [](double x, double y) { return x * x + y * y; },
       [pi](double z) { return 2 * pi * std::sqrt(z); }, true, 0.02},
  };
  for (const AnalyticCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZnTIN surface;
    BuildGridSurface(surface, 31, 31, -2, -2, 4.0 / 30, c.f);
    std::unique_ptr<ZnTIN> lines = TinUtilities(&surface).SimpleContour(0.5, kNoValue, 1);
    ASSERT_NE(lines, nullptr);
    for (int p = lines->Points().Next(0); p; p = lines->Points().Next(p)) {
      const ZnPoint& point = *lines->GetPoint(p);
      double level = std::round(point.z * 2) / 2;
      ASSERT_NEAR(point.z, level, 1e-9);
      ASSERT_TRUE(OnSurfaceEdge(surface, point)) << point.x << " " << point.y;
    }
    ContourShape shape = Measure(*lines);
    EXPECT_EQ(shape.branches, 0);
    // Closed rings lie inside the square: levels up to 1.5 for the cone,
    // up to 3.5 for the paraboloid (radius below 2).
    for (double level = 0.5; level <= 1.5; level += 0.5) {
      double expected = c.length(level);
      EXPECT_NEAR(LengthAt(*lines, level), expected, expected * c.relativeError) << level;
    }
    if (c.closed) {
      std::unique_ptr<ZnTIN> ring = TinUtilities(&surface).SimpleContour(0, 1.25, 1);
      ASSERT_NE(ring, nullptr);
      ContourShape closed = Measure(*ring);
      EXPECT_EQ(closed.ends, 0);
      EXPECT_EQ(closed.branches, 0);
      EXPECT_GT(closed.points, 8);
    }
  }
}

TEST(SimpleContour, VerticesAtALevelGiveOnePointAndNoDuplicateSegments) {
  // z = x on a unit grid: level 2 runs through a column of vertices.
  ZnTIN surface;
  BuildGridSurface(surface, 5, 5, 0, 0, 1, [](double x, double) { return x; });
  std::unique_ptr<ZnTIN> lines = TinUtilities(&surface).SimpleContour(0, 2, 1);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->CountPoints(), 5);
  EXPECT_EQ(lines->CountEdges(), 4);
  ContourShape shape = Measure(*lines);
  EXPECT_EQ(shape.ends, 2);
  EXPECT_DOUBLE_EQ(shape.length, 4);
}

TEST(SimpleContour, SaddleThroughVertices) {
  // z = x^2 - y^2: level 0 is both diagonals, crossing at the saddle point;
  // one runs along triangle sides through vertices, the other across the
  // cells' diagonals.
  ZnTIN surface;
  BuildGridSurface(surface, 9, 9, -2, -2, 0.5, [](double x, double y) { return x * x - y * y; });
  std::unique_ptr<ZnTIN> lines = TinUtilities(&surface).SimpleContour(0, 0, 1);
  ASSERT_NE(lines, nullptr);
  ContourShape shape = Measure(*lines);
  EXPECT_NEAR(shape.length, 8 * std::sqrt(2.0), 1e-9);
  EXPECT_EQ(shape.ends, 4);  // the four ends at the corners
  EXPECT_EQ(shape.branches, 1);
  EXPECT_EQ(lines->CountPoints(), 9 + 9 + 8 - 1);

  // Levels off the saddle: hyperbola branches that end only at the border.
  std::unique_ptr<ZnTIN> off = TinUtilities(&surface).SimpleContour(0, 1, 1);
  ASSERT_NE(off, nullptr);
  ContourShape branches = Measure(*off);
  EXPECT_EQ(branches.ends, 4);
  EXPECT_EQ(branches.branches, 0);
}

TEST(SimpleContour, SidesAtTheLevel) {
  // A side at the level is a contour where the surface crosses it, and not
  // where the surface only touches it from above.
  struct Case {
    const char* name;
    std::function<double(double, double)> f;
    double length;
  };
  const Case cases[] = {
      {"slope", [](double x, double) { return x - 2; }, 4},
      {"trough", [](double x, double) { return std::abs(x - 2); }, 0},
      {"ridge", [](double x, double) { return -std::abs(x - 2); }, 4},
      {"flat", [](double, double) { return 0.0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZnTIN surface;
    BuildGridSurface(surface, 5, 5, 0, 0, 1, c.f);
    std::unique_ptr<ZnTIN> lines = TinUtilities(&surface).SimpleContour(0, 0, 1);
    ASSERT_NE(lines, nullptr);
    EXPECT_DOUBLE_EQ(Measure(*lines).length, c.length);
  }
}

TEST(SimpleContour, OnlySelectedTriangles) {
  ZnTIN surface;
  BuildGridSurface(surface, 5, 5, 0, 0, 1, [](double x, double y) { return y + 0.01 * x; });
  // The triangles left of x = 2.
  std::vector<int32_t> left;
  for (int t = surface.Shapes().Next(0); t; t = surface.Shapes().Next(t)) {
    int32_t v[3];
    ASSERT_TRUE(surface.GetTriangleVertices(t, &v[0], &v[1], &v[2]));
    double x = (surface.GetPoint(v[0])->x + surface.GetPoint(v[1])->x + surface.GetPoint(v[2])->x) / 3;
    if (x < 2) left.push_back(t);
  }
  left.push_back(9999);  // no such triangle: skipped
  TinUtilities some(&surface, left);
  EXPECT_EQ(some.CountTriangles(), int(left.size()));
  std::unique_ptr<ZnTIN> lines = some.SimpleContour(0, 2.5, 1);
  ASSERT_NE(lines, nullptr);
  for (int p = lines->Points().Next(0); p; p = lines->Points().Next(p)) EXPECT_LE(lines->GetPoint(p)->x, 2 + 1e-9);
  EXPECT_NEAR(Measure(*lines).length, 2, 1e-3);
}

std::vector<std::string>& SinkTexts() {
  static std::vector<std::string> texts;
  return texts;
}

TEST(SimpleContour, LabelsGoToTheSinkAndUnlessQuietToTheConsole) {
  ZnTIN surface;
  BuildGridSurface(surface, 3, 3, 0, 0, 1, [](double x, double) { return 100 * x; });
  surface.SetProgressSink([](const char* text) { SinkTexts().push_back(text); });
  struct Case {
    double interval;
    int quiet;
    const char* first;
  };
  const Case cases[] = {{25, 0, "Contouring elevation 0"},
                        {25, 1, "Contouring elevation 0"},
                        {0.5, 1, "Contouring elevation 0.0"},
                        {0.05, 1, "Contouring elevation 0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    SinkTexts().clear();
    ConsoleCapture console;
    ASSERT_NE(TinUtilities(&surface).SimpleContour(c.interval, kNoValue, c.quiet), nullptr);
    ASSERT_FALSE(SinkTexts().empty());
    EXPECT_EQ(SinkTexts().front(), c.first);
    if (c.quiet) {
      EXPECT_EQ(console.Text(), "");
    } else {
      EXPECT_NE(console.Text().find(std::string("\r") + c.first), std::string::npos);
      EXPECT_EQ(console.Text().back(), '\n');
    }
  }
}

// ---- against an independent contouring tool ----

std::string FindProgram(const char* name) {
  for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    std::string path = std::string(folder) + "/" + name;
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

struct PlanBox {
  double x0, y0, x1, y1;
};

// Length of segment p-q inside the box (Liang-Barsky clipping).
double ClippedLength(double px, double py, double qx, double qy, const PlanBox& box) {
  double t0 = 0, t1 = 1, dx = qx - px, dy = qy - py;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {px - box.x0, box.x1 - px, py - box.y0, box.y1 - py};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return 0;
      continue;
    }
    double r = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
  }
  return t1 > t0 ? (t1 - t0) * std::hypot(dx, dy) : 0;
}

// Length per level, inside `box`, of the lines of a GeoJSON file written by
// the tool.
std::map<double, double> GeoJsonLengths(const std::string& text, const PlanBox& box) {
  std::map<double, double> lengths;
  std::size_t at = 0;
  while ((at = text.find("\"elev\"", at)) != std::string::npos) {
    at = text.find(':', at) + 1;
    double level = std::strtod(text.c_str() + at, nullptr);
    std::size_t start = text.find("\"coordinates\"", at);
    if (start == std::string::npos) break;
    start = text.find('[', start);
    // The matching bracket closes the list of points.
    std::size_t end = start;
    for (int depth = 0; end < text.size(); ++end) {
      if (text[end] == '[') ++depth;
      if (text[end] == ']' && --depth == 0) break;
    }
    std::vector<std::pair<double, double>> points;
    for (std::size_t p = text.find('[', start + 1); p != std::string::npos && p < end; p = text.find('[', p + 1)) {
      char* next = nullptr;
      double x = std::strtod(text.c_str() + p + 1, &next);
      double y = std::strtod(next + 1, nullptr);
      points.push_back({x, y});
    }
    for (std::size_t i = 1; i < points.size(); ++i)
      lengths[level] += ClippedLength(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second, box);
    at = end;
  }
  return lengths;
}

TEST(SimpleContour, LengthsAgreeWithGdalContour) {
  std::string tool = FindProgram("gdal_contour");
  if (tool.empty()) GTEST_SKIP() << "gdal_contour is not installed (Debian package gdal-bin)";
  // A smooth hill and hollow on a 101 x 81 grid; the grid's values sit at
  // the cell centres of the ASCII grid.
  // Off the levels at the border column x = 0, where the sine vanishes.
  auto f = [](double x, double y) { return 50.123 + 20 * std::sin(x / 17) * std::cos(y / 13) + 0.1 * x; };
  const int nx = 101, ny = 81;
  const double cell = 1, xll = 1000, yll = 2000;
  std::ostringstream grid;
  grid << "ncols " << nx << "\nnrows " << ny << "\nxllcorner " << xll << "\nyllcorner " << yll << "\ncellsize "
       << cell << "\n";
  grid.precision(17);
  ZnTIN surface;
  std::vector<int32_t> row;
  for (int j = ny - 1; j >= 0; --j) {
    for (int i = 0; i < nx; ++i) grid << f(i, j) << (i + 1 < nx ? " " : "\n");
  }
  BuildGridSurface(surface, nx, ny, xll + cell / 2, yll + cell / 2, cell,
                   [&](double x, double y) { return f(x - xll - cell / 2, y - yll - cell / 2); });
  TempFolder folder("zn-contour");
  std::string in = folder.Write("hill.asc", grid.str());
  std::string out = folder / "hill.geojson";
  int status = -1;
  RunToEnd(tool, {"-q", "-a", "elev", "-i", "5", "-f", "GeoJSON", in, out}, &status);
  ASSERT_EQ(status, 0);
  // The tool carries its lines on to the raster's outer border, half a
  // cell beyond the outermost values; only the part over the surface counts.
  const PlanBox box{xll + cell / 2, yll + cell / 2, xll + (nx - 0.5) * cell, yll + (ny - 0.5) * cell};
  std::map<double, double> gdal = GeoJsonLengths(ReadWholeFile(out), box);
  ASSERT_GE(gdal.size(), 5u);

  std::unique_ptr<ZnTIN> lines = TinUtilities(&surface).SimpleContour(5, kNoValue, 1);
  ASSERT_NE(lines, nullptr);
  double largest = 0;
  for (auto [level, length] : gdal) {
    SCOPED_TRACE(level);
    if (length < 1) continue;  // a sliver at the border
    EXPECT_NEAR(LengthAt(*lines, level), length, length * 0.01);
    largest = std::max(largest, std::abs(LengthAt(*lines, level) - length) / length);
  }
  RecordProperty("largest_relative_difference", std::to_string(largest));
}

}  // namespace
