// A load into an empty model answers merges and equal edges through its own
// look-ups: every fixture must give the very model the full searches give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model_test_support.h"
#include "tin/model_load_index.h"
#include "tin/zn_model.h"

using namespace model_test;

namespace {

struct Facet {
  float v[3][3];
};

std::vector<uint8_t> BinaryStl(const std::vector<Facet>& facets) {
  Bytes out;
  for (int i = 0; i < 80; ++i) out.U8(' ');
  out.I32(int32_t(facets.size()));
  for (const Facet& f : facets) {
    for (int k = 0; k < 3; ++k) out.F32(0);
    for (const auto& v : f.v)
      for (float c : v) out.F32(c);
    out.U8(0).U8(0);
  }
  return out.b;
}

// Every element with its links, in id order.
std::string Dump(ZnModel& m) {
  std::ostringstream out;
  out.precision(17);
  for (int id = m.Points().Next(0); id; id = m.Points().Next(id)) {
    const ZnPoint* p = m.GetPoint(id);
    out << "P" << id << " " << p->x << " " << p->y << " " << p->z << " :";
    for (int s = p->connect.Next(0); s; s = p->connect.Next(s)) out << " " << p->connect.Get(s);
    out << "\n";
  }
  for (int id = m.Edges().Next(0); id; id = m.Edges().Next(id)) {
    const ZnEdge* e = m.GetModelEdge(id);
    out << "E" << id << " " << e->first << " " << e->second << " " << e->value << " :";
    for (int s = e->shapes.Next(0); s; s = e->shapes.Next(s)) out << " " << e->shapes.Get(s)->GetId();
    out << "\n";
  }
  for (int id = m.Shapes().Next(0); id; id = m.Shapes().Next(id)) {
    const ZnShape* s = m.GetModelShape(id);
    out << "S" << id << " " << int(s->kind) << " " << int(s->group) << " " << s->colour << " :";
    for (int k = s->edges.Next(0); k; k = s->edges.Next(k)) out << " " << s->edges.Get(k);
    out << "\n";
  }
  return out.str();
}

// A fan of facets around one apex: the apex carries more edges than the
// scan limit, so equal edges are found through the table of ends.
std::vector<uint8_t> FanStl(int facets) {
  std::vector<Facet> fan;
  for (int i = 0; i < facets; ++i) {
    double a = 2 * M_PI * i / facets, b = 2 * M_PI * (i + 1) / facets;
    fan.push_back({{{0, 0, 1},
                    {float(std::cos(a)), float(std::sin(a)), 0},
                    {float(std::cos(b)), float(std::sin(b)), 0}}});
  }
  return BinaryStl(fan);
}

// Edges that list one shape more than once.
int EdgesRepeatingAShape(ZnModel& m) {
  int bad = 0;
  for (int id = m.Edges().Next(0); id; id = m.Edges().Next(id)) {
    const ZnEdge* e = m.GetModelEdge(id);
    std::vector<int32_t> seen;
    for (int s = e->shapes.Next(0); s; s = e->shapes.Next(s)) seen.push_back(e->shapes.Get(s)->GetId());
    std::sort(seen.begin(), seen.end());
    if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) ++bad;
  }
  return bad;
}

struct LookupCase {
  const char* name;
  const char* extension;
  std::vector<uint8_t> bytes;
};

std::vector<LookupCase> Cases() {
  std::vector<LookupCase> cases;
  cases.push_back({"fan_past_the_scan_limit", ".stl", FanStl(3 * ModelLoadIndex::kScanLimit)});
  // -0 and +0 are one location; a vertex within the tolerance of another
  // but not equal to it merges through the full search; a facet with a
  // repeated vertex names its one edge once.
  std::string ascii =
      "solid s\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex -0 -0 0\n   vertex 0.0000005 1 0\n   vertex 1 1 0\n  endloop\n endfacet\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex 1 0 0\n   vertex 1 1 0\n   vertex 1 0 0\n  endloop\n endfacet\n"
      "endsolid s\n";
  cases.push_back({"zeros_near_points_repeated_vertex", ".stl",
                   std::vector<uint8_t>(ascii.begin(), ascii.end())});
  // A location merged into one point, then a point made nearer to it: when
  // the location comes again the search answers with the nearer one.
  std::string nearer =
      "solid s\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex 0.0000009 0 0\n   vertex 1 1 0\n   vertex 0 2 0\n  endloop\n endfacet\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex 0.0000015 0 0\n   vertex 2 1 0\n   vertex 2 2 0\n  endloop\n endfacet\n"
      " facet normal 0 0 1\n  outer loop\n"
      "   vertex 0.0000009 0 0\n   vertex 3 3 0\n   vertex 3 4 0\n  endloop\n endfacet\n"
      "endsolid s\n";
  cases.push_back({"merged_location_then_a_nearer_point", ".stl",
                   std::vector<uint8_t>(nearer.begin(), nearer.end())});
  // Locations near two points 1.5 radii apart: near both (only the search
  // can tell), well inside one, inside one but near the radius's edge; then
  // a point too far out for the grid, after which every merge is a search.
  auto facet = [](const std::string& a, const std::string& b, const std::string& c) {
    return " facet normal 0 0 1\n  outer loop\n   vertex " + a + "\n   vertex " + b +
           "\n   vertex " + c + "\n  endloop\n endfacet\n";
  };
  std::string cluster = "solid s\n" + facet("0 0 0", "0.0000015 0 0", "0 1 0") +
                        facet("0.00000075 0 0", "1 1 0", "0 2 0") +
                        facet("0.0000004 0.0000001 0", "2 1 0", "2 2 0") +
                        facet("0.0000007 0 0", "3 1 0", "3 2 0") +
                        facet("0.0000011 0 -0.0000002", "3 3 0", "3 4 0") +
                        facet("1e13 0 0", "4 1 0", "4 2 0") +
                        facet("0.0000004 0.0000001 0", "2 1 0.0000003", "5 5 5") + "endsolid s\n";
  cases.push_back({"locations_near_points_and_far_out", ".stl",
                   std::vector<uint8_t>(cluster.begin(), cluster.end())});
  // A model file whose first point carries many edges, two of them with the
  // same ends and different values, one record repeating an equal edge, and
  // triangle faces and shape edges on top.
  Bytes file;
  file.Header();
  const int spokes = 2 * ModelLoadIndex::kScanLimit;
  file.Point(1, 0, 0, 0);
  for (int i = 0; i < spokes; ++i) file.Point(i + 2, std::cos(i), std::sin(i), 0.5 * i);
  int edge = 0;
  for (int i = 0; i < spokes; ++i) file.Edge(++edge, 1, i + 2, 0);
  file.Edge(++edge, 1, 2, 0.25);     // same ends, another value: a second edge
  file.Edge(++edge, 2, 1, -0.25);    // equal to the one before, seen from the other end
  file.Edge(++edge, 1, 3, 1e-7);     // equal to spoke 2 within 1e-6
  file.Shape(1, 1, 1, 0).ShapeEdge(1, 1).ShapeEdge(1, spokes + 1).ShapeEdge(1, 1);
  for (int i = 0; i + 1 < spokes; ++i) file.Triangle(1, i + 2, i + 3, 1, 7);
  file.Triangle(1, 2, 1, 1, 7);
  cases.push_back({"model_file_hub_with_valued_edges", ".mdl", file.b});
  // One edge named by more shape-edge records than the scan limit, some
  // naming a shape it lists already (before and after the edge is looked
  // up by set), and a triangle face on it named again by such records.
  Bytes crowd;
  crowd.Header().Point(1, 0, 0, 0).Point(2, 1, 0, 0).Point(3, 0, 1, 0).Edge(1, 1, 2, 0);
  const int sharing = 2 * ModelLoadIndex::kScanLimit;
  for (int s = 1; s <= sharing; ++s) {
    crowd.Shape(s, 1, 1, 0).ShapeEdge(s, 1);
    if (s == 3 || s == sharing) crowd.ShapeEdge(1, 1).ShapeEdge(s, 1);
  }
  crowd.Triangle(1, 2, 3, 1, 7).ShapeEdge(sharing + 1, 1).ShapeEdge(sharing + 1, 1);
  crowd.Shape(sharing + 2, 1, 1, 0).ShapeEdge(sharing + 2, 1).ShapeEdge(sharing + 2, 1);
  cases.push_back({"model_file_edge_shared_by_many_shapes", ".mdl", crowd.b});
  return cases;
}

}  // namespace

TEST(LoadLookups, GiveTheSameModelAsTheFullSearches) {
  for (const LookupCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(std::string("lookup_") + c.name + c.extension);
    WriteBytes(path, c.bytes);
    ZnModel full, fast;
    full.SetLoadLookups(false);
    ASSERT_TRUE(full.LoadModel(path.c_str(), 1, 0, true, 0));
    ASSERT_TRUE(fast.LoadModel(path.c_str(), 1, 0, true, 0));
    EXPECT_GT(fast.CountShapes(), 0);
    EXPECT_EQ(Dump(fast), Dump(full));
    // A face that names a vertex twice meets its one edge twice.
    EXPECT_EQ(EdgesRepeatingAShape(fast), 0);
  }
}

TEST(LoadLookups, FanApexGetsOneEdgePerSpokeAndSpokesAreShared) {
  const int facets = 3 * ModelLoadIndex::kScanLimit;
  std::string path = TempPath("lookup_fan_counts.stl");
  WriteBytes(path, FanStl(facets));
  ZnModel m;
  ASSERT_TRUE(m.LoadModel(path.c_str(), 1, 0, true, 0));
  EXPECT_EQ(m.CountPoints(), facets + 1);
  EXPECT_EQ(m.CountEdges(), 2 * facets);
  EXPECT_EQ(m.CountShapes(), facets);
  int32_t apex = m.FindPoint(0, 0, 1);
  ASSERT_NE(apex, 0);
  EXPECT_EQ(m.GetPoint(apex)->connect.CountItems(), facets);
}

TEST(LoadLookups, LoadIntoAModelWithPointsMergesWithThem) {
  std::string path = TempPath("lookup_nonempty.stl");
  WriteBytes(path, FanStl(8));
  ZnModel m;
  int32_t apex = m.AddPoint(0, 0, 1);
  int32_t a = m.AddPoint(0, 0, 0), b = m.AddPoint(1, 0, 0);
  int32_t spoke = m.AddEdge(apex, b);
  m.AddEdge(a, b);
  ASSERT_TRUE(m.LoadModel(path.c_str(), 1, 0, true, 0));
  EXPECT_EQ(m.FindPoint(0, 0, 1), apex);
  EXPECT_EQ(m.CountPoints(), 8 + 2);
  // The first facet's spoke from the apex to (1, 0, 0) is the edge made before.
  EXPECT_EQ(m.GetModelEdge(spoke)->shapes.CountItems(), 2);
}
