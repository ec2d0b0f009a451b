// Native surface files: .tin in its three forms and .flt fault files as
// inputs and outputs; check and repair of a damaged surface.
#include "zntin_fixture.h"

namespace {

// Two triangles of a square, then a loose edge and three points without
// triangles far off.
const char kDamagedTin[] =
    "#Morwick DTM $Revision: 21435 $\n"
    "PNT,1,0.00000000,0.00000000,1.00000000\n"
    "PNT,2,10.00000000,0.00000000,2.00000000\n"
    "PNT,3,10.00000000,10.00000000,3.00000000\n"
    "PNT,4,0.00000000,10.00000000,4.00000000\n"
    "PNT,5,50.00000000,50.00000000,0.00000000\n"
    "PNT,6,60.00000000,50.00000000,0.00000000\n"
    "PNT,7,70.00000000,70.00000000,0.00000000\n"
    "EDG,1,1,2,0.00000000\nEDG,2,2,3,0.00000000\nEDG,3,1,3,0.00000000\n"
    "EDG,4,3,4,0.00000000\nEDG,5,1,4,0.00000000\nEDG,6,5,6,0.00000000\n"
    "TRI,1,2,-3,0\nTRI,3,4,-5,0\n";

// The info lines that describe the surface itself (not the file).
std::string Figures(const std::string& info) {
  return info.substr(info.find("\npoints") + 1);
}

TEST_F(ZntinTest, SurfacesRoundTripThroughEveryNativeForm) {
  Write("points.xyz", kSquarePoints);
  ASSERT_EQ(Run({"triangulate", "points.xyz", "direct.obj"}).status, 0);
  ProgramRun reference = Run({"info", "points.xyz"});
  ASSERT_EQ(reference.status, 0);
  const std::pair<std::vector<std::string>, const char*> forms[] = {
      {{"triangulate", "points.xyz", "plain.tin"}, "surface (binary)"},
      {{"triangulate", "points.xyz", "text.tin", "--format", "text"}, "surface (text)"},
      {{"triangulate", "points.xyz", "compact.tin", "--format=compact"}, "surface (binary)"},
      {{"triangulate", "points.xyz", "full.tin", "--format", "binary"}, "surface (binary)"},
  };
  for (const auto& [arguments, kind] : forms) {
    const std::string& output = arguments[2];
    ASSERT_EQ(Run(arguments).status, 0) << output;
    ProgramRun info = Run({"info", output});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("(") + kind + ")"), std::string::npos) << info.out;
    EXPECT_EQ(Figures(info.out), Figures(reference.out)) << output;
    ASSERT_EQ(Run({"convert", output, "again.obj"}).status, 0);
    EXPECT_EQ(Read("again.obj"), Read("direct.obj")) << output;
  }
  EXPECT_EQ(Read("text.tin").rfind("#Morwick DTM", 0), 0u);
}

TEST_F(ZntinTest, FaultFilesAreWrittenWithTheirHeaderAndReadBack) {
  Write("points.xyz", kSquarePoints);
  ASSERT_EQ(Run({"triangulate", "points.xyz", "square.tin"}).status, 0);
  ASSERT_EQ(Run({"convert", "square.tin", "edges.flt"}).status, 0);
  std::string fault = Read("edges.flt");
  EXPECT_EQ(fault.rfind("#Tervox DTM 12.00 User defined fault file.\n", 0), 0u) << fault;
  EXPECT_EQ(std::count(fault.begin(), fault.end(), '\n'), 1 + 2 * 8);  // the header, two lines an edge
  ProgramRun info = Run({"info", "edges.flt"});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("(segment list)"), std::string::npos);
  EXPECT_NE(info.out.find("triangles       4\n"), std::string::npos) << info.out;
  // A fault file serves as breaklines too.
  ASSERT_EQ(Run({"triangulate", "points.xyz", "again.obj", "--breaklines", "edges.flt"}).status, 0);
  EXPECT_EQ(ReadObj(Read("again.obj")).faces.size(), 4u);
}

// Breaklines never set the surface's tolerance (a fault file loaded as a
// surface would get 1e-4): points 5e-5 apart stay apart.
TEST_F(ZntinTest, BreaklinesLeaveTheToleranceAlone) {
  Write("near.xyz", std::string(kSquarePoints) + "3 3 1\n3.00005 3 1\n");
  Write("line.flt", "S0 0 1\n 10 10 3\n");
  ASSERT_EQ(Run({"triangulate", "near.xyz", "near.obj", "--breaklines", "line.flt"}).status, 0);
  EXPECT_EQ(ReadObj(Read("near.obj")).vertices.size(), 7u);
}

TEST_F(ZntinTest, TriangulateTakesTheVerticesOfASurface) {
  Write("points.xyz", kSquarePoints);
  ASSERT_EQ(Run({"triangulate", "points.xyz", "square.tin", "--format", "text"}).status, 0);
  ProgramRun run = Run({"triangulate", "square.tin", "again.obj"});
  ASSERT_EQ(run.status, 0) << run.err;
  Mesh mesh = ReadObj(Read("again.obj"));
  EXPECT_EQ(mesh.vertices.size(), 5u);
  EXPECT_EQ(mesh.faces.size(), 4u);
}

TEST_F(ZntinTest, CheckNamesEachDefectAndRepairRemovesThem) {
  Write("damaged.tin", kDamagedTin);
  ProgramRun check = Run({"check", "damaged.tin"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out,
            "damaged.tin: edge 6: no triangle on either side\n"
            "damaged.tin: point 5: isolated\n"
            "damaged.tin: point 6: isolated\n"
            "damaged.tin: point 7: isolated\n");
  EXPECT_EQ(check.err, "zntin: damaged.tin: 4 defect(s)\n");
  ProgramRun info = Run({"info", "--json", "damaged.tin"});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("\"valid\": false, \"defects\": [\"edge 6: no triangle on either side\", \"point 5: isolated\""),
            std::string::npos)
      << info.out;

  ProgramRun repair = Run({"repair", "damaged.tin", "fixed.tin", "--format", "text"});
  ASSERT_EQ(repair.status, 0) << repair.err;
  EXPECT_EQ(repair.out, "fixed.tin: 4 defect(s) before, 0 after; 4 points, 5 edges, 2 triangles\n");
  ProgramRun again = Run({"check", "fixed.tin"});
  EXPECT_EQ(again.status, 0) << again.out;
  // Compact leaves no holes: the file numbers its four points 1 to 4.
  std::string fixed = Read("fixed.tin");
  EXPECT_EQ(std::count(fixed.begin(), fixed.end(), 'P'), 4) << fixed;
  EXPECT_EQ(Read("damaged.tin"), kDamagedTin);
}

}  // namespace
