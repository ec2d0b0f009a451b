/*
 * Keeps a triangulated surface: points in a spatial tree that merges locations within a tolerance,
 * edges that record the triangle on each side as a signed id, and triangles built from three
 * signed edge references, with edges and triangles placed in pool storage. Each addition or
 * removal updates the point's edge list or the edge's side ids, clears any classification the
 * touched points and shapes had, and calls an empty hook that derived classes can override. Point
 * creation and removal, hard-edge changes and triangle removal are written as history steps
 * between OpenStep and CloseStep. Other surfaces can be kept as stored surfaces, chosen by mark
 * and revision.
 */
#include "tin/zn_tin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/plane_geometry.h"

namespace {
// Deletes an id from a classification set; free when the set is empty,
// which it is on every hot path.
void Forget(ZnSetLongEx& set, int32_t id) {
  if (set.GetCount() == 0) return;
  if (int slot = set.Find(id)) set.Remove(slot);
}

// True when the point is either end of the edge; AddTriangle uses it to find references that point
// the wrong way.
bool IsEndOf(int32_t point, const ZnUniEdge* edge) {
  return point == edge->first || point == edge->second;
}
}  // namespace

ZnTIN::ZnTIN(int true3D) : true3D_(true3D) {
  Init();
  // Set after Init, so by default points within 1e-6 of each other merge.
  tolerance_ = 1e-6;
}

ZnTIN::~ZnTIN() { DestroyInPlace(); }

std::size_t ZnTIN::GetMemoryUsed() const {
  // The base's figure already includes the base's own size; that size is swapped for this class's,
  // so the object's bytes are counted once.
  std::size_t bytes = ZnBasicModel::GetMemoryUsed() - sizeof(ZnBasicModel) + sizeof(*this);
  bytes += recentTriangles_.StorageSize() + deferredEdges_.StorageSize();
  for (int slot = storedSurfaces_.Next(0); slot; slot = storedSurfaces_.Next(slot))
    bytes += storedSurfaces_.Get(slot)->GetMemoryUsed();
  return bytes;
}

// ---- life cycle -----------------------------------------------------------

void ZnTIN::Init() {
  boundsMin_ = boundsMax_ = ZnPoint3{0, 0, 0};
  failedBreaklines = crossingBreaklines = 0;
  averageSpacing = 0;
  frame = 0;
  slowSearches = outlineRebuilds = 0;
  loadReference = ZnPoint3{0, 0, 0};
  // 2147483647 is the largest int32_t, so loads are not capped until SetLoadLimit lowers it.
  loadLimit = 2147483647;
  loadRadius = 9754610577899710.0;
  loadError = 0;
  points_.SetBucketSize(40, false);
  // The point tree compares in plan unless the model is true 3D.
  points_.SetPlanar(!true3D_);
  // The work queue is made once and afterwards only emptied, so it outlives Clear.
  if (!workQueue_) workQueue_ = std::make_unique<ZnQueueLong>();
  workQueue_->Clear();
  // Fresh pools sized for one point, one edge and one triangle; NewEdge and NewTriangle take their
  // storage from them.
  MakePools(sizeof(ZnPoint), sizeof(ZnUniEdge), sizeof(ZnTri));
  history_.reset();
}

void ZnTIN::DiscardContents() {
  // The pools are released whole below, so no object is released one by
  // one; only points whose edge lists outgrew their inline slots own heap
  // storage of their own.
  FreezePools(true);
  // Shapes and edges leave their lists without being freed one by one, since their storage goes
  // with the pools.
  shapes_.Abandon();
  edges_.Abandon();
  for (int id = points_.Next(0); id; id = points_.Next(id)) {
    ZnPoint* p = points_.Get(id);
    if (p->connect.HasOverflow()) p->DestroyInPlace();
  }
  points_.AbandonAll();
  ReleasePools();
  // The triangle index, the overview and the work queue hold ids that no longer name anything once
  // the contents are gone.
  DropTriangleIndex();
  overview_.reset();
  if (workQueue_) workQueue_->Clear();
  recentTriangles_.Clear();
  // The recent-triangle list starts small again; AddTriangle doubles its limit as triangles
  // accumulate.
  recentTriangles_.SetLimit(3);
  deferredEdges_.Clear();
  for (int pair = 0; pair < 2; ++pair) {
    classifiedPoints_[pair].Clear();
    classifiedShapes_[pair].Clear();
  }
  outline_.clear();
  storedSurfaces_.Clear();
  lowMemory_ = 0;
}

void ZnTIN::Clear() {
  // Leaves an empty, usable model: contents are discarded, then the counters, pools and queue are
  // set up again.
  DiscardContents();
  Init();
}

void ZnTIN::DestroyInPlace() {
  // Unlike Clear, the pools are not rebuilt, and the reference surface and the history are
  // released as well.
  DiscardContents();
  if (referenceSurface_) referenceSurface_->Release();
  referenceSurface_ = nullptr;
  history_.reset();
}

// ---- points ---------------------------------------------------------------

int32_t ZnTIN::FindPoint(double x, double y, double z) {
  // A look-up merges nothing, so it reports no vertical edge.
  return points_.FindWithin(x, y, z, tolerance_, 0, nullptr, true);
}

int32_t ZnTIN::FindPoint(const ZnPoint& point) {
  return points_.FindWithin(point.x, point.y, point.z, tolerance_, point.GetId(), nullptr, true);
}

int32_t ZnTIN::FindClosestPoint(double x, double y, double z, double radius) {
  // The nearest point at any distance, kept only when its squared distance is within the squared
  // radius; e.g. radius 2 accepts a squared distance up to 4.
  int32_t id = points_.FindClosest(x, y, z);
  if (!id) return 0;
  ZnPoint probe(x, y, z);
  double d2 = points_.Distance(&probe, points_.Get(id));
  return d2 <= radius * radius ? id : 0;
}

int32_t ZnTIN::FindClosestPoint(const ZnPoint& point, double radius) {
  int32_t id = points_.FindClosest(point.x, point.y, point.z, point.GetId());
  if (!id) return 0;
  double d2 = points_.Distance(&point, points_.Get(id));
  return d2 <= radius * radius ? id : 0;
}

int32_t ZnTIN::AddPoint(double x, double y, double z, double factor) {
  // The step is opened whether or not a point results and is closed on every path below.
  HistoryStep* step = OpenStep();
  if (step && RecordingAdditions()) {
    step->SetName("create_point");
    step->AddPoint("point", ZnPoint3{x, y, z});
  }
  int32_t id = 0;
  // A location off the plan cannot be indexed or compared.
  if (std::isfinite(x) && std::isfinite(y)) {
    double radius = tolerance_ * factor;
    // A point already within tolerance times factor is reused rather than duplicated.
    id = points_.FindWithin(x, y, z, radius);
    if (id) {
      ZnPoint* found = points_.Get(id);
      // A found point whose height is under a hundredth of the tolerance takes the new non-zero
      // height, leaving the tree and re-entering so the tree matches; e.g. with tolerance 1e-6 a
      // point at z 5e-9 found for z 12 becomes z 12.
      if (z != 0 && !std::isnan(z) && std::fabs(found->z) < tolerance_ * 0.01) {
        points_.RemoveFromTree(id);
        found->SetZ(z);
        points_.ReInsert(found, radius);
      }
    } else if (!std::isnan(z)) {
      if (ZnPoint* point = NewPoint(x, y, z)) {
        id = points_.Insert(point, radius);
        OnPointAdded(id, point);
      }
    }
  }
  CloseStep(step);
  return id;
}

void ZnTIN::ForgetPoint(int32_t id) {
  // Both classification sets lose the id, so no classification outlasts a change to the point.
  Forget(classifiedPoints_[0], id);
  Forget(classifiedPoints_[1], id);
}

void ZnTIN::ForgetShape(int32_t id) {
  Forget(classifiedShapes_[0], id);
  Forget(classifiedShapes_[1], id);
}

void ZnTIN::RemovePoint(int32_t id) {
  ZnPoint* p = points_.Get(id);
  if (!p) return;
  ForgetPoint(id);
  HistoryStep* step = OpenStep();
  if (step) {
    step->SetName("remove_point");
    step->AddPoint("point", p->Location());
  }
  // The hook runs while the point still has its edges and location.
  OnPointRemoved(id, p);
  // The first listed edge is taken each time, because RemoveEdge takes it off this list.
  while (int slot = p->connect.Next(0)) {
    int32_t edge = p->connect.Get(slot);
    RemoveEdge(edge);
    // An id that names no edge would never leave the list by itself.
    if (p->connect.Get(slot) == edge) p->connect.Remove(slot);
  }
  // A point at the same location on the reference surface loses its link to this one.
  if (referenceSurface_) {
    if (int32_t other = referenceSurface_->FindPoint(p->x, p->y, p->z))
      referenceSurface_->GetPoint(other)->SetLink(0);
  }
  points_.RemoveFromTree(id);
  // The list's own Remove is named directly, with false so the object is not freed there;
  // FreePoint frees it after the tree entry is gone.
  points_.ZnTopoList<ZnPoint>::Remove(id, false);
  FreePoint(p);
  CloseStep(step);
}

void ZnTIN::MovePoint(int32_t id, const ZnPoint3& location) {
  ZnPoint* p = points_.Get(id);
  if (!p) return;
  // The point leaves the tree and re-enters at the new location so the spatial index matches it;
  // no history step is written.
  points_.RemoveFromTree(id);
  p->SetXYZ(location);
  points_.ReInsert(p, tolerance_);
  OnPointMoved(id);
}

void ZnTIN::SetPointZ(int32_t id, double z) {
  ZnPoint* p = points_.Get(id);
  if (!p) return;
  points_.RemoveFromTree(id);
  p->SetZ(z);
  points_.ReInsert(p, tolerance_);
  OnPointMoved(id);
}

// ---- edges ----------------------------------------------------------------

ZnUniEdge* ZnTIN::NewEdge(int32_t a, int32_t b) {
  // Null when the edge pool gives no storage; the edge is marked as living in pool storage.
  void* storage = TakeStorage(edgePool_.get());
  if (!storage) return nullptr;
  auto* edge = new (storage) ZnUniEdge(a, b);
  edge->SetPooled(true);
  return edge;
}

int32_t ZnTIN::FindEdge(int32_t a, int32_t b) const {
  const ZnPoint* p = points_.Get(a);
  // 0 for a missing first point or for a point paired with itself.
  if (!p || a == b) return 0;
  // Scan the shorter edge list: a frame corner can end thousands of edges.
  if (const ZnPoint* q = points_.Get(b); q && q->connect.GetCount() < p->connect.GetCount()) {
    p = q;
    b = a;
  }
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    int32_t id = p->connect.Get(slot);
    const ZnBasicEdge* edge = edges_.Get(id);
    if (edge && (edge->first == b || edge->second == b)) return id;
  }
  return 0;
}

int32_t ZnTIN::AddEdge(int32_t a, int32_t b, double) {
  // -1 for a point joined to itself, 0 for a missing point or an empty pool, else the existing or
  // new edge's id; the value is ignored.
  if (a == b) return -1;
  // An existing edge between the two points is reused whichever way round they are given.
  if (int32_t existing = FindEdge(a, b)) return existing;
  ZnPoint* pa = points_.Get(a);
  ZnPoint* pb = points_.Get(b);
  if (!pa || !pb) return 0;
  ForgetPoint(a);
  ForgetPoint(b);
  ZnUniEdge* edge = NewEdge(a, b);
  if (!edge) return 0;
  // The id comes from a free slot, so a removed edge's id can be reused.
  int32_t id = edges_.AddToFreeSlot(edge);
  edge->SetId(id);
  pa->AddConnect(id);
  pb->AddConnect(id);
  OnEdgeAdded(id, edge);
  return id;
}

void ZnTIN::RemoveEdge(int32_t id) {
  ZnUniEdge* edge = GetUniEdge(id);
  if (!edge) return;
  ForgetPoint(edge->first);
  ForgetPoint(edge->second);
  OnEdgeRemoved(id, edge);
  // The triangles on both sides go first (the negative side is stored as a negative id), without
  // removing their other edges.
  if (edge->negative) RemoveShape(-edge->negative, false);
  if (edge->positive) RemoveShape(edge->positive, false);
  if (ZnPoint* p = points_.Get(edge->first)) p->RemoveConnect(id);
  if (ZnPoint* p = points_.Get(edge->second)) p->RemoveConnect(id);
  // A deferred entry must not survive to name a later edge that reuses this id.
  Forget(deferredEdges_, id);
  edges_.Remove(id, false);
  FreeEdge(edge);
}

bool ZnTIN::FlipEdge(int32_t id, int apply) {
  ZnUniEdge* edge = GetUniEdge(id);
  // Only an edge with a triangle on each side can flip; a-b is the shared edge and c, d the
  // vertices opposite it.
  if (!edge || !edge->negative || !edge->positive) return false;
  // A breakline or a held edge stays where it is.
  if (edge->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld)) return false;
  ZnTri* sides[2] = {GetTriangle(-edge->negative), GetTriangle(edge->positive)};
  int32_t a = edge->first, b = edge->second, opposite[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    int32_t v[3];
    // A triangle that cannot be resolved to three vertices stops the flip.
    if (!sides[s] || !GetTriangleVertices(sides[s]->GetId(), &v[0], &v[1], &v[2])) return false;
    for (int32_t vertex : v)
      if (vertex != a && vertex != b) opposite[s] = vertex;
    if (!opposite[s]) return false;
  }
  int32_t c = opposite[0], d = opposite[1];
  const ZnPoint *pa = points_.Get(a), *pb = points_.Get(b), *pc = points_.Get(c),
                *pd = points_.Get(d);
  ZnPoint3 x;
  // The new diagonal c-d must cross a-b (result 1) and not at a or b within 1e-6 in plan, since a
  // crossing at a vertex would make one new triangle flat.
  if (SegmentIntersection(pa->Location(), pb->Location(), pc->Location(), pd->Location(), 1e-6, &x,
                          nullptr) != 1)
    return false;
  if (PlanDistance(x, pa->Location()) <= 1e-6 || PlanDistance(x, pb->Location()) <= 1e-6)
    return false;
  // Only the low byte of apply decides; e.g. apply 0x100 only tests whether the flip is possible.
  if (!(apply & 0xff)) return true;
  // Marks are copied before RemoveEdge frees both triangles.
  ZnTri marks[2];
  marks[0].CopyMarks(*sides[0]);
  marks[1].CopyMarks(*sides[1]);
  RemoveEdge(id);
  int32_t cd = AddEdge(c, d);
  // The new triangles d-a-c and c-b-d use the new edge and the four outer edges, oriented by area;
  // the first takes the marks of the triangle that was on the negative side.
  int32_t made[2] = {AddTriangle(cd, FindEdge(d, a), FindEdge(a, c), 0, 1),
                     AddTriangle(cd, FindEdge(c, b), FindEdge(b, d), 0, 1)};
  for (int s = 0; s < 2; ++s)
    if (ZnTri* tri = GetTriangle(made[s])) tri->CopyMarks(marks[s]);
  return true;
}

void ZnTIN::SetEdgeHard(int32_t id) {
  ZnUniEdge* edge = GetUniEdge(id);
  if (!edge || edge->IsHard()) return;
  edge->flags |= ZnUniEdge::kHard;
  // Setting is recorded only while additions are recorded, whereas ClearEdgeHard records whenever
  // a step opens.
  if (!RecordingAdditions()) return;
  HistoryStep* step = OpenStep();
  if (!step) return;
  step->SetName("edge_set_hard");
  if (ZnPoint* p = points_.Get(edge->first)) step->AddPoint("point1", p->Location());
  if (ZnPoint* p = points_.Get(edge->second)) step->AddPoint("point2", p->Location());
  CloseStep(step);
}

void ZnTIN::ClearEdgeHard(int32_t id) {
  ZnUniEdge* edge = GetUniEdge(id);
  if (!edge || !edge->IsHard()) return;
  edge->flags &= uint8_t(~ZnUniEdge::kHard);
  HistoryStep* step = OpenStep();
  if (!step) return;
  step->SetName("edge_clear_hard");
  if (ZnPoint* p = points_.Get(edge->first)) step->AddPoint("point1", p->Location());
  if (ZnPoint* p = points_.Get(edge->second)) step->AddPoint("point2", p->Location());
  CloseStep(step);
}

void ZnTIN::SetEdgeHeld(int32_t id) {
  // Held edges refuse to flip like hard ones; holding writes no history.
  if (ZnUniEdge* edge = GetUniEdge(id)) edge->flags |= ZnUniEdge::kHeld;
}

void ZnTIN::ClearEdgeHeld(int32_t id) {
  if (ZnUniEdge* edge = GetUniEdge(id)) edge->flags &= uint8_t(~ZnUniEdge::kHeld);
}

// ---- triangles ------------------------------------------------------------

ZnTri* ZnTIN::NewTriangle(int32_t e1, int32_t e2, int32_t e3) {
  // Null when the shape pool gives no storage; the triangle is marked as living in pool storage.
  void* storage = TakeStorage(shapePool_.get());
  if (!storage) return nullptr;
  auto* tri = new (storage) ZnTri(e1, e2, e3);
  tri->SetPooled(true);
  return tri;
}

// A positive reference runs from the edge's lower to its higher point, a negative one the other
// way; false for a missing edge.
bool ZnTIN::Ends(int32_t ref, int32_t* start, int32_t* end) const {
  const ZnBasicEdge* edge = edges_.Get(std::abs(ref));
  if (!edge) return false;
  *start = ref > 0 ? edge->Lower() : edge->Higher();
  *end = ref > 0 ? edge->Higher() : edge->Lower();
  return true;
}

int32_t ZnTIN::AddTriangle(int32_t e1, int32_t e2, int32_t e3, int32_t hint, int orient) {
  int32_t ref[3] = {e1, e2, e3};
  ZnUniEdge* edge[3];
  for (int i = 0; i < 3; ++i) {
    // A zero reference or a missing edge fails with 0.
    edge[i] = ref[i] ? GetUniEdge(std::abs(ref[i])) : nullptr;
    if (!edge[i]) return 0;
  }
  // One edge named twice cannot bound a triangle.
  if (edge[0] == edge[1] || edge[1] == edge[2] || edge[0] == edge[2]) return 0;
  int32_t start[3], end[3];
  for (int i = 0; i < 3; ++i) Ends(ref[i], &start[i], &end[i]);
  // Head to tail: a reference whose start is an end of the next edge runs
  // the wrong way.
  for (int i = 0; i < 3; ++i) {
    // E.g. a reference from 2 to 1 followed by an edge joining 2 and 3: its start 2 is an end of
    // the next edge, so it is negated to run 1 to 2.
    if (IsEndOf(start[i], edge[(i + 1) % 3])) {
      ref[i] = -ref[i];
      std::swap(start[i], end[i]);
    }
  }
  // With orient set, a clockwise loop (negative signed area in plan) is reversed: every reference
  // negated and the second and third exchanged, so a loop a to b to c becomes b to a to c.
  if (orient) {
    const ZnPoint *p1 = points_.Get(start[0]), *p2 = points_.Get(start[1]),
                  *p3 = points_.Get(start[2]);
    if (p1 && p2 && p3 && SignedArea(p1->Location(), p2->Location(), p3->Location()) < 0) {
      ref[0] = -ref[0];
      int32_t second = ref[1];
      ref[1] = -ref[2];
      ref[2] = -second;
      std::swap(edge[1], edge[2]);
    }
  }
  // own is the triangle already on the side this reference would use, other the one on the
  // opposite side.
  auto own = [&](int i) { return ref[i] > 0 ? edge[i]->positive : edge[i]->negative; };
  auto other = [&](int i) { return ref[i] > 0 ? edge[i]->negative : edge[i]->positive; };
  auto sameTriangle = [](int32_t a, int32_t b, int32_t c) {
    return a && std::abs(a) == std::abs(b) && std::abs(a) == std::abs(c);
  };
  // No side taken: an existing triangle on all opposite sides is returned, else the loop is used
  // as is; all own sides naming one triangle return it; opposite sides all free reverse the loop
  // to use them; opposite sides naming one triangle return it; any other mix fails with 0.
  if (!own(0) && !own(1) && !own(2)) {
    if (sameTriangle(other(0), other(1), other(2))) return std::abs(other(0));
  } else if (sameTriangle(own(0), own(1), own(2))) {
    return std::abs(own(0));
  } else if (!other(0) && !other(1) && !other(2)) {
    for (int32_t& r : ref) r = -r;
  } else if (sameTriangle(other(0), other(1), other(2))) {
    return std::abs(other(0));
  } else {
    return 0;
  }
  ZnTri* tri = NewTriangle(ref[0], ref[1], ref[2]);
  if (!tri) return 0;
  int32_t id = shapes_.AddAt(hint, tri);
  tri->SetId(id);
  // Clears any classification left under this id.
  ForgetShape(id);
  for (int i = 0; i < 3; ++i) {
    int32_t s, e;
    if (Ends(ref[i], &s, &e)) ForgetPoint(s);
    // Each edge records the triangle on the side its reference uses: +id on the positive side, -id
    // on the negative.
    edge[i]->AddConnect(ref[i] > 0 ? id : -id);
  }
  int limit = recentTriangles_.GetLimit();
  // The limit doubles while its square is below the triangle count and it is under 200; e.g. 3
  // with 10 triangles becomes 6, and repeated doubling from 3 stops at 384.
  if (double(limit) * limit < CountShapes() && limit < 200) recentTriangles_.SetLimit(limit * 2);
  OnTriangleAdded(id, tri);
  return id;
}

bool ZnTIN::ResolveTriangle(ZnTri* tri) {
  if (!tri) return false;
  // The vertices come from the first two edges: their shared point is the middle vertex and each
  // edge's other end gives the first and third; the cached edge pointers are set even when this
  // fails.
  ZnUniEdge* e0 = GetUniEdge(std::abs(tri->edges[0]));
  ZnUniEdge* e1 = GetUniEdge(std::abs(tri->edges[1]));
  tri->cachedEdges[0] = e0;
  tri->cachedEdges[1] = e1;
  int32_t v[3] = {0, 0, 0};
  if (e0 && e1) {
    int32_t p = e0->first, q = e0->second;
    if (q == e1->first) {
      v[0] = p, v[1] = q, v[2] = e1->second;
    } else if (q == e1->second) {
      v[0] = p, v[1] = q, v[2] = e1->first;
    } else if (e1->first == p) {
      v[0] = q, v[1] = p, v[2] = e1->second;
    } else if (e1->second == p) {
      v[0] = q, v[1] = p, v[2] = e1->first;
    }
  }
  // A missing edge or no shared point leaves all vertices null and warns unless quiet.
  if (!v[0]) {
    if (!IsQuiet())
      ZnConsolePrint("%s",
                     Translate("Internal structure of the TIN appears corrupted. Please re-make TIN file.\n"));
    tri->vertices[0] = tri->vertices[1] = tri->vertices[2] = nullptr;
    return false;
  }
  for (int i = 0; i < 3; ++i) tri->vertices[i] = points_.Get(v[i]);
  // The result still depends on every vertex id naming a point.
  return tri->IsResolved();
}

int ZnTIN::GetTriangleVertices(int32_t id, int32_t* a, int32_t* b, int32_t* c) {
  ZnTri* tri = GetTriangle(id);
  // Vertices are resolved on first use; null out-pointers are skipped.
  if (!tri || (!tri->IsResolved() && !ResolveTriangle(tri))) return 0;
  if (a) *a = tri->vertices[0]->GetId();
  if (b) *b = tri->vertices[1]->GetId();
  if (c) *c = tri->vertices[2]->GetId();
  return 1;
}

void ZnTIN::RemoveShape(int32_t id, bool alsoEdges) {
  ZnTri* tri = GetTriangle(id);
  if (!tri) return;
  ForgetShape(id);
  HistoryStep* step = OpenStep();
  if (step) {
    step->SetName("remove_shape");
    // The history step records the triangle's centre, the mean of its three vertices.
    if (tri->IsResolved() || ResolveTriangle(tri)) {
      ZnPoint3 centre{0, 0, 0};
      for (const ZnPoint* v : tri->vertices) {
        centre.x += v->x / 3;
        centre.y += v->y / 3;
        centre.z += v->z / 3;
      }
      step->AddPoint("center", centre);
    }
  }
  DropOutline();
  OnTriangleRemoved(id, tri);
  for (int32_t ref : tri->edges) {
    ZnUniEdge* edge = GetUniEdge(std::abs(ref));
    if (!edge) continue;
    edge->RemoveConnect(ref > 0 ? id : -id);
    // With alsoEdges, an edge left with no triangle on either side goes too; RemoveEdge passes
    // false because its own removal is already under way.
    if (alsoEdges && !edge->HasTriangle()) RemoveEdge(std::abs(ref));
  }
  shapes_.Remove(id, false);
  FreeShape(tri);
  CloseStep(step);
}

bool ZnTIN::EnterTriangleExtent(int32_t id) {
  ZnTri* tri = GetTriangle(id);
  RegionQuadTree* index = GetTriangleIndex();
  // False with no triangle, no triangle index or vertices that cannot be resolved; otherwise the
  // triangle's plan box is entered under its id.
  if (!tri || !index || (!tri->IsResolved() && !ResolveTriangle(tri))) return false;
  // The box starts at the first vertex, so the min and max need no sentinel values.
  ZnPlanBox box{tri->vertices[0]->x, tri->vertices[0]->y, tri->vertices[0]->x, tri->vertices[0]->y};
  for (const ZnPoint* v : tri->vertices) {
    box.minX = std::fmin(box.minX, v->x);
    box.minY = std::fmin(box.minY, v->y);
    box.maxX = std::fmax(box.maxX, v->x);
    box.maxY = std::fmax(box.maxY, v->y);
  }
  return index->AddEntry(box, id);
}

// ---- state ----------------------------------------------------------------

void ZnTIN::SetTrue3D() {
  true3D_ = 1;
  // Points are compared in three dimensions from here on.
  points_.SetPlanar(false);
}

int ZnTIN::HasColours() const {
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    int16_t colour = shapes_.Get(id)->colour;
    // Colours 0 and 7 do not count, so a model using only those reports 0.
    if (colour != 0 && colour != 7) return 1;
  }
  return 0;
}

int ZnTIN::HasHistory() const { return history_ && history_->CountSteps() > 0 ? 1 : 0; }

void ZnTIN::SetLoadLimit(const ZnPoint3& reference, int32_t maximum) {
  loadReference = reference;
  // The load radius is left unchanged.
  loadLimit = maximum;
}

void ZnTIN::SetIssueLog(ZnUniTable* log) {
  issueLog_ = log;
  // The point list reports to the same log.
  points_.SetIssueLog(log);
}

// ---- stored surfaces ------------------------------------------------------

void ZnTIN::AddStoredSurface(ZnTIN* surface, const char* mark, int32_t revision) {
  // A null surface is ignored; the others are tagged with the mark (empty for null), the revision
  // and active 0 before being kept.
  if (!surface) return;
  surface->properties_.AddValue("mark", mark ? mark : "", 1, nullptr);
  surface->properties_.AddLong("revision", revision, 1, nullptr);
  surface->properties_.AddLong("active", 0, 1, nullptr);
  storedSurfaces_.Add(surface);
}

namespace {
bool HasMark(ZnTIN* surface, const char* mark) {
  qsString text;
  // A surface without a mark property never matches; a null mark matches an empty one.
  return surface->Properties().GetString("mark", text) && text == (mark ? mark : "");
}
}  // namespace

ZnTIN* ZnTIN::SelectStoredSurface(const char* mark, int32_t revision) {
  ZnTIN* chosen = nullptr;
  int32_t chosenRevision = 0;
  for (int slot = storedSurfaces_.Next(0); slot; slot = storedSurfaces_.Next(slot)) {
    auto* surface = static_cast<ZnTIN*>(storedSurfaces_.Get(slot));
    int32_t own = 0;
    if (!HasMark(surface, mark) || !surface->properties_.GetLong("revision", own)) continue;
    // Revision -1 picks the highest revision with the mark, ties keeping the first; any other
    // picks the first with exactly that revision. E.g. revisions 2, 5, 5 with -1 choose the first
    // 5.
    if (revision == -1 ? (!chosen || own > chosenRevision) : own == revision) {
      chosen = surface;
      chosenRevision = own;
    }
  }
  if (!chosen) return nullptr;
  // Among the surfaces with the mark, the chosen one gets active 1 and the others 0; nothing
  // changes when none was found.
  for (int slot = storedSurfaces_.Next(0); slot; slot = storedSurfaces_.Next(slot)) {
    auto* surface = static_cast<ZnTIN*>(storedSurfaces_.Get(slot));
    if (HasMark(surface, mark))
      surface->properties_.AddLong("active", surface == chosen ? 1 : 0, 1, nullptr);
  }
  return chosen;
}

int ZnTIN::RemoveStoredSurfaces(const char* mark) {
  int removed = 0;
  for (int slot = storedSurfaces_.Next(0); slot; slot = storedSurfaces_.Next(slot)) {
    if (!HasMark(static_cast<ZnTIN*>(storedSurfaces_.Get(slot)), mark)) continue;
    // Each matching surface is removed with true passed to Remove and counted.
    storedSurfaces_.Remove(slot, true);
    ++removed;
  }
  return removed;
}

// ---- hooks ----------------------------------------------------------------

void ZnTIN::OnTriangleAdded(int32_t, ZnTri*) {}
// These hooks and the one above do nothing here; the add and move hooks run after the change, the
// remove hooks before the element is freed.
void ZnTIN::OnTriangleRemoved(int32_t, ZnTri*) {}
void ZnTIN::OnEdgeAdded(int32_t, ZnUniEdge*) {}
void ZnTIN::OnEdgeRemoved(int32_t, ZnUniEdge*) {}
void ZnTIN::OnPointAdded(int32_t, ZnPoint*) {}
void ZnTIN::OnPointMoved(int32_t) {}
void ZnTIN::OnPointRemoved(int32_t, ZnPoint*) {}
