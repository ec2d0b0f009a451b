// contour, simplify and render on small fixtures.
#include <algorithm>
#include <cmath>
#include <set>

#include "zntin_fixture.h"

namespace {

// A round hill on a 21 x 21 grid, 5 apart.
std::string HillPoints() {
  // Heights fall from 47.3 at (50, 50) as exp(-r²/800); at a corner r² = 5000, giving 47.3 ×
  // e^-6.25, about 0.09.
  std::string text;
  char line[96];
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      double x = i * 5.0, y = j * 5.0;
      // %.17g prints each double so that it reads back as the same value.
      std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", x, y,
                    47.3 * std::exp(-((x - 50) * (x - 50) + (y - 50) * (y - 50)) / 800.0));
      text += line;
    }
  return text;
}

// The "elevation" values of a GeoJSON text, in order of appearance.
std::vector<double> Elevations(const std::string& json) {
  std::vector<double> values;
  const std::string key = "\"elevation\": ";
  // Each search resumes one past the last match, and stod reads the number up to the following
  // comma or brace.
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1))
    values.push_back(std::stod(json.substr(at + key.size())));
  return values;
}

TEST_F(ZntinTest, ContourLevelsAreBasePlusMultiplesOfTheInterval) {
  Write("hill.xyz", HillPoints());
  ProgramRun run = Run({"contour", "hill.xyz", "hill.geojson", "--interval", "0.75", "--base=0.05"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Standard output carries the summary alone, for scripts to read.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_EQ(run.out.rfind("hill.geojson: ", 0), 0u) << run.out;
  std::vector<double> found = Elevations(Read("hill.geojson"));
  std::set<double> levels(found.begin(), found.end());
  std::set<double> expected;
  // Levels are 0.05 + k × 0.75 below the peak: k = 1 gives 0.8, and k = 62 gives 46.55.
  for (int k = 1; 0.05 + k * 0.75 < 47.3; ++k) expected.insert(0.05 + k * 0.75);
  // The lowest levels lie below the hill's corners (about 0.0):
  // every level the surface reaches, exactly as base + k x D.
  for (double level : levels) EXPECT_EQ(expected.count(level), 1u) << level;
  // At least 60 distinct levels must appear, so only a few near the peak may be missed.
  EXPECT_GE(levels.size(), 60u);
  ProgramRun one = Run({"contour", "--level", "20", "hill.xyz", "one.geojson"});
  ASSERT_EQ(one.status, 0) << one.err;
  std::vector<double> single = Elevations(Read("one.geojson"));
  ASSERT_EQ(single.size(), 1u);  // one closed ring round the hill
  EXPECT_EQ(single[0], 20);
}

TEST_F(ZntinTest, ContourWantsOneWayOfChoosingLevels) {
  Write("hill.xyz", HillPoints());
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"contour", "hill.xyz", "c.geojson"}, "either --interval D or --level Z"},
      {{"contour", "hill.xyz", "c.geojson", "--interval", "5", "--level", "3"}, "either --interval D or --level Z"},
      {{"contour", "hill.xyz", "c.geojson", "--level", "3", "--base", "1"}, "--base goes with --interval"},
      {{"contour", "hill.xyz", "c.geojson", "--interval", "0"}, "--interval must be above 0"},
      {{"contour", "hill.xyz", "c.obj", "--interval", "5"}, "contour lines are written as .geojson"},
  };
  for (const auto& [arguments, message] : cases) {
    ProgramRun run = Run(arguments);
    // Every misuse ends with status 2 and names the problem on standard error.
    EXPECT_EQ(run.status, 2) << message;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  }
  // Failed runs must leave no output file behind, so the folder holds only the input.
  EXPECT_EQ(Entries(), std::vector<std::string>{"hill.xyz"});
}

// The elevation of the mesh at (x, y), NAN outside it.
double HeightAt(const Mesh& mesh, double x, double y) {
  // Solves for the barycentric u and v of (x, y) in each face by Cramer's rule; d is zero for a
  // face with no plan area, which is skipped.
  for (const auto& f : mesh.faces) {
    const auto &a = mesh.vertices[std::size_t(f[0])], &b = mesh.vertices[std::size_t(f[1])],
               &c = mesh.vertices[std::size_t(f[2])];
    double d = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    if (d == 0) continue;
    double u = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / d;
    double v = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / d;
    // The slack keeps points on shared edges and vertices inside despite rounding.
    const double slack = 1e-9;
    // The first face containing the point wins, and z is interpolated linearly across it.
    if (u >= -slack && v >= -slack && u + v <= 1 + slack) return a[2] + u * (b[2] - a[2]) + v * (c[2] - a[2]);
  }
  return NAN;
}

double PlanArea(const Mesh& mesh) {
  // Adds half of PlanTurn for each face; the two meshes must give equal sums.
  double area = 0;
  for (const auto& f : mesh.faces)
    area += PlanTurn(mesh.vertices[std::size_t(f[0])], mesh.vertices[std::size_t(f[1])], mesh.vertices[std::size_t(f[2])]) / 2;
  return area;
}

TEST_F(ZntinTest, SimplifyStaysWithinTheErrorBothWaysAndKeepsTheOutline) {
  Write("hill.xyz", HillPoints());
  ASSERT_EQ(Run({"triangulate", "hill.xyz", "full.obj"}).status, 0);
  const double bound = 0.5;
  ProgramRun run = Run({"simplify", "hill.xyz", "small.obj", "--max-error", "0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, 11), "small.obj: ") << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  Mesh full = ReadObj(Read("full.obj")), small = ReadObj(Read("small.obj"));
  // Simplify must drop more than half of the faces.
  EXPECT_LT(small.faces.size(), full.faces.size() / 2);
  // Equal plan area means the simplified mesh covers the same outline.
  EXPECT_DOUBLE_EQ(PlanArea(small), PlanArea(full));
  // The error is checked both ways: every full vertex must lie within the bound of the small
  // surface, and every small vertex within the bound of the full one.
  for (const auto& v : full.vertices) {
    double z = HeightAt(small, v[0], v[1]);
    ASSERT_FALSE(std::isnan(z)) << "(" << v[0] << ", " << v[1] << ") fell outside";
    EXPECT_LE(std::fabs(z - v[2]), bound + 1e-9) << v[0] << " " << v[1];
  }
  for (const auto& v : small.vertices) {
    double z = HeightAt(full, v[0], v[1]);
    ASSERT_FALSE(std::isnan(z));
    EXPECT_LE(std::fabs(z - v[2]), bound + 1e-9) << v[0] << " " << v[1];
  }
  // Without --max-error, simplify is a usage error whose message names the option.
  ProgramRun missing = Run({"simplify", "hill.xyz", "x.obj"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("--max-error"), std::string::npos);
}

}  // namespace
