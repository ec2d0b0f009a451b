#include "tin/zn_model.h"

#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "containers/zn_list.h"
#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/model_load_index.h"
#include "tin/plane_geometry.h"

namespace {

bool IsTriangleKind(const ZnShape* shape) { return shape && (shape->kind == 4 || shape->kind == 6); }

bool HasEnd(const ZnBasicEdge* edge, int32_t point) {
  return edge && (edge->first == point || edge->second == point);
}

ZnPoint3 Minus(const ZnPoint3& a, const ZnPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ZnPoint3 Cross(const ZnPoint3& a, const ZnPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const ZnPoint3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// ---- ZnShape's model geometry ----------------------------------------------

namespace {

// Widens a plan box by the arc of a bulged edge from a to b (bulge: the
// tangent of a quarter of the included angle, positive turning
// anticlockwise). The arc's x and y extremes are the circle's axis points
// that lie on it; its z runs between the ends, which the box holds already.
void ExtendByArc(const ZnPoint& a, const ZnPoint& b, double bulge, ZnPoint3& min, ZnPoint3& max) {
  const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  if (bulge == 0 || !std::isfinite(bulge) || !(chord > 0)) return;
  // The arc's middle lies the sagitta off the chord's middle, to the right
  // of a -> b for an anticlockwise arc.
  const double nx = dy / chord, ny = -dx / chord;
  const double sagitta = bulge * chord / 2;
  const double radius = (chord * chord / 4 + sagitta * sagitta) / (2 * std::fabs(sagitta));
  const double offset = sagitta - std::copysign(radius, sagitta);
  const double cx = (a.x + b.x) / 2 + offset * nx, cy = (a.y + b.y) / 2 + offset * ny;
  const double sweep = 4 * std::atan(bulge);
  const double start = std::atan2(a.y - cy, a.x - cx);
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double angle = quadrant * std::numbers::pi / 2;
    // How far the arc turns from a to reach this axis point.
    double turn = sweep > 0 ? angle - start : start - angle;
    turn = std::fmod(turn, 2 * std::numbers::pi);
    if (turn < 0) turn += 2 * std::numbers::pi;
    if (turn > std::fabs(sweep)) continue;
    const double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
    min.x = std::fmin(min.x, x), min.y = std::fmin(min.y, y);
    max.x = std::fmax(max.x, x), max.y = std::fmax(max.y, y);
  }
}

}  // namespace

void ZnShape::ExtendBoundingBox(const ZnBasicModel& model, ZnPoint3& min, ZnPoint3& max) const {
  auto extend = [&](const ZnPoint* p) {
    if (!p) return;
    min = {std::fmin(min.x, p->x), std::fmin(min.y, p->y), std::fmin(min.z, p->z)};
    max = {std::fmax(max.x, p->x), std::fmax(max.y, p->y), std::fmax(max.z, p->z)};
  };
  for (int slot = edges.Next(0); slot; slot = edges.Next(slot)) {
    const ZnBasicEdge* edge = model.GetEdge(std::abs(edges.Get(slot)));
    if (!edge) continue;
    const ZnPoint* first = model.GetPoint(edge->first);
    const ZnPoint* second = model.GetPoint(edge->second);
    extend(first);
    extend(second);
    if (kind == kLine || kind == kPoint) break;
    // A face's outline follows its bulged edges: the box takes their arcs.
    const auto* bulged = dynamic_cast<const ZnEdge*>(edge);
    const ZnPoint* lower = model.GetPoint(edge->Lower());
    const ZnPoint* higher = model.GetPoint(edge->Higher());
    if (bulged && first && second && lower && higher)
      ExtendByArc(*lower, *higher, bulged->GetValue(2), min, max);
  }
}

int ZnShape::GetEdgeDirection(const ZnBasicModel& model, int32_t edgeId, int position) const {
  const ZnBasicEdge* edge = model.GetEdge(edgeId);
  if (!edge) return 0;
  int k = position ? position : edges.Find(edgeId);
  if (!k) return 0;
  if (int next = edges.Next(k)) {
    const ZnBasicEdge* f = model.GetEdge(std::abs(edges.Get(next)));
    if (HasEnd(f, edge->second)) return 1;
    if (HasEnd(f, edge->first)) return -1;
    return 0;
  }
  int before = edges.Prev(k);
  if (!before) return 0;
  const ZnBasicEdge* f = model.GetEdge(std::abs(edges.Get(before)));
  if (HasEnd(f, edge->second)) return -1;
  if (HasEnd(f, edge->first)) return 1;
  return 0;
}

// ---- construction -----------------------------------------------------------

ZnModel::ZnModel(int coordinates) {
  points_.SetBucketSize(10, false);
  points_.SetPlanar(coordinates < 3);
}

void ZnModel::UsePoolsWhenLarge() {
  // A solid of a million facets has millions of small elements: past a few
  // thousand they come from pools rather than one heap block each. A small
  // model stays on the heap, as a pool's first row alone is 320 KB.
  if (edgePool_ || (shapes_.GetCount() < kPooledFrom && edges_.GetCount() < kPooledFrom)) return;
  UsePools();
}

void ZnModel::UsePools() {
  if (edgePool_) return;
  MakePools(sizeof(ZnPoint), sizeof(ZnEdge), sizeof(ZnShape));
  linkPool_ = std::make_unique<ZnAllocator>(sizeof(ZnObject));
}

// The edges hold links from the link pool, which goes before the base's
// destructor would empty the lists.
ZnModel::~ZnModel() {
  shapes_.Clear();
  edges_.Clear();
  points_.ClearAll();
}

std::size_t ZnModel::GetMemoryUsed() const {
  return ZnBasicModel::GetMemoryUsed() - sizeof(ZnBasicModel) + sizeof(*this) +
         (linkPool_ ? linkPool_->GetMemoryUsed() : 0);
}

void ZnModel::InvalidateExtent() {
  extentMin_ = {kInvalidMin, kInvalidMin, kInvalidMin};
  extentMax_ = {kInvalidMax, kInvalidMax, kInvalidMax};
}

// ---- points -------------------------------------------------------------------

int32_t ZnModel::FindPoint(double x, double y, double z) {
  return points_.FindWithin(x, y, z, mergeTolerance_, 0, nullptr, true);
}

int32_t ZnModel::FindPoint(const ZnPoint& point) {
  return points_.FindWithin(point.x, point.y, point.z, mergeTolerance_, point.GetId(), nullptr,
                            true);
}

int32_t ZnModel::FindClosestPoint(double x, double y, double z, double radius) {
  int32_t id = points_.FindClosest(x, y, z);
  if (!id) return 0;
  ZnPoint probe(x, y, z);
  return points_.Distance(&probe, points_.Get(id)) <= radius * radius ? id : 0;
}

int32_t ZnModel::FindClosestPoint(const ZnPoint& point, double radius) {
  int32_t id = points_.FindClosest(point.x, point.y, point.z, point.GetId());
  if (!id) return 0;
  return points_.Distance(&point, points_.Get(id)) <= radius * radius ? id : 0;
}

int32_t ZnModel::AddPoint(double x, double y, double z, double factor) {
  // A location that is not finite cannot be indexed or compared.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
  const double radius = mergeTolerance_ * factor;
  const bool indexed = loadIndex_ && loadIndex_->Usable(radius);
  if (indexed) {
    if (int32_t id = loadIndex_->FindRecent(x, y, z)) return id;
    const int32_t merge = loadIndex_->FindMerge(x, y, z);
    if (merge > 0) return merge;
    if (merge == ModelLoadIndex::kNone) {
      // Nothing within the radius: the point is new, as the search would say.
      ZnPoint* point = NewPoint(x, y, z);
      if (!point) return 0;
      int32_t id = points_.Insert(point, radius);
      loadIndex_->NotePoint(id, x, y, z);
      loadIndex_->AddToGrid(id, x, y, z);
      return id;
    }
  }
  ZnPoint* point = NewPoint(x, y, z);
  if (!point) return 0;
  point->AddRef();  // held here until the index has answered
  int32_t id = points_.InsertOrFind(point, radius);
  if (points_.Get(id) != point) {
    // A merged location is not remembered: a point made later may lie
    // nearer to it, and the search would then answer with that one.
    FreePoint(point);
    return id;
  }
  point->DropRef();
  if (indexed && id) loadIndex_->NotePoint(id, x, y, z);
  if (loadIndex_ && id) loadIndex_->AddToGrid(id, x, y, z);
  return id;
}

void ZnModel::BeginLoadIndex() {
  // Only a model that starts empty has all its elements seen by the index.
  if (!loadLookups_ || CountPoints() || CountEdges() || points_.GetCount() || edges_.GetCount())
    return;
  loadIndex_ = std::make_unique<ModelLoadIndex>(mergeTolerance_);
  // The grid compares x, y and z, as the search does for a solid.
  if (points_.ComparedCoordinates() != 3) loadIndex_->DropGrid();
  // While the grid answers the merges, the point tree is built only when a
  // search needs it (the grid's doubtful cases, or first use after the
  // load): from the points in id order, the tree that inserting them one
  // by one would give.
  if (loadIndex_->HasGrid()) points_.SetDelayedBuild(mergeTolerance_, true);
}

void ZnModel::EndLoadIndex() { loadIndex_.reset(); }

ZnObject* ZnModel::NewShapeLink(int32_t shapeId) {
  void* storage = linkPool_ ? linkPool_->Allocate() : nullptr;
  if (!storage) return new ZnObject(shapeId);
  auto* link = new (storage) ZnObject(shapeId);
  link->SetPooled(true);
  return link;
}

void ZnModel::ConnectShape(ZnEdge* edge, int32_t shapeId, bool fresh) {
  if (!edge) return;
  const int32_t edgeId = edge->GetId();
  const bool crowded = loadIndex_ && loadIndex_->IsCrowdedEdge(edgeId);
  if (fresh) {
    int last = edge->shapes.GetCount();
    if (last && edge->shapes.Get(last) && edge->shapes.Get(last)->GetId() == shapeId) return;
    if (crowded) loadIndex_->NoteShapeLink(edgeId, shapeId);
  } else if (crowded) {
    if (!loadIndex_->NoteShapeLink(edgeId, shapeId)) return;
  } else if (loadIndex_ && edge->shapes.GetCount() > ModelLoadIndex::kScanLimit) {
    // An edge shared by very many shapes: searching its list for every
    // new one would make the load quadratic.
    std::vector<int32_t> listed;
    for (int slot = edge->shapes.Next(0); slot; slot = edge->shapes.Next(slot))
      listed.push_back(edge->shapes.Get(slot)->GetId());
    loadIndex_->CrowdEdge(edgeId, listed);
    if (!loadIndex_->NoteShapeLink(edgeId, shapeId)) return;
  } else if (edge->shapes.FindById(shapeId)) {
    return;
  }
  // A load leaves no holes in the list, so this appends.
  edge->shapes.AddToFreeSlot(NewShapeLink(shapeId));
}

// ---- edges --------------------------------------------------------------------

ZnEdge* ZnModel::NewEdge(int32_t a, int32_t b, double value) {
  void* storage = edgePool_ ? edgePool_->Allocate() : nullptr;
  if (!storage) return new ZnEdge(a, b, value);
  auto* edge = new (storage) ZnEdge(a, b, value);
  edge->SetPooled(true);
  return edge;
}

int32_t ZnModel::AddEdge(int32_t a, int32_t b, double value) {
  ZnPoint* pa = points_.Get(a);
  ZnPoint* pb = points_.Get(b);
  // An edge needs both ends.
  if (!pa || !pb) return 0;
  // The new edge's ends and value as ZnEdge reads them back.
  const int32_t lowerEnd = a < b ? a : b, higherEnd = a < b ? b : a;
  const double signedValue = a < b ? value : -value;
  if (loadIndex_ && !loadIndex_->HasEdgeTable() &&
      pa->connect.GetCount() > ModelLoadIndex::kScanLimit) {
    // A point with very many edges: scanning them for every new one would
    // make the load quadratic.
    std::vector<std::pair<int32_t, int32_t>> ends(std::size_t(edges_.GetCount()), {0, 0});
    for (int id = edges_.Next(0); id; id = edges_.Next(id))
      ends[std::size_t(id - 1)] = {edges_.Get(id)->Lower(), edges_.Get(id)->Higher()};
    loadIndex_->BuildEdgeTable(ends);
  }
  if (loadIndex_ && loadIndex_->HasEdgeTable()) {
    // The first equal edge in the order of the scan below: during a load
    // into an empty model a point lists its edges in the order they were made.
    for (int32_t id = loadIndex_->FirstEdge(lowerEnd, higherEnd); id;
         id = loadIndex_->NextEdge(id)) {
      const ZnBasicEdge* other = edges_.Get(id);
      if (other && std::fabs(other->GetValue(2) - signedValue) <= 1e-6) return id;
    }
  } else {
    for (int slot = pa->connect.Next(0); slot; slot = pa->connect.Next(slot)) {
      const ZnBasicEdge* other = edges_.Get(pa->connect.Get(slot));
      // Ends are whole ids: equal within 1e-6 means equal.
      if (!other || other->Lower() != lowerEnd || other->Higher() != higherEnd) continue;
      if (std::fabs(other->GetValue(2) - signedValue) <= 1e-6) return pa->connect.Get(slot);
    }
  }
  UsePoolsWhenLarge();
  ZnEdge* edge = NewEdge(a, b, value);
  int32_t id = edges_.Add(edge);
  edge->SetId(id);
  if (loadIndex_) {
    if (loadIndex_->HasEdgeTable()) loadIndex_->AddEdge(id, lowerEnd, higherEnd);
    // A load leaves no holes in the lists: appending is what filling the
    // first free slot would do, without looking for one.
    pa->connect.Add(id);
    if (pb != pa) pb->connect.Add(id);
  } else {
    pa->AddConnect(id);
    if (pb != pa) pb->AddConnect(id);
  }
  InvalidateExtent();
  if (edgeIndex_) {
    if (edgeIndex_->NeedsRebuild()) {
      BuildEdgeIndex();
    } else {
      EnterEdgeExtent(id);
    }
  }
  return id;
}

bool ZnModel::EnterEdgeExtent(int32_t id) {
  const ZnBasicEdge* edge = edges_.Get(id);
  if (!edge) return false;
  const ZnPoint* a = points_.Get(edge->first);
  const ZnPoint* b = points_.Get(edge->second);
  if (!a || !b) return false;
  ZnPlanBox box{std::fmin(a->x, b->x), std::fmin(a->y, b->y), std::fmax(a->x, b->x),
                std::fmax(a->y, b->y)};
  return edgeIndex_->AddEntry(box, id);
}

void ZnModel::BuildEdgeIndex() {
  edgeIndex_ = std::make_unique<RegionQuadTree>(CountEdges() * 5 / 4 + 10);
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) EnterEdgeExtent(id);
}

// ---- shapes -------------------------------------------------------------------

ZnShape* ZnModel::CreateShape() {
  void* storage = shapePool_ ? shapePool_->Allocate() : nullptr;
  if (!storage) return new ZnShape();
  auto* shape = new (storage) ZnShape();
  shape->SetPooled(true);
  return shape;
}

int32_t ZnModel::AddShape(ZnShape* shape) {
  UsePoolsWhenLarge();
  int32_t id = shapes_.Add(shape);
  shape->SetId(id);
  for (int slot = shape->edges.Next(0); slot; slot = shape->edges.Next(slot))
    if (ZnBasicEdge* edge = edges_.Get(std::abs(shape->edges.Get(slot)))) edge->AddConnect(id);
  InvalidateExtent();
  return id;
}

int32_t ZnModel::AddTriangleFace(int32_t p1, int32_t p2, int32_t p3, bool solid) {
  if (!points_.Get(p1) || !points_.Get(p2) || !points_.Get(p3)) return 0;
  ZnShape* face = CreateShape();
  face->colour = 256;
  int32_t id = AddShape(face);
  const int32_t corner[4] = {p1, p2, p3, p1};
  for (int i = 0; i < 3; ++i) {
    if (corner[i] == corner[i + 1]) continue;
    int32_t edgeId = AddEdge(corner[i], corner[i + 1], 0);
    if (!edgeId) continue;
    face->edges.Add(edgeId);
    ConnectShape(GetModelEdge(edgeId), id, true);
  }
  face->kind = solid ? 6 : 4;
  return id;
}

int ZnModel::GetTriangleVertices(int32_t shapeId, int32_t* v1, int32_t* v2, int32_t* v3) {
  const ZnShape* shape = GetModelShape(shapeId);
  if (!IsTriangleKind(shape) || shape->edges.GetCount() < 2) return 0;
  int32_t id1 = shape->edges.Get(1), id2 = shape->edges.Get(2);
  if (!id1 || !id2) return 0;
  const ZnBasicEdge* e1 = edges_.Get(std::abs(id1));
  const ZnBasicEdge* e2 = edges_.Get(std::abs(id2));
  if (!e1 || !e2) {
    if (!quiet_) ZnConsolePrint(Translate("Internal Error: Null edges %d!!!\n"), shapeId);
    return 0;
  }
  int32_t p1 = e1->first, q1 = e1->second, p2 = e2->first, q2 = e2->second;
  if (q1 == p2) {
    *v1 = p1, *v2 = q1, *v3 = q2;
  } else if (q1 == q2) {
    *v1 = p1, *v2 = q1, *v3 = p2;
  } else if (p1 == p2) {
    *v1 = q1, *v2 = p1, *v3 = q2;
  } else if (p1 == q2) {
    *v1 = q1, *v2 = p1, *v3 = p2;
  } else {
    return 0;
  }
  return 1;
}

void ZnModel::FlipFace(int32_t shapeId) {
  ZnShape* shape = GetModelShape(shapeId);
  if (shape && shape->edges.GetCount() >= 2) shape->edges.Swap(1, 2);
}

int ZnModel::GetBoundingBox(ZnPoint3& min, ZnPoint3& max) {
  if (extentMin_.x <= extentMax_.x && extentMin_.y <= extentMax_.y &&
      extentMin_.z <= extentMax_.z) {
    min = extentMin_;
    max = extentMax_;
    return 1;
  }
  ZnPoint3 lo{kInvalidMin, kInvalidMin, kInvalidMin}, hi{kInvalidMax, kInvalidMax, kInvalidMax};
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id))
    GetModelShape(id)->ExtendBoundingBox(*this, lo, hi);
  if (lo.x == kInvalidMin || lo.y == kInvalidMin || lo.z == kInvalidMin || hi.x == kInvalidMax ||
      hi.y == kInvalidMax || hi.z == kInvalidMax)
    return 0;
  extentMin_ = min = lo;
  extentMax_ = max = hi;
  return 1;
}

// ---- normals and orientation ----------------------------------------------------

int ZnModel::FaceNormalAt(int32_t shapeId, int32_t pointId, ZnPoint3& normal) {
  const ZnShape* shape = GetModelShape(shapeId);
  const ZnPoint* p = points_.Get(pointId);
  if (!shape || !p || !shape->edges.CountItems()) return 0;
  int b = 0, c = 0;
  int32_t q = 0, r = 0;
  for (int slot = shape->edges.Next(0); slot && !c; slot = shape->edges.Next(slot)) {
    const ZnBasicEdge* edge = edges_.Get(std::abs(shape->edges.Get(slot)));
    if (!HasEnd(edge, pointId)) continue;
    if (!b) {
      b = slot;
      q = edge->Other(pointId);
    } else {
      c = slot;
      r = edge->Other(pointId);
    }
  }
  const ZnPoint* pq = points_.Get(q);
  const ZnPoint* pr = points_.Get(r);
  if (!c || !pq || !pr) return 0;
  ZnPoint3 n = Cross(Minus(pq->Location(), p->Location()), Minus(p->Location(), pr->Location()));
  double length = Length(n);
  if (length <= 1e-6) return 0;
  if (b == 1 && c == shape->edges.GetCount()) length = -length;
  normal = {n.x / length, n.y / length, n.z / length};
  return 1;
}

double ZnModel::PointFacing(int32_t pointId, const ZnPoint3& d) {
  const ZnPoint* p = points_.Get(pointId);
  if (!p) return 0;
  std::vector<int32_t> faces;
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    const auto* edge = GetModelEdge(p->connect.Get(slot));
    if (!HasEnd(edge, pointId)) continue;
    for (int s = edge->shapes.Next(0); s; s = edge->shapes.Next(s)) {
      int32_t id = edge->shapes.Get(s)->GetId();
      bool seen = false;
      for (int32_t f : faces) seen = seen || f == id;
      if (!seen) faces.push_back(id);
    }
  }
  double sum = 0;
  int counted = 0;
  for (int32_t id : faces) {
    ZnPoint3 n;
    if (!FaceNormalAt(id, pointId, n)) continue;
    sum += n.x * d.x + n.y * d.y + n.z * d.z;
    ++counted;
  }
  return counted ? sum / counted : 0;
}

void ZnModel::OrientTriangles(bool propagateOnly, bool useNormal, const ZnListLong* list) {
  std::vector<int32_t> candidates;
  if (list) {
    for (int slot = list->Next(0); slot; slot = list->Next(slot))
      candidates.push_back(list->Get(slot));
  } else {
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id))
      if (IsTriangleKind(GetModelShape(id))) candidates.push_back(id);
  }
  std::vector<uint8_t> isCandidate(std::size_t(shapes_.GetCount()) + 1, 0);
  for (int32_t id : candidates)
    if (id > 0 && id <= shapes_.GetCount()) isCandidate[std::size_t(id)] = 1;

  int32_t lowest = 0;
  double lowestZ = 0;
  for (int32_t id : candidates) {
    int32_t v[3];
    if (!GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
    const ZnPoint* p[3] = {points_.Get(v[0]), points_.Get(v[1]), points_.Get(v[2])};
    if (!p[0] || !p[1] || !p[2]) continue;
    if (!lowest || p[0]->z < lowestZ) {
      lowest = v[0], lowestZ = p[0]->z;
    } else if (p[1]->z < lowestZ) {
      lowest = v[1], lowestZ = p[1]->z;
    } else if (p[2]->z < lowestZ) {
      lowest = v[2], lowestZ = p[2]->z;
    }
  }
  if (!lowest) return;

  int32_t seed = 0;
  double best = 0, seedZ = 0;
  const ZnPoint* low = points_.Get(lowest);
  for (int slot = low->connect.Next(0); slot; slot = low->connect.Next(slot)) {
    const ZnEdge* edge = GetModelEdge(low->connect.Get(slot));
    if (!edge) continue;
    for (int s = edge->shapes.Next(0); s; s = edge->shapes.Next(s)) {
      int32_t id = edge->shapes.Get(s)->GetId();
      if (id <= 0 || id > shapes_.GetCount() || !isCandidate[std::size_t(id)]) continue;
      int32_t v[3];
      if (!IsTriangleKind(GetModelShape(id)) || !GetTriangleVertices(id, &v[0], &v[1], &v[2]))
        continue;
      const ZnPoint* p[3] = {points_.Get(v[0]), points_.Get(v[1]), points_.Get(v[2])};
      if (!p[0] || !p[1] || !p[2]) continue;
      ZnPoint3 n = PlaneNormal(p[0]->Location(), p[1]->Location(), p[2]->Location());
      if (std::fabs(n.z) > best) best = std::fabs(n.z), seed = id, seedZ = n.z;
    }
  }
  if (!seed) return;
  if (!propagateOnly && (!useNormal || seedZ < 0)) FlipFace(seed);
  std::vector<uint8_t> done(std::size_t(shapes_.GetCount()) + 1, 0);
  done[std::size_t(seed)] = 1;
  PropagateOrientation(seed, done);
}

void ZnModel::PropagateOrientation(int32_t seed, std::vector<uint8_t>& done) {
  std::size_t size = std::size_t(shapes_.GetCount()) + 1;
  if (done.size() < size) done.resize(size, 0);
  std::vector<uint8_t> queued(size, 0), visited(size, 0);
  std::vector<uint8_t> handled(std::size_t(edges_.GetCount()) + 1, 0);
  std::vector<int32_t> queue{seed}, visitedList;
  queued[std::size_t(seed)] = 1;
  bool conflict = false, firstConflict = true;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    int32_t q = queue[i];
    const ZnShape* shape = GetModelShape(q);
    if (!IsTriangleKind(shape) || visited[std::size_t(q)]) continue;
    visited[std::size_t(q)] = 1;
    visitedList.push_back(q);
    for (int position = 1; position <= 3; ++position) {
      int32_t e = std::abs(shape->edges.Get(position));
      const ZnEdge* edge = GetModelEdge(e);
      if (!edge || handled[std::size_t(e)]) continue;
      handled[std::size_t(e)] = 1;
      int dq = shape->GetEdgeDirection(*this, e, position);
      if (dq == 0 && !quiet_) ZnConsolePrint(Translate("Internal Error: Bad edge dir %d\n"), dq);
      for (int s = edge->shapes.Next(0); s; s = edge->shapes.Next(s)) {
        int32_t other = edge->shapes.Get(s)->GetId();
        const ZnShape* neighbour = GetModelShape(other);
        if (other == q || !neighbour || visited[std::size_t(other)] ||
            neighbour->group != shape->group || !IsTriangleKind(neighbour))
          continue;
        int ds = neighbour->GetEdgeDirection(*this, e, 0);
        if (ds == 0 && !quiet_) ZnConsolePrint(Translate("Internal Error: Bad edge dir2 %d\n"), ds);
        if (!done[std::size_t(other)]) {
          if (ds == dq) FlipFace(other);
          if (!queued[std::size_t(other)]) {
            queued[std::size_t(other)] = 1;
            queue.push_back(other);
          }
        } else if (ds == dq && firstConflict) {
          firstConflict = false;
          conflict = true;
        }
      }
    }
  }
  for (int32_t id : visitedList) done[std::size_t(id)] = 1;
  if (conflict)
    for (int32_t id : visitedList) FlipFace(id);
}
