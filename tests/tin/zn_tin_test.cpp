/*
 * Unit tests for the triangulated surface. They build small surfaces through ZnTIN and
 * EditableZnTIN, then check point merging, edge and triangle identity, winding, cascading removal,
 * pool exhaustion, edge flips, observer hooks, history steps and stored surfaces. Most tests use
 * SquareSurface, a two-triangle square whose point, edge and triangle ids are read back by name.
 * ConsoleCapture is used to compare printed messages. Ids returned by the Add calls start at 1 and
 * most refusals return 0, so each test feeds those ids into later calls and asserts the counts
 * afterwards.
 */
#include "tin/zn_tin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tin/editable_zn_tin.h"
#include "tin/zn_edge.h"
#include "tin/plane_geometry.h"
#include "tin_fixture.h"

namespace {

// Quiet NaN used to feed coordinates that are not numbers into AddPoint.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each case adds two points, then checks whether the second merged into the first and what z the
// first ends with. At factor 1 the merge radius lies between 0.5e-6, which merges, and 2e-6, which
// does not; a factor of 3 widens it enough for 2e-6. A first z of at most about a hundredth of
// that tolerance counts as unset: 0 is replaced by the new 6, 2e-8 is kept, and a new z of 0 never
// replaces 1e-9.
TEST(ZnTINPoints, MergingAndTheZReplacementRule) {
  const struct {
    const char* what;
    ZnPoint3 first, second;
    double factor;
    bool merges;
    double zAfter;  // of the first point
  } cases[] = {
      {"far apart", {0, 0, 5}, {1, 0, 6}, 1, false, 5},
      {"within tolerance keeps z", {0, 0, 5}, {0.5e-6, 0, 6}, 1, true, 5},
      {"z about 0 takes the new z", {0, 0, 0}, {0.5e-6, 0, 6}, 1, true, 6},
      {"z just above tolerance / 100 stays", {0, 0, 2e-8}, {0, 0, 6}, 1, true, 2e-8},
      {"new z 0 never replaces", {0, 0, 1e-9}, {0, 0, 0}, 1, true, 1e-9},
      {"outside tolerance", {0, 0, 5}, {2e-6, 0, 5}, 1, false, 5},
      {"a factor widens the radius", {0, 0, 5}, {2e-6, 0, 5}, 3, true, 5},
      {"planar: another z at the same place merges", {3, 3, 1}, {3, 3, 9}, 1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZnTIN tin;
    tin.Points().SetSuppressReports(true);
    int32_t a = tin.AddPoint(c.first.x, c.first.y, c.first.z);
    int32_t b = tin.AddPoint(c.second.x, c.second.y, c.second.z, c.factor);
    ASSERT_EQ(a, 1);
    // A merge returns the id of the point already there, so b equals a; otherwise the next free
    // id, 2, is given.
    EXPECT_EQ(b, c.merges ? a : 2);
    EXPECT_EQ(tin.CountPoints(), c.merges ? 1 : 2);
    EXPECT_DOUBLE_EQ(tin.GetPoint(a)->z, c.zAfter);
    // The point is still found where it is after its z changed.
    EXPECT_EQ(tin.FindPoint(c.first.x, c.first.y, c.zAfter), a);
  }
}

TEST(ZnTINPoints, CoordinatesThatAreNotNumbersMakeNoPoint) {
  ZnTIN tin;
  // Any NaN or infinite coordinate is refused with id 0 and leaves the point count unchanged.
  EXPECT_EQ(tin.AddPoint(0, 0, kNaN), 0);
  EXPECT_EQ(tin.AddPoint(kNaN, 0, 1), 0);
  EXPECT_EQ(tin.AddPoint(0, std::numeric_limits<double>::infinity(), 1), 0);
  EXPECT_EQ(tin.CountPoints(), 0);
  int32_t id = tin.AddPoint(0, 0, 0);
  EXPECT_EQ(tin.AddPoint(0, 0, kNaN), id);  // merges, and the NaN is not taken
  // A z of 0 would be replaced on a merge, but a NaN z is never taken, so it stays 0.
  EXPECT_EQ(tin.GetPoint(id)->z, 0);
}

TEST(ZnTINPoints, TrueThreeDimensionalSurfacesCompareZ) {
  ZnTIN tin;
  // In true 3D mode z takes part in matching, so (1,1,1) and (1,1,5) stay distinct points.
  tin.SetTrue3D();
  EXPECT_EQ(tin.IsTrue3D(), 1);
  int32_t a = tin.AddPoint(1, 1, 1);
  int32_t b = tin.AddPoint(1, 1, 5);
  EXPECT_NE(a, b);
  EXPECT_EQ(tin.FindPoint(1, 1, 5), b);
  // From (1,1,4) the point at z 5 is 1 away and the one at z 1 is 3 away, so b wins within radius
  // 10; within 0.5 neither qualifies and 0 comes back.
  EXPECT_EQ(tin.FindClosestPoint(1, 1, 4, 10), b);
  EXPECT_EQ(tin.FindClosestPoint(1, 1, 4, 0.5), 0);
}

TEST(ZnTINEdges, AddFindAndRefuse) {
  ZnTIN tin;
  int32_t a = tin.AddPoint(0, 0, 0), b = tin.AddPoint(1, 0, 0);
  // Joining a point to itself gives -1, unlike the 0 used for other refusals.
  EXPECT_EQ(tin.AddEdge(a, a), -1);
  int32_t e = tin.AddEdge(b, a);
  EXPECT_EQ(e, 1);
  // An existing edge is returned for either order of its ends, so the count stays 1.
  EXPECT_EQ(tin.AddEdge(a, b), e);
  EXPECT_EQ(tin.AddEdge(b, a), e);
  EXPECT_EQ(tin.FindEdge(a, b), e);
  EXPECT_EQ(tin.CountEdges(), 1);
  // The positive direction runs from the lower id to the higher.
  ZnUniEdge* edge = tin.GetUniEdge(e);
  // first keeps the end given first (b), while GetValue(0) and GetValue(1) give the lower and
  // higher ids; indexes outside 0..1 give kNoValue.
  EXPECT_EQ(edge->first, b);
  EXPECT_EQ(edge->GetValue(0), a);
  EXPECT_EQ(edge->GetValue(1), b);
  EXPECT_EQ(edge->GetValue(2), kNoValue);
  EXPECT_EQ(edge->GetValue(-1), kNoValue);
  // Find returns 1 for the edge on a's connect list.
  EXPECT_EQ(tin.GetPoint(a)->connect.Find(e), 1);
}

TEST(ZnTINTriangles, SameTriangleTwiceAndTakenSides) {
  ZnTIN tin;
  SquareSurface s(tin);
  // The fixture builds a lower and an upper triangle on one shared diagonal; both must exist and
  // differ.
  ASSERT_GT(s.lower, 0);
  ASSERT_GT(s.upper, 0);
  EXPECT_NE(s.lower, s.upper);
  // The same three edges in any rotation, or all negated in reverse order, name the existing lower
  // triangle, which is returned instead of a new one.
  EXPECT_EQ(tin.AddTriangle(s.bottom, s.right, s.diagonal, 0, 1), s.lower);
  EXPECT_EQ(tin.AddTriangle(s.diagonal, s.bottom, s.right, 0, 0), s.lower);
  EXPECT_EQ(tin.AddTriangle(-s.diagonal, -s.right, -s.bottom, 0, 0), s.lower);
  EXPECT_EQ(tin.CountTriangles(), 2);

  // A third triangle on the diagonal, whose both sides are taken.
  int32_t far = tin.AddPoint(3, 0.5, 0);
  int32_t e1 = tin.AddEdge(s.p[0], far), e2 = tin.AddEdge(far, s.p[2]);
  // With both triangles present each side of the diagonal is already taken, so a third triangle on
  // it is refused with 0.
  EXPECT_EQ(tin.AddTriangle(s.diagonal, e2, e1, 0, 1), 0);
  EXPECT_EQ(tin.CountTriangles(), 2);
  // One edge named twice, a missing edge, a zero reference.
  EXPECT_EQ(tin.AddTriangle(s.bottom, s.bottom, s.right, 0, 0), 0);
  EXPECT_EQ(tin.AddTriangle(s.bottom, s.right, 999, 0, 0), 0);
  EXPECT_EQ(tin.AddTriangle(s.bottom, 0, s.right, 0, 0), 0);
}

TEST(ZnTINTriangles, ClockwiseIsStoredCounterClockwise) {
  ZnTIN tin;
  int32_t a = tin.AddPoint(0, 0, 0), b = tin.AddPoint(1, 0, 0), c = tin.AddPoint(0, 1, 0);
  int32_t ab = tin.AddEdge(a, b), bc = tin.AddEdge(b, c), ca = tin.AddEdge(c, a);
  // Given against the edges' directions; chained head to tail this runs
  // a -> c -> b, clockwise.
  int32_t id = tin.AddTriangle(-ca, -bc, -ab, 0, 1);
  ASSERT_GT(id, 0);
  ZnTri* tri = tin.GetTriangle(id);
  // Chained (ca, -bc, -ab), then negated with the second and third swapped.
  EXPECT_EQ(tri->edges[0], -ca);
  EXPECT_EQ(tri->edges[1], ab);
  EXPECT_EQ(tri->edges[2], bc);
  int32_t v[3];
  // GetTriangleVertices returns 1 once the three edges close into a triangle.
  ASSERT_EQ(tin.GetTriangleVertices(id, &v[0], &v[1], &v[2]), 1);
  // Start points of the stored references, in order, wind counter-clockwise.
  auto start = [&](int32_t ref) {
    const ZnUniEdge* e = tin.GetUniEdge(std::abs(ref));
    return tin.GetPoint(ref > 0 ? e->Lower() : e->Higher())->Location();
  };
  EXPECT_GT(SignedArea(start(tri->edges[0]), start(tri->edges[1]), start(tri->edges[2])), 0);
  // Each edge holds the triangle on the side its reference names.
  for (int32_t ref : tri->edges) {
    const ZnUniEdge* e = tin.GetUniEdge(std::abs(ref));
    // The positive side of an edge stores the triangle id, the negative side its negation.
    EXPECT_EQ(ref > 0 ? e->positive : e->negative, ref > 0 ? id : -id);
  }
  // Without orient the clockwise order is kept.
  ZnTIN plain;
  a = plain.AddPoint(0, 0, 0), b = plain.AddPoint(1, 0, 0), c = plain.AddPoint(0, 1, 0);
  ab = plain.AddEdge(a, b), bc = plain.AddEdge(b, c), ca = plain.AddEdge(c, a);
  // orient is 0 here, so the winding stays clockwise; the references are still chained head to
  // tail, which turns the first one into ca.
  id = plain.AddTriangle(-ca, -bc, -ab, 0, 0);
  EXPECT_EQ(plain.GetTriangle(id)->edges[0], ca);
  EXPECT_EQ(plain.GetTriangle(id)->edges[1], -bc);
}

TEST(ZnTINRemoval, CascadesAndLeavesReusableHoles) {
  ZnTIN tin;
  SquareSurface s(tin);
  // Point 1 ends three edges and touches both triangles.
  tin.RemovePoint(s.p[0]);
  // Removing the point takes its three edges (bottom, left, diagonal) and, with them, both
  // triangles, leaving right and top.
  EXPECT_EQ(tin.CountPoints(), 3);
  EXPECT_EQ(tin.CountEdges(), 2);
  EXPECT_EQ(tin.CountTriangles(), 0);
  EXPECT_EQ(tin.GetPoint(s.p[0]), nullptr);
  EXPECT_EQ(tin.GetUniEdge(s.bottom), nullptr);
  EXPECT_EQ(tin.GetUniEdge(s.left), nullptr);
  EXPECT_EQ(tin.GetUniEdge(s.diagonal), nullptr);
  // The surviving edges no longer name the removed triangles.
  EXPECT_FALSE(tin.GetUniEdge(s.right)->HasTriangle());
  EXPECT_FALSE(tin.GetUniEdge(s.top)->HasTriangle());
  // The holes are taken again: the point's id and edge ids come back.
  int32_t again = tin.AddPoint(0, 0, 0);
  EXPECT_EQ(again, s.p[0]);
  // Freed edge ids come back in no asserted order, so they are compared as a set.
  std::set<int32_t> reused{tin.AddEdge(again, s.p[1]), tin.AddEdge(again, s.p[2]),
                           tin.AddEdge(again, s.p[3])};
  EXPECT_EQ(reused, (std::set<int32_t>{s.bottom, s.left, s.diagonal}));
  // The rebuilt triangle takes one of the two freed triangle ids.
  int32_t t = tin.AddTriangle(tin.FindEdge(again, s.p[1]), s.right, tin.FindEdge(again, s.p[2]), 0, 1);
  EXPECT_TRUE(t == s.lower || t == s.upper);

  // Removing a triangle with its orphaned edges.
  ZnTIN other;
  SquareSurface o(other);
  // With true, the lower triangle's edges left without any triangle, bottom and right, go with it.
  other.RemoveShape(o.lower, true);
  EXPECT_EQ(other.CountTriangles(), 1);
  EXPECT_EQ(other.GetUniEdge(o.bottom), nullptr);
  EXPECT_EQ(other.GetUniEdge(o.right), nullptr);
  EXPECT_NE(other.GetUniEdge(o.diagonal), nullptr);  // still under the upper triangle
  // Removing the diagonal takes the upper triangle too, but top and left stay as bare edges: 5 - 2
  // - 1 = 2.
  other.RemoveEdge(o.diagonal);
  EXPECT_EQ(other.CountTriangles(), 0);
  EXPECT_EQ(other.CountEdges(), 2);
}

TEST(ZnTINRemoval, ReferenceSurfaceLosesItsLink) {
  ZnTIN tin;
  auto* reference = new ZnTIN;
  // The reference surface holds a point at the same place as the one later added to tin and
  // removed.
  int32_t r = reference->AddPoint(2, 2, 0);
  reference->GetPoint(r)->SetLink(7);
  tin.SetReferenceSurface(reference);
  tin.RemovePoint(tin.AddPoint(2, 2, 0));
  // Removing the matching point in tin clears the link on the reference point to 0.
  EXPECT_EQ(reference->GetPoint(r)->GetLink(), 0);
}

TEST(ZnTINPools, ExhaustionSetsTheLowMemoryFlag) {
  ZnTIN tin;
  // One row of point storage: AddPoint returns 0 once it is full and the low memory flag is set;
  // the test expects more than 1000 points in a row and stops at 100000 as a guard.
  tin.PointPool()->SetRowLimit(1);
  int32_t id = 0, last = 0;
  int made = 0;
  while ((id = tin.AddPoint(made, 0, 0)) != 0) {
    last = id;
    ++made;
    ASSERT_LT(made, 100000);
  }
  EXPECT_TRUE(tin.IsLowMemory());
  EXPECT_GT(made, 1000);
  EXPECT_EQ(tin.CountPoints(), made);
  // Freed storage is used again.
  tin.RemovePoint(last);
  EXPECT_NE(tin.AddPoint(-5, 0, 0), 0);

  // With no edge rows AddEdge returns 0, not the -1 given for a self-loop.
  tin.EdgePool()->SetRowLimit(0);
  EXPECT_EQ(tin.AddEdge(1, 2), 0);
  tin.EdgePool()->SetRowLimit(1);
  int32_t e1 = tin.AddEdge(1, 2), e2 = tin.AddEdge(2, 3), e3 = tin.AddEdge(1, 3);
  // The product is positive only if all three ids are.
  ASSERT_GT(e1 * e2 * e3, 0);
  // A failed triangle allocation leaves no count and no triangle reference on its edges.
  tin.ShapePool()->SetRowLimit(0);
  EXPECT_EQ(tin.AddTriangle(e1, e2, e3, 0, 1), 0);
  EXPECT_EQ(tin.CountTriangles(), 0);
  EXPECT_FALSE(tin.GetUniEdge(e1)->HasTriangle());
}

TEST(ZnTINTriangles, CorruptedTriangleIsReportedAndSkipped) {
  ConsoleCapture console;
  ZnTIN tin;
  int32_t p[6];
  for (int i = 0; i < 6; ++i) p[i] = tin.AddPoint(i, i * i, 0);
  // Three edges that share no point: accepted, but they bound nothing.
  int32_t id = tin.AddTriangle(tin.AddEdge(p[0], p[1]), tin.AddEdge(p[2], p[3]),
                               tin.AddEdge(p[4], p[5]), 0, 0);
  // With orient 0 the disjoint edges are accepted as a triangle.
  ASSERT_GT(id, 0);
  int32_t a = -1, b = -1, c = -1;
  // Resolving the vertices fails: 0 is returned, the outputs stay at -1, one corruption message is
  // printed and the triangle stays unresolved.
  EXPECT_EQ(tin.GetTriangleVertices(id, &a, &b, &c), 0);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(console.Text(),
            "Internal structure of the TIN appears corrupted. Please re-make TIN file.\n");
  EXPECT_FALSE(tin.GetTriangle(id)->IsResolved());
  tin.RemoveShape(id, true);  // a caller can still take it away
  EXPECT_EQ(tin.CountTriangles(), 0);
  // true also removes its three orphaned edges, so no edge is left.
  EXPECT_EQ(tin.CountEdges(), 0);
}

TEST(ZnTINMissingIds, EveryOperationFailsQuietly) {
  ZnTIN tin;
  SquareSurface s(tin);
  // Ids that are missing, negative, zero or at the int32 limits; each call must fail without
  // changing the surface.
  const int32_t bad[] = {0, -1, 999, 2147483647, -2147483647};
  for (int32_t id : bad) {
    SCOPED_TRACE(id);
    int32_t a = 0, b = 0, c = 0;
    EXPECT_EQ(tin.FindEdge(id, s.p[0]), 0);
    EXPECT_EQ(tin.FindEdge(s.p[0], id), 0);
    // Skipped if the id equals p[0], since joining a point to itself gives -1, not 0.
    if (id != s.p[0]) EXPECT_EQ(tin.AddEdge(s.p[0], id), 0);
    EXPECT_EQ(tin.AddEdge(id, s.p[1]), 0);
    EXPECT_EQ(tin.AddTriangle(id, s.bottom, s.right, 0, 1), 0);
    EXPECT_EQ(tin.AddTriangle(s.bottom, id, s.right, id, 1), 0);
    EXPECT_EQ(tin.GetTriangleVertices(id, &a, &b, &c), 0);
    EXPECT_FALSE(tin.FlipEdge(id, 1));
    EXPECT_EQ(tin.GetPoint(id), nullptr);
    EXPECT_EQ(tin.GetUniEdge(id), nullptr);
    EXPECT_EQ(tin.GetTriangle(id), nullptr);
    EXPECT_EQ(tin.Points().FindClosest(id), 0);
    tin.RemovePoint(id);
    tin.RemoveEdge(id);
    tin.RemoveShape(id, true);
    tin.MovePoint(id, ZnPoint3{5, 5, 5});
    tin.SetPointZ(id, 5);
    tin.SetEdgeHard(id);
    tin.ClearEdgeHard(id);
    tin.SetEdgeHeld(id);
    tin.ClearEdgeHeld(id);
    tin.Points().RemoveFromTree(id);
    tin.Points().Remove(id);
    tin.IndexTriangle(id);
  }
  EXPECT_FALSE(tin.ResolveTriangle(nullptr));
  // A null point makes Distance return kNoValue.
  EXPECT_EQ(tin.Points().Distance(nullptr, tin.GetPoint(1)), kNoValue);
  // Nothing changed.
  EXPECT_EQ(tin.CountPoints(), 4);
  EXPECT_EQ(tin.CountEdges(), 5);
  EXPECT_EQ(tin.CountTriangles(), 2);
  ZnTIN empty;
  // An empty surface finds nothing at any radius.
  EXPECT_EQ(empty.FindPoint(0, 0, 0), 0);
  EXPECT_EQ(empty.FindClosestPoint(0, 0, 0, 1e9), 0);
}

TEST(ZnTINEdges, FlipEdge) {
  ZnTIN tin;
  SquareSurface s(tin);
  // A second argument of 0 only asks whether the flip is possible; the diagonal stays.
  EXPECT_TRUE(tin.FlipEdge(s.diagonal, 0));
  EXPECT_EQ(tin.FindEdge(s.p[0], s.p[2]), s.diagonal);  // asked only
  tin.GetTriangle(s.lower)->colour = 12;
  // A real flip replaces the diagonal p[0]-p[2] by p[1]-p[3] with triangles on both sides, and the
  // surface still reports colours.
  EXPECT_TRUE(tin.FlipEdge(s.diagonal, 1));
  EXPECT_EQ(tin.FindEdge(s.p[0], s.p[2]), 0);
  int32_t other = tin.FindEdge(s.p[1], s.p[3]);
  ASSERT_GT(other, 0);
  EXPECT_EQ(tin.CountTriangles(), 2);
  ZnUniEdge* e = tin.GetUniEdge(other);
  EXPECT_NE(e->negative, 0);
  EXPECT_NE(e->positive, 0);
  EXPECT_EQ(tin.HasColours(), 1);
  // An edge on the outline, a hard edge, a held edge.
  EXPECT_FALSE(tin.FlipEdge(s.bottom, 1));
  tin.SetEdgeHard(other);
  // Hard and held edges refuse to flip until the flag is cleared.
  EXPECT_FALSE(tin.FlipEdge(other, 1));
  tin.ClearEdgeHard(other);
  tin.SetEdgeHeld(other);
  EXPECT_FALSE(tin.FlipEdge(other, 1));
  tin.ClearEdgeHeld(other);
  EXPECT_TRUE(tin.FlipEdge(other, 0));

  // A concave quadrilateral: the other diagonal would leave it.
  ZnTIN dart;
  // c at (0.5, 0.5) lies inside triangle a b d, so the quadrilateral a b c d is concave at c and
  // the diagonal b-d would run outside it.
  int32_t a = dart.AddPoint(0, 0, 0), b = dart.AddPoint(2, 0, 0), c = dart.AddPoint(0.5, 0.5, 0),
          d = dart.AddPoint(0, 2, 0);
  int32_t ac = dart.AddEdge(a, c);
  dart.AddTriangle(dart.AddEdge(a, b), dart.AddEdge(b, c), ac, 0, 1);
  dart.AddTriangle(ac, dart.AddEdge(c, d), dart.AddEdge(d, a), 0, 1);
  EXPECT_FALSE(dart.FlipEdge(ac, 1));
  EXPECT_EQ(dart.CountTriangles(), 2);
}

TEST(ZnTINEdges, ReverseEdgeKeepsTheTrianglesConsistent) {
  ZnTIN tin;
  SquareSurface s(tin);
  ZnUniEdge* diagonal = tin.GetUniEdge(s.diagonal);
  int32_t negative = diagonal->negative, positive = diagonal->positive;
  std::swap(diagonal->first, diagonal->second);  // as a renumbering would
  // ReverseEdge then swaps the two sides and negates them, so each triangle keeps a reference of
  // the right sign.
  diagonal->ReverseEdge(&tin);
  EXPECT_EQ(diagonal->negative, -positive);
  EXPECT_EQ(diagonal->positive, -negative);
  // The triangle that was on the negative side now sits on the positive side and names the edge
  // with a positive reference.
  ZnTri* was = tin.GetTriangle(-negative);
  bool found = false;
  for (int32_t ref : was->edges) found |= ref == s.diagonal;
  EXPECT_TRUE(found);
}

// One observer call: the hook name and the id it reported; == lets EXPECT_EQ compare whole
// vectors.
struct Event {
  std::string what;
  int32_t id;
  bool operator==(const Event& o) const { return what == o.what && id == o.id; }
};

// Records every hook in call order; removal hooks also check that the object passed still carries
// the reported id.
class Recorder : public ZnTINObserver {
 public:
  void TriangleAdded(int32_t id, ZnTri*) override { events.push_back({"tri+", id}); }
  void TriangleRemoved(int32_t id, ZnTri* tri) override {
    // Removal hooks run before the object is taken apart.
    EXPECT_EQ(tri->GetId(), id);
    events.push_back({"tri-", id});
  }
  void EdgeAdded(int32_t id, ZnUniEdge*) override { events.push_back({"edge+", id}); }
  void EdgeRemoved(int32_t id, ZnUniEdge* edge) override {
    EXPECT_EQ(edge->GetId(), id);
    events.push_back({"edge-", id});
  }
  void PointAdded(int32_t id, ZnPoint*) override { events.push_back({"point+", id}); }
  void PointMoved(int32_t id) override { events.push_back({"point~", id}); }
  void PointRemoved(int32_t id, ZnPoint* point) override {
    EXPECT_EQ(point->GetId(), id);
    events.push_back({"point-", id});
  }
  std::vector<Event> events;
};

TEST(EditableZnTIN, HooksReachTheObserverInOrder) {
  EditableZnTIN tin;
  Recorder recorder;
  tin.SetObserver(&recorder);
  tin.AddPoint(9, 9, 9);  // not observed yet
  // Hooks reach the observer only after EnableObserver(true), not on SetObserver alone.
  tin.EnableObserver(true);
  int32_t a = tin.AddPoint(0, 0, 0), b = tin.AddPoint(1, 0, 0), c = tin.AddPoint(0, 1, 0);
  int32_t ab = tin.AddEdge(a, b), bc = tin.AddEdge(b, c), ca = tin.AddEdge(c, a);
  int32_t t = tin.AddTriangle(ab, bc, ca, 0, 1);
  tin.MovePoint(c, ZnPoint3{0, 2, 0});
  tin.RemovePoint(a);
  // Removing a announces the point first, then edge ab, the triangle and edge ca; bc is not
  // removed because it does not end at a.
  const std::vector<Event> expected = {
      {"point+", a},  {"point+", b},  {"point+", c}, {"edge+", ab},  {"edge+", bc},
      {"edge+", ca},  {"tri+", t},    {"point~", c}, {"point-", a},  {"edge-", ab},
      {"tri-", t},    {"edge-", ca}};
  EXPECT_EQ(recorder.events, expected);
}

TEST(EditableZnTIN, NewTrianglesTakeTheReferenceColour) {
  auto* reference = new ZnTIN;
  // The colour surface is the fixture square with colours 3 and 4 on its two triangles.
  SquareSurface r(*reference);
  reference->GetTriangle(r.lower)->colour = 3;
  reference->GetTriangle(r.upper)->colour = 4;
  EditableZnTIN tin;
  tin.SetColourSurface(reference);
  // A small triangle near (0.9, 0.1) lies under the lower triangle and takes colour 3; the one
  // near (0.1, 0.9) lies under the upper one and takes 4.
  int32_t a = tin.AddPoint(0.9, 0.1, 0), b = tin.AddPoint(0.95, 0.1, 0), c = tin.AddPoint(0.95, 0.2, 0);
  int32_t t = tin.AddTriangle(tin.AddEdge(a, b), tin.AddEdge(b, c), tin.AddEdge(c, a), 0, 1);
  EXPECT_EQ(tin.GetTriangle(t)->colour, 3);
  a = tin.AddPoint(0.1, 0.9, 0), b = tin.AddPoint(0.2, 0.9, 0), c = tin.AddPoint(0.1, 0.95, 0);
  t = tin.AddTriangle(tin.AddEdge(a, b), tin.AddEdge(b, c), tin.AddEdge(c, a), 0, 1);
  EXPECT_EQ(tin.GetTriangle(t)->colour, 4);
}

TEST(ZnTINHistory, StepsNamePointsByLocation) {
  ZnTIN tin;
  auto* recorder = new HistoryRecorder;
  tin.AttachHistoryRecorder(recorder);
  // No history is reported right after attaching, before any recorded change.
  EXPECT_EQ(tin.HasHistory(), 0);
  SquareSurface s(tin);
  tin.AddPoint(0, 0, 0);  // a merge is recorded too
  // The fixture's steps plus the merge make five, the merge being the last, a create_point.
  ASSERT_EQ(recorder->CountSteps(), 5u);
  EXPECT_STREQ(recorder->GetStep(4)->GetName(), "create_point");
  tin.SetEdgeHard(s.diagonal);
  tin.ClearEdgeHard(s.diagonal);
  tin.RemoveShape(s.lower, false);
  tin.RemovePoint(s.p[3]);
  std::vector<std::string> names;
  for (std::size_t i = 5; i < recorder->CountSteps(); ++i) names.push_back(recorder->GetStep(i)->GetName());
  // Removing point 4 removes the upper triangle before the point's step closes.
  EXPECT_EQ(names, (std::vector<std::string>{"edge_set_hard", "edge_clear_hard", "remove_shape",
                                             "remove_shape", "remove_point"}));
  ZnPoint3 centre, end;
  // The remove_shape step for the lower triangle records its centre, which the test expects at
  // (2/3, 1/3, 1).
  ASSERT_TRUE(recorder->GetStep(7)->GetPoint("center", &centre));
  EXPECT_DOUBLE_EQ(centre.x, 2.0 / 3);
  EXPECT_DOUBLE_EQ(centre.y, 1.0 / 3);
  EXPECT_DOUBLE_EQ(centre.z, 1.0);
  // The set-hard step records an end of the edge as point2, with x 1.
  ASSERT_TRUE(recorder->GetStep(5)->GetPoint("point2", &end));
  EXPECT_EQ(end.x, 1);
  EXPECT_EQ(tin.HasHistory(), 1);

  // With additions off, new points and set-hard changes are not recorded, while clearing a flag
  // still is.
  recorder->SetRecordAdditions(false);
  std::size_t before = recorder->CountSteps();
  tin.AddPoint(7, 7, 7);
  tin.SetEdgeHard(s.right);
  EXPECT_EQ(recorder->CountSteps(), before);
  tin.ClearEdgeHard(s.right);  // clearing is always recorded
  EXPECT_EQ(recorder->CountSteps(), before + 1);

  // An absorbing step collects the point removal and its cascaded steps, so the count grows by
  // exactly one.
  HistoryStep* absorbing = recorder->OpenStep(true);
  absorbing->SetName("import");
  tin.RemovePoint(s.p[1]);
  recorder->CloseStep(absorbing);
  EXPECT_EQ(recorder->CountSteps(), before + 2);
}

TEST(ZnTINState, ClearAndTeardownRelease) {
  ZnTIN tin;
  tin.SetTolerance(1e-3);
  // A hub point with more edges than its inline slots hold.
  int32_t hub = tin.AddPoint(0, 0, 0);
  for (int i = 0; i < 20; ++i) tin.AddEdge(hub, tin.AddPoint(std::cos(i), std::sin(i), 0));
  // Twenty edges exceed the inline slots, so the hub's connect list spills into overflow storage.
  EXPECT_TRUE(tin.GetPoint(hub)->connect.HasOverflow());
  tin.RecentTriangles().Add(1);
  tin.BuildTriangleIndex();
  // Clear drops points, edges and the triangle index but keeps the tolerance; loadLimit then reads
  // the int32 maximum and ids start again at 1.
  tin.Clear();
  EXPECT_EQ(tin.CountPoints(), 0);
  EXPECT_EQ(tin.CountEdges(), 0);
  EXPECT_EQ(tin.GetTriangleIndex(), nullptr);
  EXPECT_EQ(tin.GetTolerance(), 1e-3);  // kept by Clear
  EXPECT_EQ(tin.loadLimit, 2147483647);
  EXPECT_EQ(tin.AddPoint(5, 5, 5), 1);
  // The destructor releases the rows whole; the hub's overflow list is
  // freed (the leak checker sees it otherwise).
  auto* big = new ZnTIN;
  int32_t centre = big->AddPoint(0, 0, 0);
  // Thirty edges on one point force the overflow list that teardown has to free.
  for (int i = 0; i < 30; ++i) big->AddEdge(centre, big->AddPoint(i + 1, 0, 0));
  big->Release();
}

TEST(ZnTINState, StoredSurfaces) {
  ZnTIN tin;
  // Three design revisions are stored out of order, plus one survey.
  for (int revision : {1, 3, 2}) tin.AddStoredSurface(new ZnTIN, "design", revision);
  tin.AddStoredSurface(new ZnTIN, "survey", 7);
  // Revision -1 picks the highest revision, 3, and marks it active.
  ZnTIN* latest = tin.SelectStoredSurface("design", -1);
  ASSERT_NE(latest, nullptr);
  int32_t value = 0;
  latest->Properties().GetLong("revision", value);
  EXPECT_EQ(value, 3);
  latest->Properties().GetLong("active", value);
  EXPECT_EQ(value, 1);
  // Selecting another revision clears the active flag on the previous one; an unknown revision
  // gives nullptr.
  ZnTIN* second = tin.SelectStoredSurface("design", 2);
  ASSERT_NE(second, nullptr);
  latest->Properties().GetLong("active", value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(tin.SelectStoredSurface("design", 9), nullptr);
  // Removal by name returns how many were removed, leaving only the survey.
  EXPECT_EQ(tin.RemoveStoredSurfaces("design"), 3);
  EXPECT_EQ(tin.CountStoredSurfaces(), 1);
}

TEST(ZnTINState, TriangleIndexAndRecentLimit) {
  ZnTIN tin;
  // A strip of triangles.
  const int n = 60;
  std::vector<int32_t> lower(n + 1), upper(n + 1);
  for (int i = 0; i <= n; ++i) {
    lower[i] = tin.AddPoint(i, 0, 0);
    upper[i] = tin.AddPoint(i, 1, 0);
  }
  for (int i = 0; i < n; ++i) {
    int32_t d = tin.AddEdge(lower[i], upper[i + 1]);
    tin.AddTriangle(tin.AddEdge(lower[i], lower[i + 1]), tin.AddEdge(lower[i + 1], upper[i + 1]), d, 0, 1);
    tin.AddTriangle(d, tin.AddEdge(upper[i + 1], upper[i]), tin.AddEdge(upper[i], lower[i]), 0, 1);
  }
  EXPECT_EQ(tin.CountTriangles(), 2 * n);
  // The recent limit starts at 3 and doubles while its square is below the triangle count: 3 (9),
  // 6 (36), then 12 stays since 144 >= 120.
  EXPECT_EQ(tin.RecentTriangles().GetLimit(), 12);  // 3 doubled while its square < count
  tin.BuildTriangleIndex();
  RegionQuadTree* index = tin.GetTriangleIndex();
  // Capacity is count * 5 / 4 + 10: 120 * 5 / 4 + 10 = 160.
  EXPECT_EQ(index->GetCapacity(), 2 * n * 5 / 4 + 10);
  // The box at (10.5, 0.5) lies on the diagonal of square 10, so only the two triangles sharing it
  // overlap.
  int found = index->FindOverlapping(ZnPlanBox{10.5, 0.5, 10.5, 0.5});
  EXPECT_EQ(found, 2);
  // Entering triangles up to the capacity rebuilds the index.
  for (int i = 0; i < 40; ++i) tin.IndexTriangle(1);
  EXPECT_NE(tin.GetTriangleIndex()->GetUsed(), 0);
  EXPECT_LT(tin.GetTriangleIndex()->GetUsed(), tin.GetTriangleIndex()->GetCapacity());
}

TEST(ZnObjects, BaseBehaviour) {
  ConsoleCapture console;
  // ZnPoint has no Compare of its own, so the base prints a notice and returns 0.
  ZnPoint p(1, 2, 3);
  EXPECT_STREQ(p.GetClassName(), "ZnPoint");
  // Index 2 gives z (3); index 3 is past the end and gives kNoValue.
  EXPECT_EQ(p.GetValue(2), 3);
  EXPECT_EQ(p.GetValue(3), kNoValue);
  EXPECT_EQ(p.Compare(&p), 0);
  EXPECT_EQ(console.Text(), "call to virtual ZnObject::Compare\n");
  // Clone copies the coordinates; the copy is released through Release.
  ZnObject* copy = p.Clone();
  EXPECT_EQ(static_cast<ZnPoint*>(copy)->y, 2);
  copy->Release();
  ZnTopoObject plain(2);
  EXPECT_EQ(plain.GetValue(0), kNoValue);
  ZnTri tri(4, -5, 6);
  EXPECT_EQ(tri.GetValue(1), -5);
  // A triangle index beyond its three edges gives 0.0, not kNoValue.
  EXPECT_EQ(tri.GetValue(3), 0.0);
  ZnEdge modelEdge(7, 3, 0.5);
  // The model edge gives the negation of its third constructor value at index 2.
  EXPECT_EQ(modelEdge.GetValue(2), -0.5);
  modelEdge.AddConnect(4);
  // A repeated AddConnect is ignored, so one shape is listed.
  modelEdge.AddConnect(4);
  EXPECT_EQ(modelEdge.shapes.CountItems(), 1);
  modelEdge.RemoveConnect(4);
  EXPECT_EQ(modelEdge.shapes.CountItems(), 0);
  ZnUniEdge edge(1, 2);
  // The sign of a connect picks the side: -4 goes to negative, 5 to positive.
  edge.AddConnect(-4);
  edge.AddConnect(5);
  EXPECT_EQ(edge.negative, -4);
  EXPECT_EQ(edge.positive, 5);
  // RemoveConnect matches by size, so 4 clears the -4 on the negative side.
  edge.RemoveConnect(4);
  EXPECT_EQ(edge.negative, 0);
  EXPECT_EQ(edge.positive, 5);
}

}  // namespace
