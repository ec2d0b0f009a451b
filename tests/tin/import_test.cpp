/*
 * Tests for importing surfaces from DXF 3DFACE entities, triangle mesh text files and elevation
 * grids, both in memory and from grid files. Each test builds a ZnTIN, imports into it, and checks
 * the counts of points, edges and triangles, chosen points and edges found by coordinates, and the
 * errors reported through LastImportError and loadError. DXF and mesh tests read fixed files under
 * kData or write altered copies to a TempFolder. Grid tests run under the GridImport fixture,
 * which points ZN_TEMP_DIR at its temporary folder and restores the default grid policy after each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "grid_files.h"
#include "tin/elevation_grid.h"
#include "tin_fixture.h"

namespace {

// The path ends in a slash, so file names under the data folder are appended directly.
const std::string kData = std::string(ZN_SOURCE_DIR) + "/tests/tin/data/";

// True only when both ends are found by their coordinates and an edge joins them; a zero id from
// FindPoint counts as no point.
bool HasEdge(ZnTIN& tin, ZnPoint3 a, ZnPoint3 b) {
  int32_t p = tin.FindPoint(a.x, a.y, a.z), q = tin.FindPoint(b.x, b.y, b.z);
  return p && q && tin.FindEdge(p, q);
}

// Beyond whatever FindPoint matches on, the stored z must equal a.z exactly.
bool HasPoint(ZnTIN& tin, ZnPoint3 a) {
  int32_t id = tin.FindPoint(a.x, a.y, a.z);
  return id && tin.GetPoint(id)->z == a.z;
}

// ---- DXF ----

TEST(DxfImport, FacesWrittenByADxfWriter) {
  ConsoleCapture console;
  ZnTIN tin;
  // With mode 0 the faces give points and edges only, and no triangles are counted below; the next
  // test passes 1 and gets triangles.
  ASSERT_EQ(tin.ImportDxfFaces((kData + "dxf/faces.dxf").c_str(), 0), 1);
  EXPECT_EQ(tin.LastImportError(), "");
  EXPECT_EQ(tin.GetTolerance(), 1e-4);
  // Triangle (3) + two quads (4 each) + a face whose fourth vertex repeats
  // its third (3).
  EXPECT_EQ(tin.CountPoints(), 14);
  // Each quad gives four sides plus one diagonal (5 edges) and each triangle gives 3: 3 + 5 + 5 +
  // 3 = 16.
  EXPECT_EQ(tin.CountEdges(), 16);
  EXPECT_EQ(tin.CountTriangles(), 0);
  EXPECT_NE(console.Text().find("Loaded 14 points and 16 edges\n"), std::string::npos);
  // The fourth vertex repeating the first: the triangle's three sides only.
  EXPECT_TRUE(HasEdge(tin, {0, 0, 1}, {0, 10, 3}));
  // Quads: the diagonal across the larger elevation difference.
  EXPECT_TRUE(HasEdge(tin, {20, 0, 0}, {30, 10, 9}));
  // The two diagonals differ in elevation by |9 - 0| = 9 against |2 - 1| = 1, so 20,0 to 30,10 is
  // kept; in the next quad, 8 against 0.
  EXPECT_FALSE(HasEdge(tin, {30, 0, 1}, {20, 10, 2}));
  EXPECT_TRUE(HasEdge(tin, {50, 0, 0}, {40, 10, 8}));
  EXPECT_FALSE(HasEdge(tin, {40, 0, 5}, {50, 10, 5}));
  // Layers are listed but shape nothing.
  std::vector<std::pair<std::string, int>> layers;
  for (const auto& layer : tin.ImportedLayers()) layers.push_back({layer.name, layer.colour});
  // All four layers are listed, though only two are checked by name and colour.
  EXPECT_EQ(layers.size(), 4u);
  EXPECT_NE(std::find(layers.begin(), layers.end(), std::make_pair(std::string("GROUND"), 3)), layers.end());
  EXPECT_NE(std::find(layers.begin(), layers.end(), std::make_pair(std::string("ROAD"), 1)), layers.end());
}

TEST(DxfImport, TriangulatedAndAddedToAnExistingSurface) {
  ConsoleCapture console;
  ZnTIN tin;
  ASSERT_EQ(tin.ImportDxfFaces((kData + "dxf/terrain.dxf").c_str(), 1), 1);
  // 4 x 3 quads on a 5 x 4 lattice, corners shared.
  EXPECT_EQ(tin.CountPoints(), 20);
  // On 5 x 4 nodes there are 4 x 4 = 16 horizontal sides, 3 x 5 = 15 vertical sides and one
  // diagonal in each of the 12 cells; each cell gives two triangles, so 24.
  EXPECT_EQ(tin.CountEdges(), 16 + 15 + 12);
  EXPECT_EQ(tin.CountTriangles(), 24);
  EXPECT_NE(console.Text().find("Created 24 triangles\n"), std::string::npos);
  // Text() is called on the class, so this clears the captured output before the repeat import,
  // and the finds below see only that import's messages.
  ConsoleCapture::Text().clear();
  // Every point and edge of the second import already exists, so nothing is added and the counts
  // stay at 20.
  ASSERT_EQ(tin.ImportDxfFaces((kData + "dxf/terrain.dxf").c_str(), 1), 1);
  EXPECT_EQ(tin.CountPoints(), 20);
  EXPECT_NE(console.Text().find("Added 0 points and 0 edges\n"), std::string::npos);
  EXPECT_NE(console.Text().find("Added 0 triangles\n"), std::string::npos);
}

TEST(DxfImport, CrlfLinesPaddedCodesAndAMissingFourthVertex) {
  ZnTIN tin;
  // The face without a fourth vertex gives a single triangle of three points and three edges.
  ASSERT_EQ(tin.ImportDxfFaces((kData + "dxf/crlf_padded.dxf").c_str(), 1), 1);
  EXPECT_EQ(tin.LastImportError(), "");
  EXPECT_EQ(tin.CountPoints(), 3);
  EXPECT_EQ(tin.CountEdges(), 3);
  EXPECT_EQ(tin.CountTriangles(), 1);
  EXPECT_TRUE(HasPoint(tin, {1, 2, 3}));
  EXPECT_TRUE(HasPoint(tin, {4, 2, 3.5}));
  EXPECT_TRUE(HasPoint(tin, {1, 6, 4}));
  ASSERT_EQ(tin.ImportedLayers().size(), 1u);
  EXPECT_EQ(tin.ImportedLayers()[0].name, "Contours");
  EXPECT_EQ(tin.ImportedLayers()[0].colour, 5);
}

TEST(DxfImport, OddEntities) {
  ZnTIN tin;
  ASSERT_EQ(tin.ImportDxfFaces((kData + "dxf/odd_entities.dxf").c_str(), 0), 1);
  // "3dface" is not "3DFACE"; the face without group 22 is skipped and
  // reported; the last face takes its fourth vertex's z from the first.
  EXPECT_EQ(tin.CountPoints(), 4);
  EXPECT_TRUE(HasPoint(tin, {0, 10, 7}));
  // |7 - 3| < |1 - 7|: the diagonal 2-4.
  EXPECT_TRUE(HasEdge(tin, {10, 0, 1}, {0, 10, 7}));
  // The four sides of the last face plus its one diagonal.
  EXPECT_EQ(tin.CountEdges(), 5);
  EXPECT_EQ(tin.LastImportError(),
            kData + "dxf/odd_entities.dxf: line 25: 3DFACE without all coordinates of its first three vertices");
  // A skipped face is recorded in loadError and the error text, yet the import still returns 1.
  EXPECT_EQ(tin.loadError, 1);
}

// One 3DFACE with its first three vertices fixed at (5,5,1), (6,5,1) and (6,6,1) and its fourth at
// (x4, y4, 1); nine decimals keep offsets of order 1e-5.
std::string Face(double x4, double y4) {
  char text[512];
  std::snprintf(text, sizeof text,
                "0\n3DFACE\n10\n5\n20\n5\n30\n1\n11\n6\n21\n5\n31\n1\n12\n6\n22\n6\n32\n1\n"
                "13\n%.9f\n23\n%.9f\n33\n1\n0\nEOF\n",
                x4, y4);
  return text;
}

TEST(DxfImport, FourthVertexWithinTheToleranceOfTheFirst) {
  TempFolder temp("zn-dxf");
  const struct {
    double dx, dy;
    int points;
  } cases[] = {
      {0, 0, 3},
      {5e-5, 5e-5, 3},
      {0, 9e-5, 3},
      {9e-5, 9e-5, 4},  // each within, the plan distance beyond
      {0, 2e-4, 4},
  };
  // With the 1e-4 tolerance seen in the first test, (5e-5, 5e-5) lies about 7.1e-5 from the first
  // vertex and is merged, while (9e-5, 9e-5) lies about 1.27e-4 away and makes a fourth point.
  for (const auto& c : cases) {
    ZnTIN tin;
    std::string path = temp.Write("f.dxf", Face(5 + c.dx, 5 + c.dy));
    ASSERT_EQ(tin.ImportDxfFaces(path.c_str(), 0), 1);
    EXPECT_EQ(tin.CountPoints(), c.points) << c.dx << "," << c.dy;
    // A merged fourth vertex leaves a triangle of 3 edges; otherwise the quad gets four sides and
    // a diagonal.
    EXPECT_EQ(tin.CountEdges(), c.points == 3 ? 3 : 5) << c.dx << "," << c.dy;
  }
}

TEST(DxfImport, MalformedFiles) {
  TempFolder temp("zn-dxf");
  const struct {
    const char* what;
    std::string text;
    int points;
    const char* error;  // after the path
  } cases[] = {
      {"group code not a number", "0\nSECTION\n1O\nx\n0\n3DFACE\n", 0,
       ": line 3: group code \"1O\" is not an integer"},
      {"code without value", "0\nSECTION\n0\n", 0, ": line 3: group code without a value (file ends)"},
      {"coordinate not finite",
       "0\n3DFACE\n10\nnan\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n0\nEOF\n", 0,
       ": line 1: 3DFACE with a coordinate that is not a finite number"},
      {"infinite elevation",
       "0\n3DFACE\n10\n0\n20\n0\n30\n1e999\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n0\nEOF\n", 0,
       ": line 1: 3DFACE with a coordinate that is not a finite number"},
      {"entity never ended", "0\n3DFACE\n10\n0\n20\n0\n30\n0\n", 0, ""},
      {"empty file", "", 0, ""},
  };
  for (const auto& c : cases) {
    ZnTIN tin;
    std::string path = temp.Write("bad.dxf", c.text);
    // Every malformed file still imports with a result of 1; the errors show only in
    // LastImportError, and the two cases with an empty error report nothing.
    EXPECT_EQ(tin.ImportDxfFaces(path.c_str(), 1), 1) << c.what;
    EXPECT_EQ(tin.CountPoints(), c.points) << c.what;
    EXPECT_EQ(tin.LastImportError(), *c.error ? path + c.error : std::string()) << c.what;
  }
  ConsoleCapture console;
  ZnTIN tin;
  // This path is never written, so the import returns 0 and the console shows the open error.
  std::string missing = temp / "none.dxf";
  EXPECT_EQ(tin.ImportDxfFaces(missing.c_str(), 0), 0);
  EXPECT_NE(console.Text().find("\nError: unable to open file '" + missing + "'."), std::string::npos);
}

// ---- triangle mesh text ----

std::vector<std::string> SquareMeshLines() {
  return {"1.0", "2.5", "0", "3", "1", "title line 1", "title 2", "t3", "t4", "t5", "extra 1",
          "extra 2", "opt 1", "xyz&%*$xyz&%*$blank121845", "0.0", "4", "0\t0\t1", "10\t0\t2",
          "10\t10\t3", "0\t10\t4", "1", "0 2", "2", "0 1 2 7", "0 2 3 7"};
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

TEST(MeshImport, ReadsPointsAndTriangles) {
  ZnTIN tin;
  ASSERT_EQ(tin.ImportMesh((kData + "mesh/square.mesh").c_str()), 1);
  EXPECT_EQ(tin.LastImportError(), "");
  EXPECT_EQ(tin.CountPoints(), 4);
  EXPECT_EQ(tin.CountEdges(), 5);
  EXPECT_EQ(tin.CountTriangles(), 2);
  EXPECT_TRUE(HasPoint(tin, {10, 10, 3}));
  EXPECT_TRUE(HasEdge(tin, {0, 0, 1}, {10, 10, 3}));
}

TEST(MeshImport, FilesNotInTheFormatLeaveTheSurfaceAlone) {
  TempFolder temp("zn-mesh");
  const struct {
    const char* what;
    int line;  // 1-based; 0 cuts the file after 10 lines
    const char* replacement;
  } cases[] = {
      {"blank in a number", 1, "1.0 "},
      {"negative first number", 2, "-1"},
      {"above the limit", 1, "98765432.2"},
      {"negative integer", 3, "-2"},
      {"integer not a whole word", 5, "1x"},
      {"number after the skipped lines", 15, "abc"},
      {"point count too large", 16, "987654322"},
      {"first point without a tab", 17, "0 0 1"},
      {"cut short", 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = SquareMeshLines();
    if (c.line) lines[std::size_t(c.line - 1)] = c.replacement;
    else lines.resize(10);
    std::string path = temp.Write("m.txt", Joined(lines));
    ZnTIN tin;
    // A point added before the import shows that a rejected file leaves the surface as it was:
    // still one point and no edges.
    tin.AddPoint(100, 100, 1);
    EXPECT_EQ(tin.ImportMesh(path.c_str()), 0) << c.what;
    EXPECT_EQ(tin.CountPoints(), 1) << c.what;
    EXPECT_EQ(tin.CountEdges(), 0) << c.what;
    EXPECT_EQ(tin.LastImportError(), path + ": not a triangle mesh file") << c.what;
  }
  ZnTIN tin;
  // A file that does not exist is also rejected with 0.
  EXPECT_EQ(tin.ImportMesh((temp / "none").c_str()), 0);
}

TEST(MeshImport, BadRecordsAreSkippedAndReported) {
  TempFolder temp("zn-mesh");
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> changes;  // 1-based line, new text
    int triangles;
    const char* error;
  } cases[] = {
      {"index out of range", {{25, "0 2 4 7"}}, 1, ": line 25: triangle 1 uses a point that is missing"},
      {"negative index", {{24, "-1 1 2 7"}}, 1, ": line 24: triangle 0 uses a point"},
      {"point not finite", {{19, "10\tnan\t3"}}, 0, ": line 19: point 2 is not finite"},
      {"triangle cut short", {{25, "0 2"}}, 1, ": line 25: triangle 1 missing or not integers"},
      {"point count beyond the points", {{16, "400000000"}}, 0, "missing or not a number"},
      {"negative pair count", {{21, "-1"}}, 0, "point pairs missing"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = SquareMeshLines();
    for (const auto& [line, text] : c.changes) lines[std::size_t(line - 1)] = text;
    std::string path = temp.Write("m.txt", Joined(lines));
    ZnTIN tin;
    EXPECT_EQ(tin.ImportMesh(path.c_str()), 1) << c.what;
    EXPECT_EQ(tin.CountTriangles(), c.triangles) << c.what;
    EXPECT_NE(tin.LastImportError().find(c.error), std::string::npos) << c.what << ": " << tin.LastImportError();
    EXPECT_EQ(tin.loadError, 1) << c.what;
  }
}

// ---- grids ----

using gridfiles::Grid;

class GridImport : public ::testing::Test {
 protected:
  // The fixture's temporary folder serves as the temporary directory for the grid code during the
  // test.
  void SetUp() override {
    env.Set("ZN_TEMP_DIR", temp.path());
    GridPolicy().speedTestMillis = 20;
  }
  // GridPolicy() returns an assignable reference, so the policy changed in SetUp is reset to its
  // defaults and does not carry into other tests.
  void TearDown() override { GridPolicy() = ElevationGridPolicy{}; }
  TempFolder temp{"zn-gridimport"};
  EnvironmentOverride env;
};

// One cell; the corners in the importer's cyclic order: upper-left (z1),
// lower-left (z2), lower-right (z3), upper-right (z4).
TEST_F(GridImport, OneCellQuadWarpAndCentreRules) {
  const ZnPoint3 UL{0, 10, 0}, LL{0, 0, 0}, LR{10, 0, 0}, UR{10, 10, 0};
  const struct {
    const char* what;
    double z1, z2, z3, z4;
    int always, whenWarped;
    int points, edges;
    int diagonal;      // 13, 24, or 0 with a centre point
    double centreZ;
  } cases[] = {
      {"warped, centre when warped", 0, 0, 10, 0, 0, 1, 5, 8, 0, 2.5},
      {"warped, no centre asked", 0, 0, 10, 0, 0, 0, 4, 5, 13, 0},
      {"not warped", 0, 1, 2, 1, 0, 1, 4, 5, 13, 0},
      {"not warped, centre always", 0, 1, 2, 1, 1, 0, 5, 8, 0, 1},
      {"larger difference across 2-4", 1, 5, 2, 3, 0, 0, 4, 5, 24, 0},
  };
  // Worked centres: warped corners 0, 0, 10, 0 give (0 + 0 + 10 + 0) / 4 = 2.5; the planar 0, 1,
  // 2, 1 give 1. The diagonal joins the pair with the larger difference: in the last case |5 - 3|
  // = 2 across 2-4 against |1 - 2| = 1 across 1-3.
  for (const auto& c : cases) {
    // Node order: LL, LR, UL, UR.
    ElevationGrid* grid = Grid({c.z2, c.z3, c.z1, c.z4}, 1, 1);
    ZnTIN tin;
    ASSERT_EQ(tin.ImportGrid(grid, 1, c.always, c.whenWarped, 1), 1) << c.what;
    EXPECT_EQ(tin.CountPoints(), c.points) << c.what;
    // A centre point gives four sides plus four spokes (8 edges) and four triangles; without it
    // there are four sides and one diagonal.
    EXPECT_EQ(tin.CountEdges(), c.edges) << c.what;
    EXPECT_EQ(tin.CountTriangles(), c.points == 5 ? 4 : 2) << c.what;
    ZnPoint3 ul{UL.x, UL.y, c.z1}, ll{LL.x, LL.y, c.z2}, lr{LR.x, LR.y, c.z3}, ur{UR.x, UR.y, c.z4};
    EXPECT_EQ(HasEdge(tin, ul, lr), c.diagonal == 13) << c.what;
    EXPECT_EQ(HasEdge(tin, ll, ur), c.diagonal == 24) << c.what;
    if (!c.diagonal) {
      int32_t centre = tin.FindPoint(5, 5, 0);
      ASSERT_NE(centre, 0) << c.what;
      EXPECT_DOUBLE_EQ(tin.GetPoint(centre)->z, c.centreZ) << c.what;
    }
    // The grid import sets keepStructure to 1.
    EXPECT_EQ(tin.keepStructure, 1);
    ReleaseGrid(grid);
  }
}

TEST_F(GridImport, NodesWithoutDataAndCentreMethods) {
  const double nan = std::nan("");
  {
    // The upper-right node has no data: the cell is one triangle.
    ElevationGrid* grid = Grid({1, 2, 3, nan}, 1, 1);
    ZnTIN tin;
    ASSERT_EQ(tin.ImportGrid(grid, 1, 1, 1, 1), 1);
    EXPECT_EQ(tin.CountPoints(), 3);
    EXPECT_EQ(tin.CountEdges(), 3);
    EXPECT_EQ(tin.CountTriangles(), 1);
    ReleaseGrid(grid);
  }
  {
    // Two nodes with data: nothing.
    ElevationGrid* grid = Grid({1, nan, nan, 4}, 1, 1);
    ZnTIN tin;
    ASSERT_EQ(tin.ImportGrid(grid, 0, 0, 0, 1), 1);
    EXPECT_EQ(tin.CountPoints(), 0);
    ReleaseGrid(grid);
  }
  // z = (x / 10)^2 on 5 x 5 nodes: the centre of the middle cells is 2.25
  // units by the cubic methods, the mean of the corners by the blend.
  std::vector<double> values;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column) values.push_back(column * column);
  ElevationGrid* grid = Grid(values, 4, 4);
  for (int method : {1, 2, 3}) {
    ZnTIN tin;
    ASSERT_EQ(tin.ImportGrid(grid, 0, 1, 0, method), 1);
    int32_t centre = tin.FindPoint(15, 15, 0);
    ASSERT_NE(centre, 0);
    EXPECT_DOUBLE_EQ(tin.GetPoint(centre)->z, method == 1 ? 2.5 : 2.25) << method;
    // 25 nodes plus one centre in each of the 16 cells, since a centre is always asked for.
    EXPECT_EQ(tin.CountPoints(), 25 + 16);
  }
  ReleaseGrid(grid);
}

// The sink is a lambda without captures, so it keeps the messages in this global.
std::vector<std::string> sinkTexts;

TEST_F(GridImport, CancelKeepsWhatWasAdded) {
  std::vector<double> values(101 * 101, 1.0);
  ElevationGrid* grid = Grid(values, 100, 100);
  ConsoleCapture console;
  ZnTIN tin;
  sinkTexts.clear();
  tin.SetProgressSink([](const char* text) {
    sinkTexts.push_back(text);
    // The second progress message asks for the cancel, so the import stops partway through its
    // cells.
    if (sinkTexts.size() == 2) ZnTIN::RequestCancel(1);
  });
  EXPECT_EQ(tin.ImportGrid(grid, 1, 0, 0, 1), 0);
  EXPECT_EQ(tin.LastImportError(), "cancelled at node 5000");
  ASSERT_EQ(sinkTexts.size(), 2u);
  EXPECT_EQ(sinkTexts[1], "Processing cell ... 5000");
  EXPECT_NE(console.Text().find("\nFunction cancelled at user request."), std::string::npos);
  // The cancel came before triangles.
  // Cells of rows 0 to 48 and of row 49 up to column 50: their corners.
  EXPECT_EQ(tin.CountPoints(), 50 * 101 + 52);
  EXPECT_EQ(tin.CountTriangles(), 0);
  // The cancelled import used up the request, so nothing is left to take.
  EXPECT_EQ(ZnTIN::TakeCancelRequest(), 0);
  // The request was used up: the next import runs through.
  tin.SetProgressSink(nullptr);
  EXPECT_EQ(tin.ImportGrid(grid, 0, 0, 0, 1), 1);
  EXPECT_EQ(tin.CountPoints(), 101 * 101);
  ReleaseGrid(grid);
}

TEST_F(GridImport, FromAGridFile) {
  // Six node values, all with data, give six points and two cells of two triangles each.
  std::string path = temp.Write("g.grd", "0\n0\n10\n20\n2\n1\n1\n2\n3\n4\n5\n6\n");
  ZnTIN tin;
  ASSERT_EQ(tin.ImportGrid(path.c_str(), 1, 0, 0, 1), 1) << tin.LastImportError();
  EXPECT_EQ(tin.CountPoints(), 6);
  EXPECT_EQ(tin.CountTriangles(), 4);
  EXPECT_TRUE(HasPoint(tin, {10, 10, 5}));
  // The import records the grid file's path as the surface's file name.
  EXPECT_EQ(std::string(tin.FileName().GetText()), path);
  EXPECT_EQ(tin.keepStructure, 1);

  // A surface file that is a grid or a mesh loads through the importers.
  ZnTIN loaded;
  loaded.SetQuiet(true);
  // LoadTIN accepts a grid file and a mesh file and routes them through the importers.
  EXPECT_TRUE(loaded.LoadTIN(path.c_str(), 0)) << loaded.FileErrorText();
  EXPECT_EQ(loaded.CountTriangles(), 4);
  ZnTIN mesh;
  mesh.SetQuiet(true);
  EXPECT_TRUE(mesh.LoadTIN((kData + "mesh/square.mesh").c_str(), 0)) << mesh.FileErrorText();
  EXPECT_EQ(mesh.CountTriangles(), 2);

  ZnTIN other;
  std::string bad = temp.Write("bad.grd", "0\n0\n10\n20\n0\n1\n");
  EXPECT_EQ(other.ImportGrid(bad.c_str(), 1, 0, 0, 1), 0);
  EXPECT_EQ(other.LastImportError(), bad + ": line 6: grid size is 0");
  EXPECT_EQ(other.CountPoints(), 0);
}

// Reading a grid of more than 100000 nodes without a sink shows the
// console's meter, unless the surface is quiet.
TEST_F(GridImport, QuietSurfacesReadLargeGridsSilently) {
  // 317 x 317 = 100489 nodes, just over the 100000 at which the meter appears; every node is "N"
  // and has no data, so no points result.
  std::string text = "0\n0\n316\n316\n316\n316\n";  // 317 x 317 nodes, none with data
  for (int i = 0; i < 317 * 317; ++i) text += "N\n";
  std::string path = temp.Write("empty.grd", text);
  for (bool quiet : {true, false}) {
    ConsoleCapture console;
    ZnTIN tin;
    tin.SetQuiet(quiet);
    tin.ImportGrid(path.c_str(), 0, 0, 0, 1);
    EXPECT_EQ(tin.CountPoints(), 0);
    // When the surface is not quiet, the meter's text is the first thing written to the console.
    EXPECT_EQ(ConsoleCapture::Text().find("Reading Cells ..."),
              quiet ? std::string::npos : std::size_t(0))
        << ConsoleCapture::Text().substr(0, 80);
  }
}

}  // namespace
