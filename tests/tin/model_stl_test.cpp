// STL import (ASCII and binary), the inside-out test and face orientation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "containers/zn_list_long.h"
#include "model_test_support.h"
#include "tin/zn_model.h"

using namespace model_test;

namespace {

using Facet = std::array<ZnPoint3, 3>;

// The unit cube's twelve triangles, normals pointing away from its centre.
std::vector<Facet> Cube(double size = 1) {
  // Each row lists one cube face by its four corners in order. The loop splits each face into the
  // triangles (0,1,2) and (0,2,3), which keeps the winding of the face.
  const double q[6][4][3] = {
      {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
  std::vector<Facet> facets;
  auto p = [&](int f, int k) { return ZnPoint3{q[f][k][0] * size, q[f][k][1] * size, q[f][k][2] * size}; };
  for (int f = 0; f < 6; ++f) {
    facets.push_back({p(f, 0), p(f, 1), p(f, 2)});
    facets.push_back({p(f, 0), p(f, 2), p(f, 3)});
  }
  return facets;
}

// Swapping the second and third vertex reverses the winding of each triangle, so every normal
// turns towards the centre.
std::vector<Facet> Inverted(std::vector<Facet> facets) {
  for (Facet& f : facets) std::swap(f[1], f[2]);
  return facets;
}

std::string AsciiStl(const std::vector<Facet>& facets) {
  std::string text = "solid test\n";
  char line[200];
  for (const Facet& f : facets) {
    text += "  facet normal 0 0 0\n    outer loop\n";
    for (const ZnPoint3& p : f) {
      std::snprintf(line, sizeof line, "      vertex %.17g %.17g %.17g\n", p.x, p.y, p.z);
      text += line;
    }
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid test\n";
}

// The layout is an 80-byte header padded with spaces, an int32 facet count, then 50 bytes per
// facet: a zero normal, three float vertices and a two-byte field. The cube makes 84 + 12 × 50 =
// 684 bytes.
std::vector<uint8_t> BinaryStl(const std::vector<Facet>& facets, const char* header = "binary") {
  Bytes bytes;
  for (int i = 0; i < 80; ++i) bytes.U8(i < int(std::strlen(header)) ? uint8_t(header[i]) : ' ');
  bytes.I32(int32_t(facets.size()));
  for (const Facet& f : facets) {
    for (int i = 0; i < 3; ++i) bytes.F32(0);
    for (const ZnPoint3& p : f) bytes.F32(float(p.x)).F32(float(p.y)).F32(float(p.z));
    bytes.U16(0);
  }
  return bytes.b;
}

// By default the inside-out test is on (test 1) and messages are printed (quiet false).
bool LoadFile(ZnModel& m, const std::string& name, const std::vector<uint8_t>& bytes,
              double scale = 1, int test = 1, bool quiet = false) {
  std::string path = TempPath(name);
  WriteBytes(path, bytes);
  return m.LoadModel(path.c_str(), scale, 0, quiet, test);
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Six times the volume enclosed by the faces: positive when they face out.
double SignedVolume(ZnModel& m) {
  double v = 0;
  for (const auto& f : Faces(m)) {
    auto [ax, ay, az] = f[0];
    auto [bx, by, bz] = f[1];
    auto [cx, cy, cz] = f[2];
    // Each term is the triple product a·(b×c), which is six times the signed volume of the
    // tetrahedron from the origin to the face. The division by 6 below therefore returns the
    // volume itself, for example 1 for the outward unit cube.
    v += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
  }
  return v / 6;
}

// A model of the facets, built directly, saved in compact form.
std::string SavedModel(const std::vector<Facet>& facets, const std::string& name) {
  ZnModel m;
  // The faces are built with solid set to true. The SaveModel result is not checked, so a failed
  // save only shows up when the file is loaded.
  for (const Facet& f : facets)
    m.AddTriangleFace(m.AddPoint(f[0].x, f[0].y, f[0].z), m.AddPoint(f[1].x, f[1].y, f[1].z),
                      m.AddPoint(f[2].x, f[2].y, f[2].z), true);
  std::string path = TempPath(name);
  m.SaveModel(path.c_str(), true);
  return path;
}

// Tests look for this text with find inside the captured console output.
const char* kInverted = "\nThe solid seems to be inverted, flipping it right side out.";

}  // namespace

TEST(Stl, TwoFacetsSharingAnEdgeMergeIntoFourPointsFiveEdges) {
  // The two facets share the side (1,0,0)-(0,1,0), so 6 vertices and 6 sides merge to 4 points and
  // 5 edges. STL faces come in as kind 4 with colour 256.
  std::vector<Facet> facets{{ZnPoint3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                            {ZnPoint3{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  for (bool binary : {false, true}) {
    ZnModel m;
    // The ASCII copy carries the extension ".STLA" and is still read as STL, giving the same
    // counts. Test 0 turns the inside-out check off.
    ASSERT_TRUE(LoadFile(m, binary ? "two.stl" : "two.STLA",
                         binary ? BinaryStl(facets) : Text(AsciiStl(facets)), 1, 0));
    EXPECT_EQ(m.CountPoints(), 4) << binary;
    EXPECT_EQ(m.CountEdges(), 5) << binary;
    ASSERT_EQ(m.CountShapes(), 2) << binary;
    EXPECT_EQ(m.GetModelShape(1)->kind, 4);
    EXPECT_EQ(m.GetModelShape(2)->colour, 256);
  }
}

TEST(Stl, AsciiAndBinaryOfOneSolidGiveTheSameModel) {
  ZnModel ascii, binary;
  ASSERT_TRUE(LoadFile(ascii, "cube_a.stl", Text(AsciiStl(Cube()))));
  // A header beginning "solid" does not make a binary file ASCII.
  ASSERT_TRUE(LoadFile(binary, "cube_b.stl", BinaryStl(Cube(), "solid cube")));
  // There are 8 corners, 12 cube edges plus 6 face diagonals, and 12 triangles: 8 - 18 + 12 = 2,
  // as for any closed solid without holes.
  EXPECT_EQ(binary.CountPoints(), 8);
  EXPECT_EQ(binary.CountEdges(), 18);
  EXPECT_EQ(binary.CountShapes(), 12);
  EXPECT_EQ(ascii.CountPoints(), binary.CountPoints());
  EXPECT_EQ(ascii.CountEdges(), binary.CountEdges());
  EXPECT_EQ(Faces(ascii), Faces(binary));
  EXPECT_EQ(CountDisagreeingEdges(binary), 0);
}

TEST(Stl, FileWhoseSizeIsNotBinaryIsReadAsAscii) {
  // One byte past 84 + 50 × 12 no longer matches the binary size for 12 facets, so the bytes are
  // read as text and make no facets.
  std::vector<uint8_t> bytes = BinaryStl(Cube());
  bytes.push_back('\n');
  ZnModel m;
  ASSERT_TRUE(LoadFile(m, "odd.stl", bytes));
  EXPECT_EQ(m.CountShapes(), 0);
  // A short ASCII file, and lines that say "vertex" without three numbers.
  ZnModel n;
  // "vertex 1 2" and a bare "vertex" lack three numbers and make nothing. "vertex 1 2 3" makes a
  // point, but no facet follows it.
  ASSERT_TRUE(LoadFile(n, "short.stl", Text("solid\nvertex 1 2\nvertex\nvertex 1 2 3\n")));
  EXPECT_EQ(n.CountPoints(), 1);
  EXPECT_EQ(n.CountShapes(), 0);
  ZnModel missing;
  ConsoleCapture capture;
  EXPECT_FALSE(missing.LoadModel(TempPath("none.stl").c_str(), 1, 0, false, 1));
  // A missing STL file fails without printing anything, unlike a missing model file.
  EXPECT_EQ(ConsoleCapture::Text(), "");
}

// Vertex numbers read as strtod reads them, whatever their form; a line
// longer than 255 bytes is read in pieces of 255.
TEST(Stl, AsciiVertexNumbersReadAsStrtodReadsThem) {
  // The rows include hex floats, trailing garbage, subnormals and overflow. The row with 1e999 is
  // not finite, so it makes no point.
  const char* numbers[][3] = {{"+1.5", "0x1p3", ".5"},       {"5.", "1e", "1.5abc"},
                              {"-0x10", "1e-320", "0.1"},    {"1e999", "-0", "abc"},
                              {"1e-400", "0X1P-2", "+.25"},  {"12345678901234567890123", "1E+2", "-.0e1"}};
  std::string text = "solid s\n facet normal 0 0 1\n  outer loop\n";
  for (const auto& v : numbers)
    text += std::string("   vertex ") + v[0] + " " + v[1] + " " + v[2] + "\n";
  // The first 255 bytes hold no word that makes a vertex; the rest does.
  text += std::string(255, ' ') + "vertex 7 8 9\n  endloop\n endfacet\nendsolid s\n";
  ZnModel m;
  ASSERT_TRUE(LoadFile(m, "numbers.stl", Text(text), 1, 0, true));
  std::vector<ZnPoint3> expected;
  for (const auto& v : numbers) {
    double c[3];
    // A null end pointer still returns the leading number: "1.5abc" reads as 1.5, "1e" as 1 and
    // "abc" as 0.
    for (int k = 0; k < 3; ++k) c[k] = std::strtod(v[k], nullptr);
    // A location that is not finite makes no point.
    if (std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]))
      expected.push_back({c[0], c[1], c[2]});
  }
  expected.push_back({7, 8, 9});
  ASSERT_EQ(m.CountPoints(), int(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Points are numbered 1, 2, ... in the order their rows appear, and none of these locations
    // merge.
    const ZnPoint* p = m.GetPoint(int32_t(i + 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, expected[i].x) << i;
    EXPECT_EQ(p->y, expected[i].y) << i;
    EXPECT_EQ(p->z, expected[i].z) << i;
  }
}

TEST(Stl, BinaryIsScaledAndTestedAsciiIsNot) {
  ZnModel binary, ascii;
  ConsoleCapture capture;
  // The binary cube is scaled by 2 and then turned right side out, so its volume is 2³ = 8.
  ASSERT_TRUE(LoadFile(binary, "inv_b.stl", BinaryStl(Inverted(Cube())), 2));
  EXPECT_NE(ConsoleCapture::Text().find(kInverted), std::string::npos);
  EXPECT_NEAR(SignedVolume(binary), 8.0, 1e-9);  // scaled 2, turned right side out
  ConsoleCapture::Text().clear();
  // The same inverted cube given as ASCII is neither scaled nor checked: no message is printed and
  // the volume stays -1.
  ASSERT_TRUE(LoadFile(ascii, "inv_a.stl", Text(AsciiStl(Inverted(Cube()))), 2));
  EXPECT_EQ(ConsoleCapture::Text(), "");
  EXPECT_NEAR(SignedVolume(ascii), -1.0, 1e-9);
}

TEST(InsideOut, CubeFacingItsCentreIsReportedAndTurnedOut) {
  struct Case {
    bool inverted;
    bool reported;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    std::string path = SavedModel(c.inverted ? Inverted(Cube()) : Cube(), "cube.mdl");
    ZnModel m;
    ConsoleCapture capture;
    ASSERT_TRUE(m.LoadModel(path.c_str(), 1, 0, false, 1));
    EXPECT_EQ(ConsoleCapture::Text().find(kInverted) != std::string::npos, c.reported) << c.inverted;
    EXPECT_NEAR(SignedVolume(m), 1.0, 1e-9) << c.inverted;
    // The expected value is the same for both cases because the inverted cube has already been
    // turned when it is measured. The next test, with the check off, gets the negative value.
    EXPECT_NEAR(m.MeanFacing(), 0.57735, 1e-4) << c.inverted;
    EXPECT_EQ(CountDisagreeingEdges(m), 0);
  }
}

TEST(InsideOut, InvertedCubeFacesTowardsCentreOnAverage) {
  std::string path = SavedModel(Inverted(Cube()), "cube_in.mdl");
  ZnModel m;
  ASSERT_TRUE(m.LoadModel(path.c_str(), 1, 0, true, 0));
  EXPECT_NEAR(m.MeanFacing(), -0.57735, 1e-4);
}

TEST(Orientation, DisagreeingFacesFlipAndTheFlattestLowestFaceLooksUp) {
  // A square pyramid over a quad split in two; faces in mixed orientation.
  ZnModel m;
  int32_t a = m.AddPoint(0, 0, 0), b = m.AddPoint(2, 0, 0.1), c = m.AddPoint(2, 2, 0.2),
          d = m.AddPoint(0, 2, 0.1), top = m.AddPoint(1, 1, 3);
  // (2,0,0.1)×(2,2,0.2) has z = 4, so this normal points up. The next face, a-d-c, gives z = -4.
  m.AddTriangleFace(a, b, c, true);  // normal up
  m.AddTriangleFace(a, d, c, true);  // down: disagrees across a-c
  m.AddTriangleFace(a, b, top, true);
  m.AddTriangleFace(b, c, top, true);
  m.AddTriangleFace(d, c, top, true);
  m.OrientTriangles(false, true, nullptr);
  // Only a-d, a-top and d-top belong to a single face. Every other edge has two faces that now
  // agree, so just those three are counted.
  EXPECT_EQ(CountDisagreeingEdges(m), 3);  // only the open rim edges a-d, a-top, d-top
  int32_t v[3];
  ASSERT_TRUE(m.GetTriangleVertices(1, &v[0], &v[1], &v[2]));
  ZnPoint3 n;
  ASSERT_TRUE(m.FaceNormalAt(1, a, n));
  EXPECT_GE(n.z, 0);
  // Every pair of faces across an inner edge runs along it in opposite ways.
  for (int e = m.Edges().Next(0); e; e = m.Edges().Next(e)) {
    const ZnEdge* edge = m.GetModelEdge(e);
    if (edge->shapes.CountItems() != 2) continue;
    int s1 = edge->shapes.Get(edge->shapes.Next(0))->GetId();
    int s2 = edge->shapes.Get(edge->shapes.Next(edge->shapes.Next(0)))->GetId();
    EXPECT_EQ(m.GetModelShape(s1)->GetEdgeDirection(m, e, 0),
              -m.GetModelShape(s2)->GetEdgeDirection(m, e, 0));
  }
}

TEST(Orientation, TriangleVerticesFollowTheFirstTwoEdges) {
  ZnModel m;
  int32_t p[3] = {m.AddPoint(0, 0, 0), m.AddPoint(1, 0, 0), m.AddPoint(0, 1, 0)};
  // Edges stored in every direction before the face takes them.
  m.AddEdge(p[1], p[0]);
  m.AddEdge(p[2], p[1]);
  int32_t f = m.AddTriangleFace(p[0], p[1], p[2], false);
  int32_t v[3];
  ASSERT_TRUE(m.GetTriangleVertices(f, &v[0], &v[1], &v[2]));
  EXPECT_EQ(std::vector<int32_t>(v, v + 3), std::vector<int32_t>(p, p + 3));
  m.FlipFace(f);
  ASSERT_TRUE(m.GetTriangleVertices(f, &v[0], &v[1], &v[2]));
  EXPECT_EQ(std::vector<int32_t>(v, v + 3), (std::vector<int32_t>{p[2], p[1], p[0]}));
  ZnPoint3 n;
  ASSERT_TRUE(m.FaceNormalAt(f, p[0], n));
  EXPECT_NEAR(n.z, -1, 1e-12);
  // The extent is cached and dropped when a shape is added.
  ZnPoint3 lo, hi;
  ASSERT_TRUE(m.GetBoundingBox(lo, hi));
  EXPECT_EQ(hi.x, 1);
  m.AddTriangleFace(p[0], p[1], m.AddPoint(0, 0, 5), false);
  ASSERT_TRUE(m.GetBoundingBox(lo, hi));
  EXPECT_EQ(hi.z, 5);
}

TEST(Stl, TorusFromGeneratorIsClosedGenusOneAndFacesOut) {
  ZnModel m;
  ConsoleCapture capture;
  std::string path = std::string(ZN_SOURCE_DIR) + "/tests/tin/data/torus.stl";
  ASSERT_TRUE(m.LoadModel(path.c_str(), 1, 0, false, 1));
  EXPECT_EQ(m.CountShapes(), 4096);
  // V - E + F = 2 - 2g, g = 1.
  EXPECT_EQ(m.CountPoints() - m.CountEdges() + m.CountShapes(), 0);
  EXPECT_EQ(m.CountPoints(), 2048);
  EXPECT_EQ(CountDisagreeingEdges(m), 0);
  // R = 3 and r = 1 give about 59.2. The 2% margin allows for the flat facets lying inside the
  // true surface.
  double volume = 2 * M_PI * M_PI * 3 * 1;  // 2 pi^2 R r^2
  EXPECT_NEAR(SignedVolume(m), volume, 0.02 * volume);
  EXPECT_EQ(ConsoleCapture::Text().find(kInverted), std::string::npos);
}
