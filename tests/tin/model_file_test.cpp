// The model file: its records byte for byte, loading them back, and what
// damaged files do.
#include <gtest/gtest.h>

#include <climits>

#include "model_test_support.h"
#include "tin/zn_model.h"

using namespace model_test;

namespace {

// The files of every test go with the run.
struct RemoveTempDir : ::testing::Environment {
  // Runs once after every test in the program has finished, so the files that any test here writes
  // under TempDir() are removed together at the end of the run.
  void TearDown() override { std::filesystem::remove_all(TempDir()); }
};
// The static initializer registers the environment before the tests start, and gtest takes
// ownership of the new object; the pointer is kept only so that the call runs.
const ::testing::Environment* const removeTempDir =
    ::testing::AddGlobalTestEnvironment(new RemoveTempDir);

// One triangle face (1,0,0) (0,2,0) (0,0,3) with the given colour.
void OneFace(ZnModel& m, int colour, bool solid = false) {
  // In an empty model the points are numbered 1, 2 and 3 in this order, which the golden point
  // records of ThreePoints depend on.
  int32_t a = m.AddPoint(1, 0, 0), b = m.AddPoint(0, 2, 0), c = m.AddPoint(0, 0, 3);
  int32_t id = m.AddTriangleFace(a, b, c, solid);
  m.GetModelShape(id)->colour = int16_t(colour);
}

// These are the header and three point records, numbered 1 to 3, at the coordinates OneFace uses;
// they are the common start of every golden file and every hand-built damaged file.
Bytes ThreePoints() {
  Bytes bytes;
  bytes.Header().Point(1, 1, 0, 0).Point(2, 0, 2, 0).Point(3, 0, 0, 3);
  return bytes;
}

// Every call writes to the same temp file unless a name is given. The fourth LoadModel argument is
// false here, so console messages are printed and ConsoleCapture can check them.
bool Load(ZnModel& m, const std::vector<uint8_t>& bytes, double scale = 1, int colour = 0,
          int test = 0, const char* name = "load.mdl") {
  std::string path = TempPath(name);
  WriteBytes(path, bytes);
  return m.LoadModel(path.c_str(), scale, colour, false, test);
}

}  // namespace

// The second SaveModel argument, true, picks the compact form: the three points and a single
// triangle record, with no edge or shape records.
TEST(ModelFile, CompactFormOfOneFaceIsHeaderPointsAndOneTriangleRecord) {
  ZnModel m;
  OneFace(m, 5);
  std::string path = TempPath("compact.mdl");
  ASSERT_TRUE(m.SaveModel(path.c_str(), true));
  Bytes golden = ThreePoints();
  golden.Triangle(1, 2, 3, 1, 5);
  EXPECT_EQ(ReadBytes(path), golden.b);

  ZnModel back;
  // Loading back rebuilds edges 1 to 3 from the triangle record, each with value 0. The shape
  // comes back as kind 6, whereas the full form in the next test keeps kind 4.
  ASSERT_TRUE(back.LoadModel(path.c_str(), 1, 0, true, 0));
  EXPECT_EQ(back.CountPoints(), 3);
  EXPECT_EQ(back.CountEdges(), 3);
  for (int e = 1; e <= 3; ++e) EXPECT_EQ(back.GetModelEdge(e)->value, 0.0);
  ASSERT_EQ(back.CountShapes(), 1);
  EXPECT_EQ(back.GetModelShape(1)->kind, 6);
  EXPECT_EQ(back.GetModelShape(1)->colour, 5);
  EXPECT_EQ(Faces(back), Faces(m));
}

TEST(ModelFile, FullFormWritesEdgesAndShapeEdgeRecords) {
  ZnModel m;
  OneFace(m, 5);
  std::string path = TempPath("full.mdl");
  ASSERT_TRUE(m.SaveModel(path.c_str(), false));
  Bytes golden = ThreePoints();
  // Edges in id order: 1-2, 2-3, 3-1 (stored lower to higher).
  golden.Edge(1, 1, 2, 0).Edge(2, 2, 3, 0).Edge(3, 1, 3, 0);
  // This is shape 1 with kind 4 and colour 5, followed by one shape-edge record for each of its
  // edges in id order.
  golden.Shape(1, 4, 1, 5).ShapeEdge(1, 1).ShapeEdge(1, 2).ShapeEdge(1, 3);
  EXPECT_EQ(ReadBytes(path), golden.b);

  ZnModel back;
  ASSERT_TRUE(back.LoadModel(path.c_str(), 1, 0, true, 0));
  ASSERT_EQ(back.CountShapes(), 1);
  EXPECT_EQ(back.GetModelShape(1)->kind, 4);
  EXPECT_EQ(Faces(back), Faces(m));
}

// Colour 300 does not fit the triangle record's byte, so the compact form writes 7 there and then
// an extended colour record holding 300.
TEST(ModelFile, ColourAboveByteTravelsAsExtendedRecordInCompactForm) {
  ZnModel m;
  OneFace(m, 300);
  std::string compact = TempPath("c300.mdl"), full = TempPath("f300.mdl");
  ASSERT_TRUE(m.SaveModel(compact.c_str(), true));
  Bytes golden = ThreePoints();
  golden.Triangle(1, 2, 3, 1, 7).Colour(300);
  EXPECT_EQ(ReadBytes(compact), golden.b);
  ZnModel back;
  // The return value is not checked here; only the colour carried by the extended record is
  // tested.
  back.LoadModel(compact.c_str(), 1, 0, true, 0);
  EXPECT_EQ(back.GetModelShape(1)->colour, 300);

  ASSERT_TRUE(m.SaveModel(full.c_str(), false));
  std::vector<uint8_t> bytes = ReadBytes(full);
  // The offset is the 257-byte header plus three 30-byte point records (tag, length 28) plus three
  // 22-byte edge records (tag, length 20), which is 413.
  std::size_t shapeRecord = 257 + 3 * 30 + 3 * 22;
  ASSERT_GT(bytes.size(), shapeRecord + 8);
  EXPECT_EQ(bytes[shapeRecord], 5);
  EXPECT_EQ(bytes[shapeRecord + 8], 44);  // 300 & 0xff
}

// An extended colour record counts only after a triangle record. After a shape record it prints
// the message, the load still succeeds and the shape keeps colour 9.
TEST(ModelFile, ExtendedColourAfterShapeRecordIsIgnoredWithMessage) {
  Bytes bytes = ThreePoints();
  bytes.Shape(1, 4, 1, 9).Colour(300);
  ZnModel m;
  ConsoleCapture capture;
  ASSERT_TRUE(Load(m, bytes.b));
  EXPECT_NE(ConsoleCapture::Text().find("Internal Error: Extended Color Ignored\n"), std::string::npos);
  EXPECT_EQ(m.GetModelShape(1)->colour, 9);
}

// The default colour passed to the load replaces a stored 0 or 7, and a default of 0 changes
// nothing. Traces: stored 7 with default 3 gives 3, stored 5 with default 3 gives 5, stored 7 with
// default 0 stays 7.
TEST(ModelFile, DefaultColourReplacesZeroAndSevenOnly) {
  struct Case {
    uint8_t stored;
    int defaultColour;
    int expected;
  } cases[] = {{0, 3, 3}, {7, 3, 3}, {5, 3, 5}, {0, 0, 0}, {7, 0, 7}};
  for (const Case& c : cases) {
    Bytes bytes = ThreePoints();
    // Shape 1 comes from the shape record and shape 2 from the triangle record, so both kinds of
    // record are checked against the same rule.
    bytes.Shape(1, 4, 1, c.stored).Triangle(1, 2, 3, 1, c.stored);
    ZnModel m;
    ASSERT_TRUE(Load(m, bytes.b, 1, c.defaultColour));
    EXPECT_EQ(m.GetModelShape(1)->colour, c.expected) << int(c.stored) << " " << c.defaultColour;
    EXPECT_EQ(m.GetModelShape(2)->colour, c.expected) << int(c.stored) << " " << c.defaultColour;
  }
}

TEST(ModelFile, ScaleTwoDoublesCoordinatesZeroAndOneLeaveThem) {
  for (double scale : {0.0, 1.0, 2.0}) {
    ZnModel m;
    Bytes bytes = ThreePoints();
    ASSERT_TRUE(Load(m, bytes.b, scale));
    // Only a scale of 2 changes the points. For example, point 3 moves to (0, 0, 6), and FindPoint
    // must then find it at that location.
    double factor = scale == 2.0 ? 2.0 : 1.0;
    EXPECT_EQ(At(m, 2), Triple(0, 2 * factor, 0)) << scale;
    EXPECT_EQ(At(m, 3), Triple(0, 0, 3 * factor)) << scale;
    // The index follows the scaled points.
    EXPECT_EQ(m.FindPoint(0, 0, 3 * factor), 3) << scale;
  }
}

TEST(ModelFile, PointsWithinToleranceMergeAndBothNumbersReferToIt) {
  Bytes bytes;
  // Point 2 lies 4e-7 from point 1, which is close enough for it to merge into point 1. The first
  // triangle's reference to 2 then means the point at (1, 0, 0).
  bytes.Header().Point(1, 1, 0, 0).Point(2, 1 + 4e-7, 0, 0).Point(3, 0, 1, 0).Point(4, 0, 0, 1);
  bytes.Triangle(2, 3, 4, 1, 1).Triangle(1, 4, 3, 1, 1);
  ZnModel m;
  ASSERT_TRUE(Load(m, bytes.b));
  EXPECT_EQ(m.CountPoints(), 3);
  EXPECT_EQ(m.CountEdges(), 3);  // both faces share the same three edges
  // Both triangles name the same three locations, so the second adds no point or edge. The merged
  // point keeps the coordinates of the first record.
  int32_t a, b, c;
  ASSERT_TRUE(m.GetTriangleVertices(1, &a, &b, &c));
  EXPECT_EQ(At(m, a), Triple(1, 0, 0));
}

TEST(ModelFile, EdgeValuesKeepTheirSignThroughTheFile) {
  ZnModel m;
  int32_t a = m.AddPoint(0, 0, 0), b = m.AddPoint(1, 0, 0);
  // The edge value is read from a chosen end, so its sign depends on direction. GetValue(2) asks
  // from point 2, which is b in both models because points are numbered in the order they are
  // added and in file order.
  int32_t e = m.AddEdge(b, a, 0.5);  // stored from the higher id
  ZnShape* line = m.CreateShape();
  line->kind = ZnShape::kLine;
  line->edges.Add(e);
  m.AddShape(line);
  std::string path = TempPath("bulge.mdl");
  ASSERT_TRUE(m.SaveModel(path.c_str(), true));
  ZnModel back;
  ASSERT_TRUE(back.LoadModel(path.c_str(), 1, 0, true, 0));
  ASSERT_EQ(back.CountEdges(), 1);
  EXPECT_EQ(back.GetModelEdge(1)->GetValue(2), m.GetModelEdge(e)->GetValue(2));
  EXPECT_EQ(back.GetModelShape(1)->kind, ZnShape::kLine);
}

// Each tail, placed after the three points, declares a record length longer than the bytes that
// remain. The load still returns true, prints the matching message and keeps the three points read
// before the cut.
TEST(ModelFile, CutRecordsPrintTheirMessageAndKeepWhatWasRead) {
  struct Case {
    Bytes tail;
    const char* message;
  } cases[] = {
      {Bytes().U8(1).U8(28).I32(4), "Internal Error: Unable to read Point\n"},
      {Bytes().U8(2).U8(20).I32(1).I32(1), "Internal Error: Unable to read Edge\n"},
      {Bytes().U8(5).U8(7).I32(1), "Internal Error: Unable to read Shape\n"},
      {Bytes().U8(6).U8(8).I32(1), "Internal Error: Unable to read ShapeEdge\n"},
      {Bytes().Triangle(1, 2, 3, 1, 1).U8(17).U8(2).U8(1),
       "Internal Error: Unable to read Triangle Extended Color\n"},
      {Bytes().U8(23).U8(14).I32(1), "Internal Error: Unable to read Triangle\n"},
  };
  for (Case& c : cases) {
    Bytes bytes = ThreePoints();
    bytes.b.insert(bytes.b.end(), c.tail.b.begin(), c.tail.b.end());
    ZnModel m;
    ConsoleCapture capture;
    EXPECT_TRUE(Load(m, bytes.b));
    EXPECT_NE(ConsoleCapture::Text().find(c.message), std::string::npos) << c.message;
    EXPECT_EQ(m.CountPoints(), 3) << c.message;
  }
}

TEST(ModelFile, RecordsNamingMissingElementsAndUnknownTagsAreSkipped) {
  // Tag 99 with length 3 is passed over by skipping its three bytes, so the records after it are
  // still read in step.
  Bytes bytes = ThreePoints();
  bytes.U8(99).U8(3).U8(1).U8(2).U8(3);        // unknown tag, skipped by its length
  // Edge 7 names point 9, which is never given, and edge 8 joins point 2 to itself; neither
  // becomes an edge.
  bytes.Edge(7, 1, 9, 0).Edge(8, 2, 2, 0);     // missing point, equal points
  // A shape-edge record for shape 4, which does not exist, is dropped. The triangle naming point
  // 40 still leaves its side 1-2 and a shape, but GetTriangleVertices fails on that shape.
  bytes.ShapeEdge(4, 1).Triangle(1, 2, 40, 1, 1);
  // Shape 2 names dropped edge 7 and never-given edge 123456, so its edge list stays empty.
  bytes.Shape(2, 4, 1, 1).ShapeEdge(2, 7).ShapeEdge(2, 123456);
  ZnModel m;
  ASSERT_TRUE(Load(m, bytes.b));
  EXPECT_EQ(m.CountPoints(), 3);
  EXPECT_EQ(m.CountEdges(), 1);  // only the triangle's side 1-2
  EXPECT_EQ(m.CountShapes(), 2);
  EXPECT_EQ(m.GetModelShape(2)->edges.CountItems(), 0);
  int32_t a, b, c;
  EXPECT_FALSE(m.GetTriangleVertices(1, &a, &b, &c));
}

// Edge numbers are keys, whatever their size or order: a later record of the
// same number replaces the earlier one, and a number never given finds none.
TEST(ModelFile, EdgeNumbersOfAnySizeFindTheirEdges) {
  for (int32_t number : {1, 2, 3, 1000, 5000000, INT32_MAX, 0, -1, INT32_MIN}) {
    Bytes bytes = ThreePoints();
    // Trace for number 1: record 1 is edge 1-2, record 2 is edge 1-3, then record 1 again is edge
    // 2-3. All three edges exist, but the number now finds 2-3.
    bytes.Edge(number, 1, 2, 0).Edge(number == 1 ? 2 : 1, 1, 3, 0).Edge(number, 2, 3, 0);
    // Only the shape edge naming the reused number lands in the list; edge 4 is never given and
    // finds nothing.
    bytes.Shape(1, 1, 1, 1).ShapeEdge(1, number).ShapeEdge(1, 4);  // 4 is never given
    ZnModel m;
    ASSERT_TRUE(Load(m, bytes.b)) << number;
    ASSERT_EQ(m.CountEdges(), 3) << number;
    const ZnShape* line = m.GetModelShape(1);
    ASSERT_EQ(line->edges.CountItems(), 1) << number;
    // The list holds model edge ids, not file numbers, so the edge is fetched through
    // GetModelEdge.
    const ZnEdge* edge = m.GetModelEdge(line->edges.Get(1));
    ASSERT_NE(edge, nullptr) << number;
    EXPECT_EQ(edge->Lower(), 2) << number;
    EXPECT_EQ(edge->Higher(), 3) << number;
    EXPECT_EQ(edge->shapes.CountItems(), 1) << number;
  }
}

TEST(ModelFile, MissingFileAndUnwritablePathFail) {
  ZnModel m;
  ConsoleCapture capture;
  std::string missing = TempPath("missing.mdl");
  // With quiet false, a missing .mdl file prints the "not found" line exactly once and the load
  // fails.
  EXPECT_FALSE(m.LoadModel(missing.c_str(), 1, 0, false, 1));
  EXPECT_EQ(ConsoleCapture::Text(), "File '" + missing + "' not found\n");
  // Saving fails when the folder in the path does not exist.
  EXPECT_FALSE(m.SaveModel(TempPath("no/such/folder.mdl").c_str(), true));
}

TEST(ModelFile, LongExtensionIsReadAsModelFileWhateverItHolds) {
  Bytes bytes = ThreePoints();
  ZnModel m;
  // The extension "stlxx" is not taken as STL, so the model reader reads the file.
  ASSERT_TRUE(Load(m, bytes.b, 1, 0, 0, "points.stlxx"));
  EXPECT_EQ(m.CountPoints(), 3);
  std::string text = "solid x\n facet normal 0 0 1\n outer loop\n vertex 0 0 0\n";
  ZnModel other;
  // STL text with a ".model" extension goes to the model reader. The load still succeeds but makes
  // no points.
  ASSERT_TRUE(Load(other, std::vector<uint8_t>(text.begin(), text.end()), 1, 0, 0, "a.model"));
  EXPECT_EQ(other.CountPoints(), 0);
}
