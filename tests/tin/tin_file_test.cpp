// The native surface files: golden bytes of each form, round trips, the
// text form's numbering rules, history chunks, the load budget, saving
// rules, the fault file, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fileutil/buffered_file.h"
#include "platform/file_system.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"
#include "tin/history_step.h"
#include "tin/tin_block_reader.h"
#include "tin/tin_file_format.h"
#include "tin/tin_line_fields.h"
#include "tin/tin_line_pieces.h"
#include "tin_fixture.h"
#include "unirecord/record_forms.h"

namespace {

// Every path the tests read golden data from is built on this folder under the source tree, so the
// tests depend on the build passing the source root in ZN_SOURCE_DIR.
const std::string kData = std::string(ZN_SOURCE_DIR) + "/tests/tin/data/native/";

// ---- a canonical view of a surface, free of ids ---------------------------

using Xyz = std::tuple<double, double, double>;

// A surface reduced to sets of coordinates, so two surfaces compare equal whatever ids their
// points, edges and triangles were given, and whatever order they were stored in.
struct Shape {
  std::set<Xyz> points;
  // Each edge's ends are stored smaller-first, so an edge compares equal whichever way its points
  // were numbered in either surface.
  std::set<std::tuple<Xyz, Xyz, bool>> edges;             // lower, higher point, hard
  // A multiset, so two triangles with the same corners and colour (such as a folded pair) are both
  // counted rather than merged.
  std::multiset<std::tuple<Xyz, Xyz, Xyz, int>> triangles;  // vertices rotated to start lowest, colour

  // Each field is compared separately, so a test can also compare just one of them when a form
  // keeps only part of the surface.
  bool operator==(const Shape& o) const {
    return points == o.points && edges == o.edges && triangles == o.triangles;
  }
};

// Locations as the text form writes them (8 decimals) when `rounded`.
bool rounded = false;
// Rounds to the 8 decimals of the text form only while the global flag is set; for example
// 0.123456789 becomes 0.12345679, so a point read back from text still compares equal to the
// source.
double Round(double v) { return rounded ? std::round(v * 1e8) / 1e8 : v; }
// Every coordinate of the view passes through Round, so the rounding flag must be set before a
// view is taken and cleared after.
Xyz At(const ZnPoint* p) { return {Round(p->x), Round(p->y), Round(p->z)}; }

// `oriented`: keep the running direction of each triangle (forms that store
// edge references keep it; triangles by points may come back reversed).
Shape View(ZnTIN& tin, bool hardEdgesOnly = false, bool oriented = true) {
  // Triangles are found by walking Shapes(); ids for which GetTriangleVertices fails are left out
  // of the view.
  Shape s;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) s.points.insert(At(tin.GetPoint(id)));
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if (hardEdgesOnly && !e->IsHard()) continue;
    Xyz a = At(tin.GetPoint(e->Lower())), b = At(tin.GetPoint(e->Higher()));
    // The pair is sorted by coordinates rather than by point id, so the same edge from two
    // surfaces gives the same entry.
    s.edges.insert({std::min(a, b), std::max(a, b), e->IsHard()});
  }
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    int32_t v[3];
    // The corners are first filled from the vertices, then overwritten below with the start of
    // each signed edge, so the triangle's running direction comes from its edge references.
    if (!tin.GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
    std::vector<Xyz> xyz = {At(tin.GetPoint(v[0])), At(tin.GetPoint(v[1])), At(tin.GetPoint(v[2]))};
    // Running order from the signed edge references: start of each.
    ZnTri* t = tin.GetTriangle(id);
    for (int i = 0; i < 3; ++i) {
      // A signed reference gives both the edge, through its absolute value, and the direction the
      // triangle runs along it, through its sign.
      ZnUniEdge* e = tin.GetUniEdge(std::abs(t->edges[i]));
      // A positive reference runs from Lower to Higher, so its start is Lower; a negative one runs
      // backwards and starts at Higher.
      xyz[std::size_t(i)] = At(tin.GetPoint(t->edges[i] > 0 ? e->Lower() : e->Higher()));
    }
    // Sorting throws away the running direction, so a triangle read back reversed gives the same
    // entry as the original.
    if (!oriented) std::sort(xyz.begin(), xyz.end());
    // Rotating the lowest corner to the front keeps the cyclic order but fixes where it starts:
    // corners (B, C, A) with A lowest become (A, B, C).
    std::rotate(xyz.begin(), std::min_element(xyz.begin(), xyz.end()), xyz.end());
    // The colour is part of the key, so a triangle that comes back with a different colour no
    // longer matches.
    s.triangles.insert({xyz[0], xyz[1], xyz[2], t->colour});
  }
  return s;
}

// ---- files ----------------------------------------------------------------

std::string WriteForm(ZnTIN& tin, const std::string& path, int form) {
  // The text form (0) is opened in text mode and the binary forms in binary mode, so line endings
  // are translated only for text.
  std::FILE* f = std::fopen(path.c_str(), form == 0 ? "w" : "wb");
  EXPECT_TRUE(f);
  {
    // The buffered stream lives in its own block so it is flushed and destroyed before the FILE it
    // wraps is closed below.
    BufferedFile stream(f);
    tin.WriteTIN(f, &stream, form, 0, 0);
    stream.Flush();
  }
  std::fclose(f);
  // The whole written file comes back as a string, so a caller can compare bytes directly against
  // a golden file.
  return ReadWholeFile(path);
}

// The result of a load, together with everything the progress sink was given during it.
struct Loaded {
  bool ok;
  std::string sink;
};

std::string& SinkText() {
  // The sink lambda captures nothing, so the messages are gathered in this function-local static
  // rather than in the caller's state.
  static std::string text;
  return text;
}

Loaded Load(ZnTIN& tin, const std::string& path, int triangulate = 0) {
  // Cleared first so each Load returns only the messages of its own load.
  SinkText().clear();
  tin.SetQuiet(true);
  tin.SetProgressSink([](const char* text) { SinkText() += text; });
  // The second argument is passed through from the caller; the fault-file test passes 1 to
  // triangulate the loaded segments and 0 to keep edges only.
  bool ok = tin.LoadTIN(path.c_str(), triangulate);
  return {ok, SinkText()};
}

// The square of the golden files (see make_golden.py beside them).
void MakeGoldenSquare(ZnTIN& tin) {
  // The square's two triangles get distinct colours, one of them (300) beyond a single byte, and
  // the diagonal shared by them is made hard, so each form's handling of colour and hard flags
  // shows in its bytes.
  SquareSurface square(tin);
  tin.GetTriangle(square.lower)->colour = 300;
  tin.GetTriangle(square.upper)->colour = 5;
  tin.SetEdgeHard(square.diagonal);
}

void AddGoldenRevision(ZnTIN& tin) {
  // A three-point, one-triangle surface at elevation 5 is stored under the name "design" with the
  // number 2, which is how the tests select it again after a load.
  auto* stored = new ZnTIN;
  int32_t p[3] = {stored->AddPoint(0, 0, 5), stored->AddPoint(2, 0, 5), stored->AddPoint(0, 2, 5)};
  // The third edge is added from p[2] to p[0]; on the loaded revision it comes back as a negative
  // reference, so the golden test also checks that a reversed edge survives.
  int32_t e[3] = {stored->AddEdge(p[0], p[1]), stored->AddEdge(p[1], p[2]), stored->AddEdge(p[2], p[0])};
  stored->AddTriangle(e[0], e[1], e[2], 0, 1);
  tin.AddStoredSurface(stored, "design", 2);
}

// A few hundred triangulated points with breaklines, colours, marks, a
// revision and a recorded history.
void MakeRichSurface(ZnTIN& tin) {
  // A fixed seed makes the 300 points, and so the triangulation, the same on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(0, 100);
  // x and y are spread over 0..100 and z over 0..10.
  for (int i = 0; i < 300; ++i) tin.AddPoint(coordinate(random), coordinate(random), coordinate(random) / 10);
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  int n = 0;
  // Colours cycle through 0..399, which fits the 16-bit colour field and reaches values beyond one
  // byte.
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) tin.GetTriangle(id)->colour = int16_t(n++ % 400);
  n = 0;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id))
    if (n++ % 7 == 0) tin.SetEdgeHard(id);
  AddGoldenRevision(tin);
}

// Each test gets its own temporary folder for written files, and the console output is captured so
// tests can search it for messages.
class TinFileTest : public ::testing::Test {
 protected:
  TempFolder folder{"zn-tin-file"};
  ConsoleCapture console;
};

// ---- golden files ---------------------------------------------------------

TEST_F(TinFileTest, WriterProducesTheGoldenBytesOfEachForm) {
  // Each form is paired with its golden file; only the full form (1) carries the stored revision.
  struct Case {
    int form;
    bool revision;
    const char* golden;
  } cases[] = {{0, false, "square_text.tin"}, {1, true, "square_full.tin"}, {2, false, "square_compact.tin"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    ZnTIN tin;
    MakeGoldenSquare(tin);
    if (c.revision) AddGoldenRevision(tin);
    // The output is compared byte for byte, so any change to field order, padding or number
    // formatting in the writer fails here.
    EXPECT_EQ(WriteForm(tin, folder / "out.tin", c.form), ReadWholeFile(kData + c.golden));
  }
}

TEST_F(TinFileTest, GoldenFilesLoadToTheSquare) {
  ZnTIN expected;
  MakeGoldenSquare(expected);
  for (const char* name : {"square_text.tin", "square_full.tin"}) {
    SCOPED_TRACE(name);
    ZnTIN tin;
    // The text and full forms keep triangle direction, so they are compared with the oriented
    // view.
    ASSERT_TRUE(Load(tin, kData + name).ok) << tin.FileErrorText();
    EXPECT_EQ(tin.loadError, 0);
    EXPECT_EQ(tin.FileErrorText(), "");
    Shape got = View(tin), want = View(expected);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.triangles, want.triangles);
    // The text form carries no hard flags.
    if (std::string(name) == "square_full.tin") EXPECT_EQ(got.edges, want.edges);
  }
  // The compact form keeps triangles but not their direction, and only the hard edges, so it is
  // compared with the unoriented view and hard edges only.
  ZnTIN compact;
  ASSERT_TRUE(Load(compact, kData + "square_compact.tin").ok);
  EXPECT_EQ(View(compact, false, false).triangles, View(expected, false, false).triangles);
  EXPECT_EQ(View(compact, true).edges, View(expected, true).edges);
}

TEST_F(TinFileTest, GoldenFullFormBringsBackTheRevisionAndItsProperties) {
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, kData + "square_full.tin").ok);
  ASSERT_EQ(tin.CountStoredSurfaces(), 1);
  // The revision is selected by the same name and number it was stored under.
  ZnTIN* stored = tin.SelectStoredSurface("design", 2);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->CountPoints(), 3);
  EXPECT_EQ(stored->CountTriangles(), 1);
  // The third edge of the stored triangle runs against its own direction, so its reference must
  // come back negative.
  EXPECT_EQ(stored->GetTriangle(stored->Shapes().Next(0))->edges[2], -3);
}

// ---- round trips ----------------------------------------------------------

TEST_F(TinFileTest, EveryFormRoundTripsWhatItKeeps) {
  ZnTIN source;
  MakeRichSurface(source);
  // A setting different from the default, so the binary forms can be shown to carry it (checked
  // below).
  source.keepStructure = 1;
  // A tolerance well below the point spacing, so nothing merges on reload and the binary forms can
  // be shown to keep the exact value.
  source.SetTolerance(1e-5);
  Shape full = View(source);
  for (int form : {0, 1, 2}) {
    SCOPED_TRACE(form);
    std::string path = folder / ("round" + std::to_string(form) + ".tin");
    WriteForm(source, path, form);
    ZnTIN back;
    ASSERT_TRUE(Load(back, path).ok) << back.FileErrorText();
    EXPECT_EQ(back.loadError, 0) << back.FileErrorText();
    // Text writes 8 decimals, so only form 0 is compared at that precision.
    rounded = form == 0;
    // The compact form (2) keeps neither plain edges nor direction, so it is compared on hard
    // edges only and without orientation; the other forms keep both.
    Shape got = View(back, form == 2, form != 2);
    Shape want = View(source, form == 2, form != 2);
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.triangles, want.triangles);
    // The text form keeps every edge but drops hard flags, so only the edge count can be compared.
    if (form == 0) {
      // Text keeps every edge but no hard flags.
      EXPECT_EQ(back.CountEdges(), source.CountEdges());
      // Reset inside the text branch so the later forms compare exact coordinates.
      rounded = false;
    } else {
      EXPECT_EQ(got.edges, want.edges);
      EXPECT_EQ(back.GetTolerance(), 1e-5);
      EXPECT_EQ(back.keepStructure, 1);
      ASSERT_EQ(back.CountStoredSurfaces(), 1);
      ZnTIN* stored = back.SelectStoredSurface("design", 2);
      ASSERT_NE(stored, nullptr);
      // The revision is compared with the same orientation rule as the main surface of that form.
      EXPECT_EQ(View(*stored, false, form != 2).triangles,
                View(*source.SelectStoredSurface("design", 2), false, form != 2).triangles);
    }
  }
  (void)full;
}

TEST_F(TinFileTest, FullFormKeepsEdgeMarksAndIdsInOrder) {
  ZnTIN source;
  MakeGoldenSquare(source);
  // A mark on one edge only, so a form that shifted or dropped marks would put it on the wrong
  // edge or lose it.
  source.GetUniEdge(3)->mark = 0x5a;
  WriteForm(source, folder / "m.tin", 1);
  ZnTIN back;
  ASSERT_TRUE(Load(back, folder / "m.tin").ok);
  // The square has five edges and two triangles; each is looked up by the same id in both
  // surfaces, so the ids must come back in the order they were written.
  for (int id = 1; id <= 5; ++id) {
    ASSERT_NE(back.GetUniEdge(id), nullptr);
    EXPECT_EQ(back.GetUniEdge(id)->mark, source.GetUniEdge(id)->mark) << id;
    // The loaded edge's first point must be the source edge's lower point, so edges come back in
    // their stored direction.
    EXPECT_EQ(back.GetUniEdge(id)->first, source.GetUniEdge(id)->Lower());
  }
  for (int id = 1; id <= 2; ++id)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back.GetTriangle(id)->edges[i], source.GetTriangle(id)->edges[i]);
}

TEST_F(TinFileTest, TrueThreeDSurfaceStaysTrueThreeD) {
  // The surface is built with constructor argument 1; after a compact-form round trip IsTrue3D
  // must return 1 and the console must mention true 3D.
  ZnTIN source(1);
  SquareSurface square(source);
  WriteForm(source, folder / "3d.tin", 2);
  ZnTIN back;
  ASSERT_TRUE(Load(back, folder / "3d.tin").ok);
  EXPECT_EQ(back.IsTrue3D(), 1);
  EXPECT_NE(ConsoleCapture::Text().find("true 3D"), std::string::npos);
}

// ---- history --------------------------------------------------------------

// A step whose text form is exactly `bytes` long.
void AddStepOfLength(HistoryRecorder& recorder, uint32_t bytes) {
  // Tries names "s", "sn", "snn", ... up to 599 padding letters until the serialized step is
  // exactly the wanted length; if none matches, the test fails.
  for (int pad = 0; pad < 600; ++pad) {
    HistoryStep probe;
    probe.SetName(std::string(std::size_t(pad), 'n').insert(0, "s").c_str());
    probe.AddPoint("point", ZnPoint3{1.5, 2.5, 3.5});
    // The length is measured on a copy made with Assign, the same call that puts the step into the
    // recorder, so the measured record is the one that will be written.
    HistoryStep copy;
    copy.Assign(probe.GetRecord());
    ZnMemBlob blob;
    WriteRecord(blob, &copy.GetRecord(), 0);
    if (blob.GetLength() != bytes) continue;
    // Only a step of the exact length is recorded; the probes of other lengths are thrown away.
    HistoryStep* step = recorder.OpenStep();
    step->Assign(probe.GetRecord());
    recorder.CloseStep(step);
    return;
  }
  FAIL() << "no step of " << bytes << " bytes";
}

TEST_F(TinFileTest, HistoryRecordOfTwoFullChunksEndsWithAnEmptyChunk) {
  ZnTIN source;
  source.AttachHistoryRecorder(new HistoryRecorder);
  // 510 bytes is exactly two chunks of 255, the case that needs a closing chunk of length zero.
  AddStepOfLength(*source.GetHistoryRecorder(), 510);
  AddStepOfLength(*source.GetHistoryRecorder(), 100);
  std::string bytes = WriteForm(source, folder / "h.tin", 1);
  // Header and settings, then the chunks: 18/255, 18/255, 19/0, 19/100.
  std::size_t at = 2 + 255 + 2 + 9;
  ASSERT_GE(bytes.size(), at + 4 * 2 + 510 + 100);
  EXPECT_EQ(uint8_t(bytes[at]), 18);
  EXPECT_EQ(uint8_t(bytes[at + 1]), 255);
  // Each full chunk is 2 bytes of tag and length plus 255 bytes of payload.
  at += 257;
  EXPECT_EQ(uint8_t(bytes[at]), 18);
  at += 257;
  EXPECT_EQ(uint8_t(bytes[at]), 19);
  EXPECT_EQ(uint8_t(bytes[at + 1]), 0);
  // The zero-length chunk closes the first step; without it the reader could not tell where a step
  // that ends exactly at a chunk boundary stops.
  at += 2;
  EXPECT_EQ(uint8_t(bytes[at]), 19);
  EXPECT_EQ(uint8_t(bytes[at + 1]), 100);

  ZnTIN back;
  back.AttachHistoryRecorder(new HistoryRecorder);
  ASSERT_TRUE(Load(back, folder / "h.tin").ok);
  HistoryRecorder& got = *back.GetHistoryRecorder();
  ASSERT_EQ(got.CountSteps(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const HistoryStep* want = source.GetHistoryRecorder()->GetStep(i);
    EXPECT_STREQ(got.GetStep(i)->GetName(), want->GetName());
    ZnMemBlob a, b;
    WriteRecord(a, &got.GetStep(i)->GetRecord(), 0);
    WriteRecord(b, &want->GetRecord(), 0);
    // The records are compared as C strings, so this checks the text up to the first NUL.
    EXPECT_STREQ(a.GetData(), b.GetData());
    ZnPoint3 p;
    // The point value inside each step must survive the chunked write and read.
    ASSERT_TRUE(got.GetStep(i)->GetPoint("point", &p));
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.z, 3.5);
  }
}

TEST_F(TinFileTest, LoadingReplacesTheStepsTheLoadItselfRecorded) {
  ZnTIN source;
  MakeGoldenSquare(source);
  WriteForm(source, folder / "nohistory.tin", 1);
  ZnTIN back;
  // A recorder is attached before the load, so any steps the load records would show up here; the
  // file carries no history, so the count must be zero.
  back.AttachHistoryRecorder(new HistoryRecorder);
  ASSERT_TRUE(Load(back, folder / "nohistory.tin").ok);
  EXPECT_EQ(back.GetHistoryRecorder()->CountSteps(), 0u);
  // The square's four points must still be loaded even though the load's own steps are dropped.
  EXPECT_EQ(back.CountPoints(), 4);
}

// ---- the text form's rules ------------------------------------------------

TEST_F(TinFileTest, TextNumbersOnLinesAreIgnoredAndDuplicatesMerge) {
  // Points out of order with gaps, a duplicate location (both lines name
  // the same point), and a triangle using an edge against its direction.
  std::string text =
      "#Morwick DTM x\n"
      "PNT,40,0.0,0.0,0.0\n"
      "PNT,7,1.0,0.0,1.0\n"
      "PNT,2,1.0,1.0,2.0\n"
      "PNT,99,1.0,1.0,2.0\n"
      "EDG,9,1,2,0.0\n"
      "EDG,3,2,4,0.0\n"
      "EDG,1,1,3,0.0\n"
      "TRI,1,2,-3,12\n";
  // The leading numbers are ignored and lines are counted in order, so point 4 is the PNT,99 line,
  // which merges with point 3; the edges are then 1-2, 2-3 and 1-3.
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, folder.Write("t.tin", text)).ok);
  EXPECT_EQ(tin.CountPoints(), 3);
  EXPECT_EQ(tin.CountEdges(), 3);
  ASSERT_EQ(tin.CountTriangles(), 1);
  ZnTri* t = tin.GetTriangle(tin.Shapes().Next(0));
  // The triangle runs 1->2 on edge 1 and 2->3 on edge 2, then returns 3->1 along edge 3 against
  // its 1-3 direction, so the reference stays -3.
  EXPECT_EQ(t->edges[2], -3);
  EXPECT_EQ(t->colour, 12);
  EXPECT_EQ(tin.loadError, 0);
}

// A colour of -2 must come back as -2, so the text reader keeps the full signed 16-bit value.
TEST_F(TinFileTest, TextColourKeepsSixteenBits) {
  std::string text =
      "#Morwick DTM x\nPNT,1,0,0,0\nPNT,2,1,0,0\nPNT,3,0,1,0\nEDG,1,1,2,0\nEDG,2,2,3,0\nEDG,3,1,3,0\n"
      "TRI,1,2,-3,-2\n";
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, folder.Write("c.tin", text)).ok);
  EXPECT_EQ(tin.GetTriangle(1)->colour, -2);
}

// Point 4 at (2, 1) lies inside triangle 1-2-3, so triangles 1-2-3 and 1-2-4 lie on the same side
// of edge 1-2 and overlap.
TEST_F(TinFileTest, SurfaceFailingTheStructureChecksIsRebuiltUnlessKept) {
  // Two triangles folded over each other on edge 1-2.
  std::string text =
      "#Morwick DTM x\nPNT,1,0,0,0\nPNT,2,4,0,0\nPNT,3,2,3,0\nPNT,4,2,1,0\n"
      "EDG,1,1,2,0\nEDG,2,2,3,0\nEDG,3,1,3,0\nEDG,4,2,4,0\nEDG,5,1,4,0\n"
      "TRI,1,2,-3,0\nTRI,1,4,-5,0\n";
  ZnTIN rebuilt;
  ASSERT_TRUE(Load(rebuilt, folder.Write("fold.tin", text)).ok);
  // Without keepStructure the overlapping pair fails the checks and the load prints that it
  // rebuilds the surface.
  EXPECT_NE(ConsoleCapture::Text().find("Rebuilding TIN"), std::string::npos);

  // With keepStructure set before the load, the surface is kept exactly as read: no rebuild
  // message and both triangles still there.
  ZnTIN folded;
  folded.keepStructure = 1;
  // The capture is cleared so the search below sees only this load's output.
  ConsoleCapture::Text().clear();
  ASSERT_TRUE(Load(folded, folder.Write("fold.tin", text)).ok);
  EXPECT_EQ(ConsoleCapture::Text().find("Rebuilding TIN"), std::string::npos);
  EXPECT_EQ(folded.CountTriangles(), 2);
  // The flag travels in the binary form's settings.
  WriteForm(folded, folder / "kept.tin", 1);
  // The flag is not set on this surface; it comes only from the settings in the file, and the
  // folded triangles are kept.
  ZnTIN kept;
  ASSERT_TRUE(Load(kept, folder / "kept.tin").ok);
  EXPECT_EQ(ConsoleCapture::Text().find("Rebuilding TIN"), std::string::npos);
  EXPECT_EQ(View(kept).triangles, View(folded).triangles);
}

// ---- load reports and the load budget -------------------------------------

TEST_F(TinFileTest, LoadingIntoAFilledSurfaceReportsTheIncrease) {
  ZnTIN source;
  MakeGoldenSquare(source);
  WriteForm(source, folder / "sq.tin", 1);
  ZnTIN tin;
  // Ten points far from the square, so the load adds to a surface that is not empty.
  for (int i = 0; i < 10; ++i) tin.AddPoint(100 + i, 100, 0);
  Loaded r = Load(tin, folder / "sq.tin");
  ASSERT_TRUE(r.ok);
  // With points already present the report says "Added"; on an empty surface the same load says
  // "Loaded".
  EXPECT_NE(r.sink.find("Added 4 points and 5 edges\n"), std::string::npos) << r.sink;
  ZnTIN empty;
  r = Load(empty, folder / "sq.tin");
  EXPECT_NE(r.sink.find("Loaded 4 points and 5 edges\n"), std::string::npos) << r.sink;
}

TEST_F(TinFileTest, LoadLimitRestartsWithASmallerRadiusUntilThePointsFit) {
  ZnTIN source;
  // Points on a line at distances 1, 2, 4, ... 64 from the origin.
  for (int i = 0; i < 7; ++i) source.AddPoint(double(1 << i), 0, 0);
  source.AddPoint(0, 0, 0);
  source.Points().Get(1)->outputMark = 1;
  WriteForm(source, folder / "line.tin", 1);
  ZnTIN tin;
  // At most three points may be loaded around the origin; when more fall inside the radius the
  // load restarts with a smaller one.
  tin.SetLoadLimit(ZnPoint3{0, 0, 0}, 3);
  ASSERT_TRUE(Load(tin, folder / "line.tin").ok);
  // 64/1.41 = 45.4, 32/1.41 = 22.7, 16/1.41 = 11.3, 8/1.41 = 5.67, 4/1.41 = 2.84: {0, 1, 2} fit.
  EXPECT_EQ(tin.CountPoints(), 3);
  // With radius 2.84 only the points at 0, 1 and 2 lie inside, which meets the limit of three; the
  // radius the load ended with is kept in loadRadius.
  EXPECT_NEAR(tin.loadRadius, 4 / 1.41, 1e-12);
  // Points were left out because of the limit, so the load reports an error even though it returns
  // success.
  EXPECT_EQ(tin.loadError, 1);
}

TEST_F(TinFileTest, LoadLimitThatCannotBeMetStopsInsteadOfLooping) {
  ZnTIN source;
  source.AddPoint(0, 0, 0);
  source.AddPoint(5, 0, 0);
  WriteForm(source, folder / "two.tin", 1);
  ZnTIN tin;
  // A limit of zero cannot be met by any radius that still holds a point, so the load must give up
  // with an error rather than shrink the radius forever.
  tin.SetLoadLimit(ZnPoint3{0, 0, 0}, 0);
  ASSERT_TRUE(Load(tin, folder / "two.tin").ok);
  EXPECT_LE(tin.CountPoints(), 1);
  EXPECT_EQ(tin.loadError, 1);
  EXPECT_NE(tin.FileErrorText(), "");
}

// ---- foreign files and failures -------------------------------------------

int importerCalls = 0;
bool importerSawGrid = false;

TEST_F(TinFileTest, FilesInNoNativeFormGoToTheForeignImporter) {
  // 400 bytes that match no native form.
  std::string other = folder.Write("mesh.grd", std::string(400, 'x'));
  ZnTIN tin;
  // With the default importer the load fails and the console says the file is not in the native
  // format.
  EXPECT_FALSE(Load(tin, other).ok);
  EXPECT_NE(ConsoleCapture::Text().find("is not in Morwick TIN format"), std::string::npos);
  EXPECT_NE(tin.FileErrorText(), "");

  // The replacement importer counts its calls and records the grid flag it was given, and returns
  // 1 so the load succeeds.
  ZnTIN::ForeignImporter previous = ZnTIN::SetForeignImporter([](ZnTIN&, const char*, bool grid) {
    ++importerCalls;
    importerSawGrid = grid;
    return 1;
  });
  ZnTIN imported;
  EXPECT_TRUE(Load(imported, other).ok);
  EXPECT_EQ(importerCalls, 1);
  EXPECT_TRUE(importerSawGrid);
  // The previous importer is put back so later tests load with the default one.
  ZnTIN::SetForeignImporter(previous);
}

TEST_F(TinFileTest, MissingFileOrFolderFailsWithTheOpenMessage) {
  // Both a missing file and an existing folder must fail at open, and the error text must name the
  // path.
  for (std::string path : {folder / "absent.tin", folder.path()}) {
    SCOPED_TRACE(path);
    ConsoleCapture::Text().clear();
    ZnTIN tin;
    EXPECT_FALSE(Load(tin, path).ok);
    EXPECT_NE(ConsoleCapture::Text().find("\nError: unable to open file '"), std::string::npos);
    EXPECT_NE(tin.FileErrorText().find(path), std::string::npos);
  }
  ZnTIN tin;
  MakeGoldenSquare(tin);
  std::string dir = folder / "dir.tin";
  ASSERT_EQ(platform::MakeDirectory(dir.c_str()), 0);
  // Saving onto an existing directory returns 0 and sets the error text.
  EXPECT_EQ(tin.SaveTIN(dir.c_str(), 1, 1, 1, 1, 1), 0);
  EXPECT_NE(tin.FileErrorText(), "");
}

// ---- damaged binary files -------------------------------------------------

std::string Record(uint8_t tag, const std::string& payload) {
  // Tag byte, then a single length byte, then the payload; the length is kept in one byte, so
  // payloads must be at most 255 bytes.
  return std::string(1, char(tag)) + char(uint8_t(payload.size())) + payload;
}

std::string PointPayload(double x, double y, double z) {
  // 28 bytes: an int32 of 1 at offset 0, then x, y and z as doubles at offsets 4, 12 and 20.
  std::string p(28, '\0');
  tinfile::PutInt32(reinterpret_cast<uint8_t*>(&p[0]), 1);
  tinfile::PutDouble(reinterpret_cast<uint8_t*>(&p[4]), x);
  tinfile::PutDouble(reinterpret_cast<uint8_t*>(&p[12]), y);
  tinfile::PutDouble(reinterpret_cast<uint8_t*>(&p[20]), z);
  return p;
}

std::string Ints(std::initializer_list<int32_t> values, std::size_t size) {
  // Each value takes 4 bytes from the start and the rest stays zero; size must be at least four
  // bytes per value.
  std::string p(size, '\0');
  std::size_t at = 0;
  for (int32_t v : values) {
    tinfile::PutInt32(reinterpret_cast<uint8_t*>(&p[at]), v);
    at += 4;
  }
  return p;
}

// The first 257 bytes of a golden file, its header record, so a test body can be appended to a
// header the loader accepts.
std::string Header() { return ReadWholeFile(kData + "square_compact.tin").substr(0, 257); }

TEST_F(TinFileTest, DamagedBinaryRecordsAreLeftOutWithAReason) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Three good points follow each damaged record, so each case shows that the bad record is
  // dropped while the load goes on.
  std::string three = Record(1, PointPayload(0, 0, 0)) + Record(1, PointPayload(1, 0, 0)) +
                      Record(1, PointPayload(0, 1, 0));
  struct Case {
    const char* name;
    std::string body;
    int points, edges, triangles;
    const char* reason;  // in FileErrorText
  } cases[] = {
      {"nan elevation", Record(1, PointPayload(1, 2, nan)) + three, 3, 0, 0, "finite"},
      {"infinite x", Record(1, PointPayload(inf, 2, 3)) + three, 3, 0, 0, "load radius"},
      {"infinite z", Record(1, PointPayload(1, 2, -inf)) + three, 3, 0, 0, "load radius"},
      {"nan x", Record(1, PointPayload(nan, 2, 3)) + three, 3, 0, 0, "finite"},
      {"edge to point 99", three + Record(15, Ints({1, 1, 99}, 26)), 3, 0, 0, "edge"},
      {"edge to itself", three + Record(15, Ints({1, 2, 2}, 26)), 3, 0, 0, "edge"},
      {"edge to the most negative number", three + Record(2, Ints({1, 1, INT32_MIN}, 20)), 3, 0, 0, "edge"},
      {"triangle to edge -99", three + Record(15, Ints({1, 1, 2}, 26)) + Record(3, Ints({1, -99, 1}, 13)), 3,
       1, 0, "triangle"},
      {"triangle of edges that do not close",
       three + Record(1, PointPayload(5, 5, 0)) + Record(15, Ints({1, 1, 2}, 26)) +
           Record(15, Ints({2, 2, 3}, 26)) + Record(15, Ints({3, 3, 4}, 26)) + Record(3, Ints({1, 2, 3}, 13)),
       4, 3, 0, "triangle"},
      {"triangle by repeated points", three + Record(4, Ints({1, 1, 2}, 13)), 3, 0, 0, "triangle"},
      {"truncated point", three + std::string("\x01\x1c\x00\x00", 4), 3, 0, 0, "ends inside a point"},
      {"truncated triangle", three + std::string("\x04\x0d\x01\x00", 4), 3, 0, 0, "ends inside a triangle"},
      {"unknown tag is skipped", Record(99, std::string(40, '\x01')) + three + Record(4, Ints({1, 2, 3}, 13)), 3,
       3, 1, nullptr},
      {"nan tolerance", Record(20, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f\x01", 9)) + three, 3, 0, 0,
       "tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZnTIN tin;
    std::string path = folder.Write("bad.tin", Header() + c.body);
    Loaded r = Load(tin, path);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(tin.CountPoints(), c.points);
    EXPECT_EQ(tin.CountEdges(), c.edges);
    EXPECT_EQ(tin.CountTriangles(), c.triangles);
    // Each damaged case must report the byte offset and its reason, while the load still returns
    // success.
    if (c.reason) {
      EXPECT_EQ(tin.loadError, 1);
      EXPECT_NE(tin.FileErrorText().find("byte "), std::string::npos) << tin.FileErrorText();
      EXPECT_NE(tin.FileErrorText().find(c.reason), std::string::npos) << tin.FileErrorText();
    } else {
      EXPECT_EQ(tin.loadError, 0) << tin.FileErrorText();
    }
  }
}

TEST_F(TinFileTest, PlainEdgesTakeLateAttributesAndPropertiesNeedAnEqualsSign) {
  // Edge 1 is a plain edge, edge 2 comes from a different tag; the later attribute records name
  // edge -2 and the missing edge 77.
  std::string bytes = Header() + Record(1, PointPayload(0, 0, 0)) + Record(1, PointPayload(1, 0, 0)) +
                      Record(1, PointPayload(0, 1, 0)) + Record(2, Ints({1, 1, 2}, 20)) +
                      Record(10, Ints({2, 2, 3}, 20)) + Record(14, Ints({-2}, 4) + "\x21\x01") +
                      Record(14, Ints({77}, 4) + "\x01\x01") + Record(13, std::string("novalue\0", 8)) +
                      Record(13, std::string("k=v=w\0", 6));
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, folder.Write("late.tin", bytes)).ok);
  ASSERT_EQ(tin.CountEdges(), 2);
  // Only edge 2 takes the late attributes: it ends hard with mark 0x21, and the record naming edge
  // 77 changes nothing.
  EXPECT_FALSE(tin.GetUniEdge(1)->IsHard());
  EXPECT_TRUE(tin.GetUniEdge(2)->IsHard());
  EXPECT_EQ(tin.GetUniEdge(2)->mark, 0x21);
  // "novalue" has no equals sign and is dropped; "k=v=w" is split at its first equals sign, so the
  // value is "v=w".
  EXPECT_EQ(tin.Properties().CountValues(), 1);
  qsString value;
  ASSERT_TRUE(tin.Properties().GetString("k", value));
  EXPECT_STREQ(value.GetText(), "v=w");
}

TEST_F(TinFileTest, TruncatedPointReportsItsOffsetAndMessage) {
  std::string bytes = Header() + Record(1, PointPayload(0, 0, 0)) + std::string("\x01\x1c\x00", 3);
  ZnTIN tin;
  Loaded r = Load(tin, folder.Write("cut.tin", bytes));
  EXPECT_TRUE(r.ok);
  EXPECT_NE(r.sink.find("Internal Error: Unable to read Point\n"), std::string::npos);
  // The header is 257 bytes and the whole point record 30, so the cut record begins at byte 287.
  EXPECT_EQ(tin.FileErrorText().rfind("byte 287:", 0), 0u) << tin.FileErrorText();
}

TEST_F(TinFileTest, BlockReaderServesRecordsAcrossBlocks) {
  // A file of one and a half blocks, taken in every record length: each
  // record straddles a block end somewhere.
  std::string bytes(TinBlockReader::kBlock + TinBlockReader::kBlock / 2 + 7, 0);
  // i*7 alone repeats every 256 bytes; adding i/251 breaks that period, so a record served from
  // the wrong place fails the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 251) & 0xff);
  std::FILE* f = std::fopen(folder.Write("blocks.bin", bytes).c_str(), "rb");
  ASSERT_TRUE(f);
  TinBlockReader reader(f, long(bytes.size()));
  std::size_t at = 0, n = 1, got = 0;
  while (at + n <= bytes.size()) {
    const uint8_t* record = reader.Take(n, &got);
    ASSERT_NE(record, nullptr) << at;
    ASSERT_EQ(got, n);
    ASSERT_EQ(std::memcmp(record, bytes.data() + at, n), 0) << at;
    at += n;
    // The record lengths cycle through 1..257, so records start and end at every offset relative
    // to the block boundary.
    n = n % 257 + 1;
  }
  EXPECT_FALSE(reader.AtEnd());
  // The tail is shorter than the record asked for: consumed, not served.
  EXPECT_EQ(reader.Take(bytes.size() - at + 1, &got), nullptr);
  EXPECT_EQ(got, bytes.size() - at);
  EXPECT_TRUE(reader.AtEnd());
  // After the end, taking zero bytes gives the same pointer each time and reports zero bytes.
  EXPECT_EQ(reader.Take(0, &got), reader.Take(0, &got));
  EXPECT_EQ(got, 0u);
  std::fclose(f);
}

// The text readers take lines in pieces as fgets with a 255-byte buffer
// gives them: the same bytes, the same string each string function sees
// (a NUL ends it early), and the same file position after each piece.
TEST_F(TinFileTest, LinePiecesAreWhatFgetsReads) {
  std::string large;
  // Lines of 0 to 299 digits with a CRLF on every eleventh, until the text is more than 5000
  // pieces long, so pieces cross block ends and lines longer than the buffer are split.
  for (int i = 0; large.size() < TinLinePieces::kPieceLength * 5000; ++i)
    large += "PNT," + std::string(std::size_t(i * 37 % 300), char('0' + i % 10)) + (i % 11 ? "\n" : "\r\n");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"records", "#Morwick DTM\nPNT,1,2,3,4\nEDG,1,1,2,0\nTRI,1,2,3,0\n"},
      {"no newline at the end", "#h\nPNT,1,2,3,4"},
      {"lines of 253 to 256 bytes",
       "#h\n" + std::string(253, 'a') + "\n" + std::string(254, 'b') + "\n" + std::string(255, 'c') + "\n" +
           std::string(256, 'd') + "\n" + std::string(600, 'e') + "\n"},
      {"NUL bytes", std::string("#h\nPNT,1\0,2\nab\0\ncd\n\0\n", 22)},
      {"empty lines and CRLF", "\n\n\r\n#h\r\nPNT,1,2,3,4\r\n\r\n"},
      {"one byte", "x"},
      {"empty", ""},
      {"more than a block", large},
  };
  for (const Case& c : cases) {
    for (bool headerFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (headerFirst ? ", after the header" : ""));
      std::string path = folder.Write("pieces.txt", c.text);
      std::FILE* expected = std::fopen(path.c_str(), "r");
      std::FILE* actual = std::fopen(path.c_str(), "r");
      ASSERT_TRUE(expected && actual);
      char line[256], header[256];
      // When headerFirst is set, both handles read one line first, so the pieces start from a
      // position already moved by fgets.
      if (headerFirst) {
        std::fgets(line, 255, expected);
        std::fgets(header, 255, actual);
      }
      TinLinePieces pieces(actual);
      const char* piece;
      std::size_t length;
      long before = std::ftell(expected);
      int count = 0;
      while (std::fgets(line, 255, expected)) {
        ASSERT_TRUE(pieces.Next(piece, length)) << count;
        long after = std::ftell(expected);
        // After each piece the reader's position must equal ftell on the fgets handle, so a caller
        // can switch between the two.
        ASSERT_EQ(pieces.Position(), after) << count;
        ASSERT_EQ(length, std::strlen(line)) << count;
        // The bytes are compared up to the position change, which includes any bytes after a NUL
        // that strlen would not count.
        ASSERT_EQ(std::memcmp(piece, line, std::size_t(after - before)), 0) << count;
        // The piece must be NUL-terminated just where fgets ends its line.
        ASSERT_EQ(piece[after - before], '\0') << count;
        before = after;
        ++count;
      }
      EXPECT_FALSE(pieces.Next(piece, length));
      std::fclose(expected);
      std::fclose(actual);
    }
  }
}

TEST(TinTextTags, FoundWhereStrstrFindsThem) {
  // The texts cover a tag at the start, in the middle, repeated, overlapping like "PNTPNT,",
  // without its comma, and after a NUL, where strstr stops.
  const std::string pieces[] = {"PNT,1,2,3,4\n", "  EDG,1,2,3,0", "xxTRI,1", "EDG,PNT,TRI,", "TRI,EDG,PNT,",
                                "PNTPNT,", "PN,T,", "TRI,TRI,EDG,EDG,", ",,,PNT", "PNT", "PNT,", "EDGEDG,",
                                "TRIPNT,EDG", "", ",", "a,b,c,d,TRI,", std::string("ab\0PNT,", 7),
                                std::string("PNT,\0EDG,", 9)};
  for (const std::string& text : pieces) {
    SCOPED_TRACE(text);
    std::vector<char> piece(text.begin(), text.end());
    piece.push_back('\0');
    std::size_t length = std::strlen(piece.data());
    TinTextTags tags = FindTinTextTags(piece.data(), length);
    // Each tag must be the same pointer strstr returns, null included.
    EXPECT_EQ(tags.point, std::strstr(piece.data(), "PNT,"));
    EXPECT_EQ(tags.edge, std::strstr(piece.data(), "EDG,"));
    EXPECT_EQ(tags.triangle, std::strstr(piece.data(), "TRI,"));
  }
}

TEST_F(TinFileTest, BinarySurfaceLargerThanABlockLoadsWhole) {
  // 40,000 points of 30 bytes: records cross the block ends, and the load
  // must give every point its place and order.
  ZnTIN source;
  // 200 by 200 points, 40,000 in all.
  for (int j = 0; j < 200; ++j)
    for (int i = 0; i < 200; ++i) source.AddPoint(i * 0.5, j * 0.25, (i * j) % 17);
  std::string path = folder / "large.tin";
  // The file must be larger than one block, so some point records straddle a block end.
  ASSERT_GT(WriteForm(source, path, 1).size(), TinBlockReader::kBlock);
  ZnTIN back;
  ASSERT_TRUE(Load(back, path).ok);
  EXPECT_EQ(back.loadError, 0) << back.FileErrorText();
  ASSERT_EQ(back.CountPoints(), source.CountPoints());
  for (int id = source.Points().Next(0); id; id = source.Points().Next(id)) {
    const ZnPoint* p = back.GetPoint(id);
    ASSERT_NE(p, nullptr) << id;
    // Points are looked up by id in both surfaces, so each must come back with the same id as well
    // as the same location.
    ASSERT_EQ(At(p), At(source.GetPoint(id))) << id;
  }
}

// The text readers' number fields read what strtoll and strtod read: the
// same value and the same end, for the common forms and the odd ones.
TEST(TinLineFields, NumbersReadAsTheLibraryConversionsReadThem) {
  // The texts include overflowing integers, hex floats, infinities, NaN with payload, subnormal
  // and overflowing exponents, leading whitespace and signs, and text with no digits at all.
  const char* texts[] = {"0", "12,", "  \t+7", "-0", "00012x", "9223372036854775807", "9223372036854775808",
                         "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890", "",
                         "-", "+", " ,5", "+-5", "-+5", ".5", "5.", "-.5e1", "1.e5", "1.5e", "1e+", "1e-5x",
                         "2.5E+3", "0x1p3", "0X10", "inf", "-Infinity", "nan", "NAN(12)", "1e400", "-1e400",
                         "1e-400", "4.9e-324", "2.2250738585072011e-308", "0.30000000000000004",
                         "123456789.123456789123456789", "\v\f\r\n3.25", "1,2", "..5", "1..5", "e5",
                         "-0.0", "99999999999999999999e-20"};
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("'") + text + "'");
    int64_t integer = -1;
    LineFields f(text);
    char* end;
    long long expected = std::strtoll(text, &end, 10);
    // The field reports success exactly when strtoll consumed something, and then must give the
    // same value and stop at the same character.
    EXPECT_EQ(f.Integer(integer), end != text);
    if (end != text) {
      EXPECT_EQ(integer, expected);
      EXPECT_EQ(f.Position(), end);
    }
    double real = -1;
    LineFields g(text);
    double expectedReal = std::strtod(text, &end);
    EXPECT_EQ(g.Real(real), end != text);
    if (end != text) {
      if (std::isnan(expectedReal)) {
        EXPECT_TRUE(std::isnan(real));
      } else {
        // Bits are compared rather than values, so -0.0 must match -0.0 and not only 0.0, and
        // rounding must agree to the last bit.
        EXPECT_EQ(std::memcmp(&real, &expectedReal, sizeof real), 0) << real << " " << expectedReal;
      }
      EXPECT_EQ(g.Position(), end);
    }
  }
}

TEST_F(TinFileTest, EveryPrefixOfAGoldenFileLoadsSafely) {
  std::string whole = ReadWholeFile(kData + "square_full.tin");
  // Every third length after the 257-byte header, so cuts fall inside every kind of record.
  for (std::size_t n = 258; n < whole.size(); n += 3) {
    ZnTIN tin;
    Load(tin, folder.Write("prefix.tin", whole.substr(0, n)));
    // A cut file may load less but never more than the whole square's four points and two
    // triangles.
    EXPECT_LE(tin.CountPoints(), 4);
    EXPECT_LE(tin.CountTriangles(), 2);
  }
}

TEST_F(TinFileTest, DeeplyNestedStoredSurfacesStopWithAReason) {
  std::string bytes = Header();
  // The same two-byte record repeated 5000 times; the load must stop with an error naming nesting.
  for (int i = 0; i < 5000; ++i) bytes += std::string("\x07\x0d", 2);
  ZnTIN tin;
  Load(tin, folder.Write("deep.tin", bytes));
  EXPECT_EQ(tin.loadError, 1);
  EXPECT_NE(tin.FileErrorText().find("nested"), std::string::npos) << tin.FileErrorText();
}

TEST_F(TinFileTest, EmptyStoredSurfacesAreNotKept) {
  std::string bytes = Header();
  // 100 repeats of a four-byte pair; since the test expects none to be kept, each pair yields an
  // empty stored surface that the load discards.
  for (int i = 0; i < 100; ++i) bytes += std::string("\x07\x0d\x08\x0d", 4);
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, folder.Write("empty.tin", bytes)).ok);
  EXPECT_EQ(tin.CountStoredSurfaces(), 0);
}

TEST_F(TinFileTest, DamagedTextLinesAreLeftOutWithTheirLine) {
  std::string text =
      "#Morwick DTM x\n"
      "PNT,1,0,0,0\n"
      "PNT,2,1,0,nan\n"
      "PNT,3,1,1,0\n"
      "PNT,4,zero,0,0\n"
      "EDG,1,1,2,0\n"
      "EDG,2,1,3,0\n"
      "EDG,3,1,99999999999999999999,0\n"
      "TRI,1,2,-77,0\n"
      "TRI,1,2,-9223372036854775808,0\n";
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, folder.Write("bad.txt", text)).ok);
  // The NaN and "zero" points are dropped, so two points remain; edges or triangles naming dropped
  // points, the overflowing number, edge -77 or INT64_MIN are dropped.
  EXPECT_EQ(tin.CountPoints(), 2);
  EXPECT_EQ(tin.CountEdges(), 1);
  EXPECT_EQ(tin.CountTriangles(), 0);
  EXPECT_EQ(tin.loadError, 1);
  EXPECT_EQ(tin.FileErrorText().rfind("line 3:", 0), 0u) << tin.FileErrorText();
}

// ---- saving ---------------------------------------------------------------

TEST_F(TinFileTest, SaveChecksTheExtensionAgainstTheFormat) {
  struct Case {
    int format;
    const char* name;
    int result;
    const char* starts;  // of the written file
  } cases[] = {
      {0, "a.tin", 0, nullptr},
      {3, "a.txt", 0, nullptr},
      {2, "a", 0, nullptr},
      {1, "a.flt", 1, "#Tervox DTM"},
      {0, "a.FLT", 1, "#Tervox DTM"},
      {1, "a.TIN", 1, "#Morwick DTM"},
      {3, "a.tin", 1, "(binary)"},
      {7, "a.tin", 1, "#Tervox DTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.format));
    ZnTIN tin;
    MakeGoldenSquare(tin);
    std::string path = folder / c.name;
    // Any earlier file is removed so the open check below shows only what this save wrote.
    std::remove(path.c_str());
    EXPECT_EQ(tin.SaveTIN(path.c_str(), 1, 1, 1, 1, c.format), c.result);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f != nullptr, c.result == 1);
    if (f) std::fclose(f);
    if (c.result == 0) {
      EXPECT_NE(tin.FileErrorText(), "");
    } else if (c.format == 3) {
      // The binary save begins with two bytes before the header text, so the first ten bytes are
      // compared as raw bytes.
      EXPECT_EQ(ReadWholeFile(path).substr(0, 10), std::string("\0\xff#Morwick", 10));
    } else {
      EXPECT_EQ(ReadWholeFile(path).rfind(c.starts, 0), 0u);
    }
  }
}

TEST_F(TinFileTest, SavedTextAndFaultFileMatchTheGoldenFiles) {
  ZnTIN tin;
  MakeGoldenSquare(tin);
  // Format 1 saved to a .tin name writes the text form, byte for byte like the text golden file.
  ASSERT_EQ(tin.SaveTIN((folder / "s.tin").c_str(), 1, 1, 1, 1, 1), 1);
  EXPECT_EQ(ReadWholeFile(folder / "s.tin"), ReadWholeFile(kData + "square_text.tin"));
  ASSERT_EQ(tin.SaveTIN((folder / "s.flt").c_str(), 0, 0, 0, 1, 0), 1);
  EXPECT_EQ(ReadWholeFile(folder / "s.flt"), ReadWholeFile(kData + "square.flt"));
}

TEST_F(TinFileTest, PointsWithoutElevationNeverReachTheFile) {
  for (int format : {0, 1, 2, 3}) {
    SCOPED_TRACE(format);
    ZnTIN tin;
    SquareSurface square(tin);
    // One corner of the square is given the no-elevation value; saving must leave it out, leaving
    // three points.
    tin.GetPoint(square.p[3])->z = tinfile::kNoElevation;
    // Format 0 is saved with a .flt name and the rest with .tin, matching the pairs the save
    // accepts.
    std::string path = folder / (format ? "e.tin" : "e.flt");
    ASSERT_EQ(tin.SaveTIN(path.c_str(), 1, 1, 1, 1, format), 1);
    ZnTIN back;
    ASSERT_TRUE(Load(back, path).ok);
    for (int id = back.Points().Next(0); id; id = back.Points().Next(id))
      EXPECT_NE(back.GetPoint(id)->z, tinfile::kNoElevation);
    EXPECT_EQ(back.CountPoints(), 3);
    if (format != 0) EXPECT_EQ(back.CountTriangles(), format == 2 ? 1 : 1);
  }
}

TEST_F(TinFileTest, SaveSelectsTrianglesByCategory) {
  // Triangle `lower` category 1, `upper` category 0; every point of
  // category 0 so that `upper` is of the plain class.
  struct Case {
    int a, b;
    int triangles;
  } cases[] = {{1, 1, 2}, {1, 0, 1}, {0, 1, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + std::to_string(c.b));
    ZnTIN tin;
    SquareSurface square(tin);
    tin.GetTriangle(square.upper)->category = 0;
    // All points in category 0, so the upper triangle is of the plain class and the category
    // arguments alone decide which triangles are written.
    for (int32_t p : square.p) tin.GetPoint(p)->category = 0;
    ASSERT_EQ(tin.SaveTIN((folder / "cat.tin").c_str(), c.a, c.b, 0, 0, 3), 1);
    ZnTIN back;
    ASSERT_TRUE(Load(back, folder / "cat.tin").ok);
    EXPECT_EQ(back.CountTriangles(), c.triangles);
  }
}

TEST_F(TinFileTest, UnwritablePathIsRefused) {
  ZnTIN tin;
  MakeGoldenSquare(tin);
  // A path through folders that do not exist cannot be opened, so the save returns 0 and sets the
  // error text.
  EXPECT_EQ(tin.SaveTIN((folder / "no/such/dir/x.tin").c_str(), 1, 1, 1, 1, 1), 0);
  EXPECT_NE(tin.FileErrorText(), "");
}

// ---- the fault file as a segment list --------------------------------------

TEST_F(TinFileTest, FaultFileLoadsBackAsSegmentsAndTriangulates) {
  ZnTIN tin;
  // Loading with triangulate 1 turns the segments into a surface: the four points, five edges and
  // two triangles of the square, and the tolerance of 1e-4 from the file.
  ASSERT_TRUE(Load(tin, kData + "square.flt", 1).ok) << tin.FileErrorText();
  EXPECT_EQ(tin.CountPoints(), 4);
  EXPECT_EQ(tin.CountEdges(), 5);
  EXPECT_EQ(tin.CountTriangles(), 2);
  EXPECT_EQ(tin.GetTolerance(), 1e-4);
  ZnTIN edgesOnly;
  // With triangulate 0 only the segments are loaded, and no triangles are made.
  ASSERT_TRUE(Load(edgesOnly, kData + "square.flt", 0).ok);
  EXPECT_EQ(edgesOnly.CountTriangles(), 0);
}

TEST_F(TinFileTest, SegmentListStopsAtAnUnpairedLineAndSkipsBadPairs) {
  // Lines come in pairs, each starting with S; the second pair's "x" line cannot be read, so that
  // pair is skipped, and the last S line has no partner, so the reading stops there.
  std::string text =
      "#segments\n"
      "S0 0 0 tin\n 1 0 0\n"
      "S0 0 0 tin\n x\n"
      "S1 0 0 tin\n 0 1 0\n"
      "S5 5 5\n";
  ZnTIN tin;
  ASSERT_TRUE(Load(tin, folder.Write("seg.flt", text)).ok);
  // The origin appears in both good pairs and merges, leaving three points and two edges.
  EXPECT_EQ(tin.CountPoints(), 3);
  EXPECT_EQ(tin.CountEdges(), 2);
  EXPECT_EQ(tin.loadError, 1);
  EXPECT_EQ(tin.FileErrorText().rfind("line 4:", 0), 0u) << tin.FileErrorText();
}

}  // namespace
