// triangulate, info and convert on small fixtures.
#include <cmath>
#include <map>
#include <set>

#include "zntin_fixture.h"

namespace {

// Each face adds its three sides as (smaller, larger) index pairs. An edge shared by two faces is
// stored once, since the set drops the duplicate.
std::set<std::pair<int, int>> EdgesOf(const Mesh& mesh) {
  std::set<std::pair<int, int>> edges;
  for (const auto& f : mesh.faces)
    for (int k = 0; k < 3; ++k) edges.insert(std::minmax(f[std::size_t(k)], f[std::size_t((k + 1) % 3)]));
  return edges;
}

// The coordinates are compared with == on purpose: callers check that values read back as the very
// same doubles. It returns -1 when no vertex matches, and such a pair then matches no edge.
int VertexAt(const Mesh& mesh, double x, double y) {
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
    if (mesh.vertices[i][0] == x && mesh.vertices[i][1] == y) return int(i);
  return -1;
}

TEST_F(ZntinTest, TriangulateWritesCounterClockwiseFacesWithExactCoordinates) {
  // Coordinates whose shortest forms are long; a mix of separators.
  const double xs[] = {0.1, 1234567.8901234567, 3e-7, 1234567.0000000002, 617283.95};
  const double ys[] = {0.30000000000000004, 2.5, 987654.32109876543, 987654.3210987654, 493827.2};
  std::string text;
  char line[128];
  for (int i = 0; i < 5; ++i) {
    // The fields are joined by a comma, then a tab, then a space, followed by a name and CRLF.
    // %.17g prints enough digits to round-trip each double; z runs 0, 33.33…, 66.66…, 100,
    // 133.33….
    std::snprintf(line, sizeof line, "%.17g,%.17g\t%.17g PT%d\r\n", xs[i], ys[i], 100.0 / 3 * i, i);
    text += line;
  }
  Write("exact.csv", text);
  ProgramRun run = Run({"triangulate", "exact.csv", "exact.obj"});
  ASSERT_EQ(run.status, 0) << run.err;
  Mesh mesh = ReadObj(Read("exact.obj"));
  ASSERT_EQ(mesh.vertices.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    // Because VertexAt compares exactly, a point is found only if both of its coordinates survived
    // the write and read unchanged.
    int v = VertexAt(mesh, xs[i], ys[i]);
    ASSERT_GE(v, 0) << "point " << i << " did not read back as the same doubles";
    // z is compared exactly too, against the same expression that produced it.
    EXPECT_EQ(mesh.vertices[std::size_t(v)][2], 100.0 / 3 * i);
  }
  ASSERT_FALSE(mesh.faces.empty());
  // Every face must turn counter-clockwise seen from above, so PlanTurn is above 0.
  for (const auto& f : mesh.faces)
    EXPECT_GT(PlanTurn(mesh.vertices[std::size_t(f[0])], mesh.vertices[std::size_t(f[1])], mesh.vertices[std::size_t(f[2])]), 0);
}

TEST_F(ZntinTest, StlOfASurfaceFacesUp) {
  Write("points.xyz", kSquarePoints);
  ASSERT_EQ(Run({"triangulate", "points.xyz", "surface.stl"}).status, 0);
  StlMesh stl = ReadBinaryStl(Read("surface.stl"));
  ASSERT_EQ(stl.triangles.size(), 4u);
  for (std::size_t i = 0; i < stl.triangles.size(); ++i) {
    const auto& t = stl.triangles[i];
    // This is the PlanTurn formula, applied to the float corners of the STL triangle.
    double turn = (t[1][0] - t[0][0]) * (t[2][1] - t[0][1]) - (t[2][0] - t[0][0]) * (t[1][1] - t[0][1]);
    EXPECT_GT(turn, 0);
    // The normal must point up (positive z) and be of unit length to within 1e-6.
    EXPECT_GT(stl.normals[i][2], 0);
    EXPECT_NEAR(std::hypot(stl.normals[i][0], stl.normals[i][1], stl.normals[i][2]), 1, 1e-6);
  }
}

// Points of a long thin diamond: the triangulation joins the near pair;
// a breakline between the far pair must win.
TEST_F(ZntinTest, BreaklinesAreForcedIn) {
  // The far pair, (0,0) and (20,0), is 20 apart; the near pair, (10,-1) and (10,1), is 2 apart.
  // The two diagonals cross at (10,0).
  Write("diamond.xyz", "0 0 0\n10 -1 0\n20 0 0\n10 1 0\n");
  // The same segment from (0,0,0) to (20,0,0) comes from three sources: a fault file with its
  // header and a trailing word, a DXF LINE, and a bare fault file.
  Write("across.flt", "#Tervox DTM 12.00 User defined fault file.\nS0 0 0 tin\n 20 0 0\n");
  Write("across.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n20\n21\n0\n31\n0\n0\nENDSEC\n0\nEOF\n");
  Write("plain.flt", "S0 0 0\n 20 0 0\n");
  ASSERT_EQ(Run({"triangulate", "diamond.xyz", "free.obj"}).status, 0);
  Mesh free = ReadObj(Read("free.obj"));
  // Without breaklines, the near pair must be joined directly.
  EXPECT_TRUE(EdgesOf(free).count(std::minmax(VertexAt(free, 10, -1), VertexAt(free, 10, 1))));
  for (const char* lines : {"across.flt", "across.dxf", "plain.flt"}) {
    // --breaklines is also accepted before the command name.
    ProgramRun run = Run({"--breaklines", lines, "triangulate", "diamond.xyz", "forced.obj"});
    ASSERT_EQ(run.status, 0) << lines << ": " << run.err;
    Mesh forced = ReadObj(Read("forced.obj"));
    EXPECT_TRUE(EdgesOf(forced).count(std::minmax(VertexAt(forced, 0, 0), VertexAt(forced, 20, 0)))) << lines;
    // The two diagonals cross, so forcing the far pair's edge must remove the near pair's edge.
    EXPECT_FALSE(EdgesOf(forced).count(std::minmax(VertexAt(forced, 10, -1), VertexAt(forced, 10, 1)))) << lines;
  }
  Write("bad.flt", "S0 0 0\n 20 zero 0\n");
  ProgramRun bad = Run({"triangulate", "diamond.xyz", "x.obj", "--breaklines=bad.flt"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "zntin: bad.flt:2: 'zero' is not a number (y)\n");
  // A point file is not a segment list, so it is refused as breaklines.
  ProgramRun points = Run({"triangulate", "diamond.xyz", "x.obj", "--breaklines", "diamond.xyz"});
  EXPECT_EQ(points.status, 2);
  EXPECT_NE(points.err.find("breaklines must be a segment list"), std::string::npos) << points.err;
}

// Breaklines that cross each other within a hair of their ends cannot all
// be forced in: the surface is still written, the warnings shown, and the
// status says so.
TEST_F(ZntinTest, BreaklinesThatFailAreWrittenWithAWarningAndStatusOne) {
  Write("square.xyz", "0 0 0\n10 0 0\n10 10 0\n0 10 0\n5 5 1\n");
  // The four segments are (1,1)–(9,9.0000001), the crossing diagonal (1,9)–(9,1), the parallel
  // (2,8)–(8,2), and (1,1.0000001)–(9,9), which differs from the first by 1e-7 at each end.
  Write("tangle.flt", "S1 1 0\n 9 9.0000001 0\nS1 9 0\n 9 1 0\nS2 8 0\n 8 2 0\nS1 1.0000001 0\n 9 9 0\n");
  ProgramRun run = Run({"triangulate", "square.xyz", "tangle.obj", "--breaklines", "tangle.flt"});
  // Status 1 here means the surface was written with warnings, as opposed to 2 for refused input.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("zntin: Warning: Failed to insert"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("could not be inserted; tangle.obj was written without them"), std::string::npos) << run.err;
  EXPECT_FALSE(ReadObj(Read("tangle.obj")).faces.empty());
}

TEST_F(ZntinTest, ToleranceMergesPointsAndKeepFrameKeepsTheFrame) {
  // The extra point lies 0.001 from the corner (0,0).
  Write("close.xyz", std::string(kSquarePoints) + "0.001 0 1\n");
  // By default both close points stay, giving 6 vertices. A tolerance of 0.01 merges them into 5,
  // with the option before or after the files. --keep-frame adds 4 more, giving 9.
  const std::pair<std::vector<std::string>, std::size_t> cases[] = {
      {{"triangulate", "close.xyz", "out.obj"}, 6},
      {{"triangulate", "close.xyz", "out.obj", "--tolerance", "0.01"}, 5},
      {{"triangulate", "--tolerance=0.01", "close.xyz", "out.obj"}, 5},
      {{"triangulate", "close.xyz", "out.obj", "--tolerance", "0.01", "--keep-frame"}, 9},
  };
  for (const auto& [arguments, vertices] : cases) {
    ProgramRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    // arguments.back() names the case in a failure message.
    EXPECT_EQ(ReadObj(Read("out.obj")).vertices.size(), vertices) << arguments.back();
  }
}

TEST_F(ZntinTest, InfoReportsCountsExtentAndAreas) {
  Write("points.xyz", kSquarePoints);
  ProgramRun text = Run({"info", "points.xyz"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("points          5\n"), std::string::npos) << text.out;
  // The square and its centre give 4 sides plus 4 spokes, so 8 edges and 4 triangles.
  EXPECT_NE(text.out.find("edges           8\n"), std::string::npos);
  EXPECT_NE(text.out.find("triangles       4\n"), std::string::npos);
  EXPECT_NE(text.out.find("extent min      0 0 1\n"), std::string::npos);
  EXPECT_NE(text.out.find("extent max      10 10 5.5\n"), std::string::npos);
  EXPECT_NE(text.out.find("plan area       100\n"), std::string::npos);
  // Each quarter triangle has the centre's 5.5 and two corners: the
  // plan-area-weighted mean of the vertex means.
  double mean = ((1 + 2 + 5.5) + (2 + 3 + 5.5) + (3 + 4 + 5.5) + (4 + 1 + 5.5)) / 12;
  ProgramRun json = Run({"info", "--json", "points.xyz"});
  ASSERT_EQ(json.status, 0);
  EXPECT_NE(json.out.find("\"points\": 5, \"edges\": 8, \"triangles\": 4, "), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"extent\": {\"min\": [0, 0, 1], \"max\": [10, 10, 5.5]}"), std::string::npos);
  EXPECT_NE(json.out.find("\"plan_area\": 100, "), std::string::npos);
  std::size_t at = json.out.find("\"mean_elevation\": ");
  ASSERT_NE(at, std::string::npos);
  // 18 is the length of the key text "\"mean_elevation\": " (1 + 14 + 1 + 1 + 1), so the number
  // starts right after it.
  EXPECT_DOUBLE_EQ(std::stod(json.out.substr(at + 18)), mean);
  at = json.out.find("\"surface_area\": ");
  ASSERT_NE(at, std::string::npos);
  // The raised centre tilts every face, so the 3-D area must exceed the plan area of 100. The
  // offset 16 skips "\"surface_area\": ".
  EXPECT_GT(std::stod(json.out.substr(at + 16)), 100);
  EXPECT_NE(json.out.find("\"valid\": true, \"defects\": []}"), std::string::npos) << json.out;
  ProgramRun check = Run({"check", "points.xyz"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "points.xyz: all checks pass\n");
}

// A unit cube as ASCII STL, faces outward.
const char kCubeStl[] =
    "solid cube\n"
    "facet normal 0 0 -1\n outer loop\n vertex 0 0 0\n vertex 0 1 0\n vertex 1 1 0\n endloop\nendfacet\n"
    "facet normal 0 0 -1\n outer loop\n vertex 0 0 0\n vertex 1 1 0\n vertex 1 0 0\n endloop\nendfacet\n"
    "facet normal 0 0 1\n outer loop\n vertex 0 0 1\n vertex 1 0 1\n vertex 1 1 1\n endloop\nendfacet\n"
    "facet normal 0 0 1\n outer loop\n vertex 0 0 1\n vertex 1 1 1\n vertex 0 1 1\n endloop\nendfacet\n"
    "facet normal 0 -1 0\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 1 0 1\n endloop\nendfacet\n"
    "facet normal 0 -1 0\n outer loop\n vertex 0 0 0\n vertex 1 0 1\n vertex 0 0 1\n endloop\nendfacet\n"
    "facet normal 0 1 0\n outer loop\n vertex 0 1 0\n vertex 0 1 1\n vertex 1 1 1\n endloop\nendfacet\n"
    "facet normal 0 1 0\n outer loop\n vertex 0 1 0\n vertex 1 1 1\n vertex 1 1 0\n endloop\nendfacet\n"
    "facet normal -1 0 0\n outer loop\n vertex 0 0 0\n vertex 0 0 1\n vertex 0 1 1\n endloop\nendfacet\n"
    "facet normal -1 0 0\n outer loop\n vertex 0 0 0\n vertex 0 1 1\n vertex 0 1 0\n endloop\nendfacet\n"
    "facet normal 1 0 0\n outer loop\n vertex 1 0 0\n vertex 1 1 0\n vertex 1 1 1\n endloop\nendfacet\n"
    "facet normal 1 0 0\n outer loop\n vertex 1 0 0\n vertex 1 1 1\n vertex 1 0 1\n endloop\nendfacet\n"
    "endsolid cube\n";

// Six times the signed volume: positive when the faces point outward.
double SignedVolume(const Mesh& mesh) {
  // This sums the triple product a·(b×c) over the faces. For the closed unit cube with outward
  // faces it comes to 6.
  double volume = 0;
  for (const auto& f : mesh.faces) {
    const auto &a = mesh.vertices[std::size_t(f[0])], &b = mesh.vertices[std::size_t(f[1])],
               &c = mesh.vertices[std::size_t(f[2])];
    volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return volume;
}

TEST_F(ZntinTest, SolidsConvertBetweenStlModelAndObj) {
  Write("cube.stl", kCubeStl);
  // The cube goes STL to model, back to STL, to model again, then to OBJ. Each step reads the
  // previous step's output, so any step's loss shows up in the final check.
  const std::pair<std::vector<std::string>, std::string> steps[] = {
      {{"convert", "cube.stl", "cube.mdl"}, "cube.mdl"},
      {{"convert", "cube.mdl", "again.stl"}, "again.stl"},
      {{"convert", "again.stl", "again.mdl"}, "again.mdl"},
      {{"convert", "again.mdl", "cube.obj"}, "cube.obj"},
  };
  for (const auto& [arguments, output] : steps) {
    ProgramRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << arguments[1] << ": " << run.err;
  }
  EXPECT_EQ(ReadBinaryStl(Read("again.stl")).triangles.size(), 12u);
  Mesh cube = ReadObj(Read("cube.obj"));
  // The STL lists 36 corners, 3 per facet. The OBJ must merge them into the cube's 8 shared
  // vertices.
  EXPECT_EQ(cube.vertices.size(), 8u);
  EXPECT_EQ(cube.faces.size(), 12u);
  // A positive 6 means the volume is 1 and the faces still point outward after all the round
  // trips.
  EXPECT_DOUBLE_EQ(SignedVolume(cube), 6.0);  // a unit cube, outward
  // .geojson is not a format for solids, so the run is refused with status 2.
  ProgramRun wrong = Run({"convert", "cube.stl", "cube.geojson"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("a solid is written as .stl, .mdl or .obj"), std::string::npos);
  ProgramRun info = Run({"info", "cube.stl"});
  // info refuses a solid model with status 2.
  EXPECT_EQ(info.status, 2);
  EXPECT_NE(info.err.find("is a solid model"), std::string::npos);
}

TEST_F(ZntinTest, ConvertMakesMeshesOfSurfaces) {
  Write("points.xyz", kSquarePoints);
  ASSERT_EQ(Run({"convert", "points.xyz", "square.obj"}).status, 0);
  EXPECT_EQ(ReadObj(Read("square.obj")).faces.size(), 4u);
  // Only methods 1 to 3 exist; 4 is refused with status 2 and a one-line message.
  ProgramRun method = Run({"convert", "points.xyz", "square.obj", "--method", "4"});
  EXPECT_EQ(method.status, 2);
  EXPECT_EQ(method.err, "zntin: --method wants 1, 2 or 3, not '4'\n");
}

}  // namespace
