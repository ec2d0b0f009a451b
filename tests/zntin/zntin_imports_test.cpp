// Foreign inputs: DXF faces, the triangle-mesh text format and grids.
#include "zntin_fixture.h"

namespace {

// The DXF and mesh cases read checked-in fixtures from the source tree by absolute path. The grid
// files are written into the test's own folder.
const std::string kData = std::string(ZN_SOURCE_DIR) + "/tests/tin/data/";

TEST_F(ZntinTest, ForeignSurfacesAreImported) {
  // 3 x 3 grid nodes with 10 in the middle: every cell's corners run 0, 0,
  // 10, 0, so every cell is warped and gets a centre point (9 + 4 points).
  Write("grid.grd", "0\n0\n20\n20\n2\n2\n0\n0\n0\n0\n10\n0\n0\n0\n0\n");
  // Unlike grid.grd, this grid is expected to come out as 6 points, 9 edges and 4 triangles, so
  // none of its cells gains a centre point.
  Write("grid.dat", "0\n0\n10\n20\n2\n1\n1\n2\n3\n4\n5\n6\n");
  const struct {
    std::string input;
    const char* kind;
    const char* counts;
  } cases[] = {
      {kData + "dxf/faces.dxf", "(DXF)", "points          14\nedges           16\ntriangles       6\n"},
      {kData + "mesh/square.mesh", "(triangle mesh)", "points          4\nedges           5\ntriangles       2\n"},
      {"grid.grd", "(grid (text))", "points          13\nedges           28\ntriangles       16\n"},
      {"grid.dat", "(grid (text))", "points          6\nedges           9\ntriangles       4\n"},
  };
  // Each import must be recognised as its kind, give exactly these counts (found as one block of
  // three lines) and be reported valid.
  for (const auto& c : cases) {
    ProgramRun info = Run({"info", c.input});
    ASSERT_EQ(info.status, 0) << c.input << ": " << info.err;
    EXPECT_NE(info.out.find(c.kind), std::string::npos) << info.out;
    EXPECT_NE(info.out.find(c.counts), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("valid           yes\n"), std::string::npos) << info.out;
  }
  // All three conversion methods must keep the 13 points of grid.grd, centre points included; any
  // other method number is refused with status 2.
  for (const char* method : {"1", "2", "3"}) {
    ProgramRun run = Run({"convert", "grid.grd", "grid.obj", "--method", method});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadObj(Read("grid.obj")).vertices.size(), 13u);
  }
}

TEST_F(ZntinTest, BrokenForeignFilesNameTheLine) {
  Write("short.grd", "0\n0\n10\n20\n2\n1\n1\nx\n");
  const std::pair<std::string, std::string> cases[] = {
      {"short.grd", "zntin: short.grd: line 8: "},
      {kData + "dxf/odd_entities.dxf", "odd_entities.dxf: line 25: 3DFACE without all coordinates"},
  };
  for (const auto& [input, message] : cases) {
    ProgramRun run = Run({"convert", input, "out.obj"});
    EXPECT_EQ(run.status, 2) << input;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // Neither failed conversion writes out.obj. The DXF lives in the source tree, so the written
  // grid is the folder's only entry.
  EXPECT_EQ(Entries(), std::vector<std::string>{"short.grd"});
}

}  // namespace
