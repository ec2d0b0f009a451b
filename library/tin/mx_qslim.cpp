#include "tin/mx_qslim.h"

#include <algorithm>
#include <cmath>

#include "tin/console.h"

namespace {

struct V3 {
  double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(V3 a) { return std::sqrt(Dot(a, a)); }
// Twice the signed plan area.
double PlanArea2(V3 a, V3 b, V3 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Calls `visit(v, w, uses, face)` for every side {v, w} (v <= w) of the
// model's valid faces, by v then w: `uses` is the number of faces that
// have it, `face` the first of them. It works vertex by vertex over the
// faces around each, so no list of all sides has to be sorted.
template <class Visit>
void ForEachSide(const MxStdModel& model, Visit visit) {
  std::vector<uint32_t> seen(std::size_t(model.FaceCount()), 0);
  std::vector<std::pair<int32_t, int32_t>> sides;  // w, face
  for (int32_t v = 0; v < model.VertexCount(); ++v) {
    sides.clear();
    for (int32_t f : model.FacesAround(v)) {
      // A face with a repeated corner is listed once per corner.
      if (seen[std::size_t(f)] == uint32_t(v) + 1) continue;
      seen[std::size_t(f)] = uint32_t(v) + 1;
      const MxFace& face = model.Face(f);
      for (int k = 0; k < 3; ++k) {
        int32_t a = face.v[k], b = face.v[(k + 1) % 3];
        if (std::min(a, b) == v) sides.push_back({std::max(a, b), f});
      }
    }
    std::sort(sides.begin(), sides.end());
    for (std::size_t i = 0; i < sides.size();) {
      std::size_t j = i + 1;
      while (j < sides.size() && sides[j].first == sides[i].first) ++j;
      visit(v, sides[i].first, j - i, sides[i].second);
      i = j;
    }
  }
}

}  // namespace

void MxQSlim::Local(int32_t vertex, double* x, double* y, double* z) const {
  const MxVertex& v = model_->Vertex(vertex);
  *x = v.x - cx_, *y = v.y - cy_, *z = v.z - cz_;
}

void MxQSlim::Initialize() {
  int n = model_->VertexCount();
  quadrics_.assign(std::size_t(n), MxQuadric{});
  double sx = 0, sy = 0, sz = 0;
  int used = 0;
  for (int32_t i = 0; i < n; ++i)
    if (model_->Vertex(i).used) sx += model_->Vertex(i).x, sy += model_->Vertex(i).y, sz += model_->Vertex(i).z, ++used;
  if (used) cx_ = sx / used, cy_ = sy / used, cz_ = sz / used;

  model_->BuildNeighbours();
  for (int32_t f = 0; f < model_->FaceCount(); ++f) {
    const MxFace& face = model_->Face(f);
    if (!face.valid) continue;
    V3 p[3];
    for (int k = 0; k < 3; ++k) Local(face.v[k], &p[k].x, &p[k].y, &p[k].z);
    V3 normal = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    double length = Norm(normal);
    if (!(length > 0)) continue;
    normal = {normal.x / length, normal.y / length, normal.z / length};
    double weight = weightingPolicy == 1 ? length / 2 : 1.0;
    MxQuadric q = MxQuadric::FromPlane(normal.x, normal.y, normal.z, -Dot(normal, p[0]), weight);
    for (int32_t v : face.v) quadrics_[std::size_t(v)] += q;
  }

  // A side used by one face lies on the boundary: a plane through it at
  // right angles to the face holds it in place.
  ForEachSide(*model_, [&](int32_t a, int32_t b, std::size_t uses, int32_t f) {
    if (uses != 1) return;
    const MxFace& face = model_->Face(f);
    V3 p[3];
    for (int k = 0; k < 3; ++k) Local(face.v[k], &p[k].x, &p[k].y, &p[k].z);
    V3 normal = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
    V3 pa, pb;
    Local(a, &pa.x, &pa.y, &pa.z);
    Local(b, &pb.x, &pb.y, &pb.z);
    V3 side = Sub(pb, pa);
    V3 m = Cross(side, normal);
    double length = Norm(m);
    if (!(length > 0)) return;
    m = {m.x / length, m.y / length, m.z / length};
    double weight = boundaryWeight * (weightingPolicy == 1 ? Dot(side, side) : 1.0);
    MxQuadric q = MxQuadric::FromPlane(m.x, m.y, m.z, -Dot(m, pa), weight);
    // Held in place, but not counted in the weight that averages the cost.
    q.weight = 0;
    quadrics_[std::size_t(a)] += q;
    quadrics_[std::size_t(b)] += q;
  });
}

void MxEdgeQSlim::Initialize() {
  MxQSlim::Initialize();
  int n = model_->VertexCount();
  boundary_.assign(std::size_t(n), 0);
  farMark_.assign(std::size_t(n), 0);
  stamp_ = 0;
  pairs_.clear();
  std::vector<uint32_t> counts(std::size_t(n), 0);
  ForEachSide(*model_, [&](int32_t a, int32_t b, std::size_t uses, int32_t) {
    if (uses == 1) boundary_[std::size_t(a)] = boundary_[std::size_t(b)] = 1;
    if (a == b) return;
    pairs_.push_back({{a, b}, -1});
    ++counts[std::size_t(a)], ++counts[std::size_t(b)];
  });
  pairsAround_.Reset(counts);
  for (int32_t id = 0; id < int32_t(pairs_.size()); ++id) {
    pairsAround_.Push(pairs_[std::size_t(id)].v[0], id);
    pairsAround_.Push(pairs_[std::size_t(id)].v[1], id);
  }
  heap_ = MxHeap();
  heap_.Resize(pairs_.size());
  for (int32_t p = 0; p < int32_t(pairs_.size()); ++p) Evaluate(p);
}

void MxEdgeQSlim::SetVerticalBound(double bound) {
  guard_ = std::make_unique<MxVerticalGuard>(*model_);
  bound_ = bound;
}

MxEdgePair MxEdgeQSlim::Place(int32_t id) const {
  MxEdgePair pair{};
  int32_t a = pairs_[std::size_t(id)].v[0], b = pairs_[std::size_t(id)].v[1];
  pair.v[0] = a, pair.v[1] = b;
  MxQuadric q = quadrics_[std::size_t(a)];
  q += quadrics_[std::size_t(b)];
  V3 pa, pb;
  Local(a, &pa.x, &pa.y, &pa.z);
  Local(b, &pb.x, &pb.y, &pb.z);
  auto cost = [&](V3 p) { return std::max(0.0, q.Evaluate(p.x, p.y, p.z)); };

  bool edgeA = boundary_[std::size_t(a)] || model_->Vertex(a).tag == '1';
  bool edgeB = boundary_[std::size_t(b)] || model_->Vertex(b).tag == '1';
  V3 best = pa;
  bool placed = false;
  if (edgeA || edgeB || placementPolicy == 0) {
    // A boundary or constrained vertex stays where it is, so the plan
    // outline of the surface does not change.
    if (edgeA && !edgeB)
      best = pa;
    else if (edgeB && !edgeA)
      best = pb;
    else
      best = cost(pa) <= cost(pb) ? pa : pb;
    placed = true;
  }
  if (!placed && placementPolicy >= 3) placed = q.Optimize(&best.x, &best.y, &best.z);
  if (!placed && placementPolicy >= 2) {
    // The least of the quadric along the segment (it is convex there).
    V3 d = Sub(pb, pa);
    double ad[3] = {q.aa * d.x + q.ab * d.y + q.ac * d.z, q.ab * d.x + q.bb * d.y + q.bc * d.z,
                    q.ac * d.x + q.bc * d.y + q.cc * d.z};
    double dAd = ad[0] * d.x + ad[1] * d.y + ad[2] * d.z;
    if (dAd > 1e-300) {
      double dAa = ad[0] * pa.x + ad[1] * pa.y + ad[2] * pa.z;
      double bd = q.ad * d.x + q.bd * d.y + q.cd * d.z;
      double t = std::clamp(-(dAa + bd) / dAd, 0.0, 1.0);
      best = {pa.x + t * d.x, pa.y + t * d.y, pa.z + t * d.z};
      placed = true;
    }
  }
  if (!placed) {
    V3 mid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
    best = pa;
    if (cost(pb) < cost(best)) best = pb;
    if (cost(mid) < cost(best)) best = mid;
  }
  double value = cost(best);
  if (q.weight > 1e-300) value /= q.weight;
  if (meshingPenalty != 1.0 &&
      model_->FacesAround(a).size() + model_->FacesAround(b).size() > std::size_t(maxDegree) + 4)
    value *= meshingPenalty;
  pair.target[0] = best.x + cx_, pair.target[1] = best.y + cy_, pair.target[2] = best.z + cz_;
  // An unmoved end keeps its exact coordinates.
  for (int32_t end : {a, b}) {
    V3 p;
    Local(end, &p.x, &p.y, &p.z);
    if (p.x == best.x && p.y == best.y && p.z == best.z) {
      const MxVertex& v = model_->Vertex(end);
      pair.target[0] = v.x, pair.target[1] = v.y, pair.target[2] = v.z;
    }
  }
  pair.cost = value;
  return pair;
}

void MxEdgeQSlim::Evaluate(int32_t id) {
  double cost = Place(id).cost;
  // Rises too are set now, near the pair's place in the heap. Leaving them
  // for when the pair reaches the top (three times as many tops as
  // collapses on a terrain) cost a placement of a cold pair and a sift from
  // the root for each.
  if (pairs_[std::size_t(id)].key != cost) HeapSet(id, cost);
}

void MxEdgeQSlim::HeapSet(int32_t id, double cost) {
  heap_.Set(id, cost);
  pairs_[std::size_t(id)].key = cost;
}

void MxEdgeQSlim::HeapRemove(int32_t id) {
  heap_.Remove(id);
  pairs_[std::size_t(id)].key = -1;
}

void MxEdgeQSlim::PrefetchStar(int32_t a, int32_t b) const {
  for (int32_t v : {a, b})
    for (int32_t f : model_->FacesAround(v)) __builtin_prefetch(&model_->Face(f));
  for (int32_t v : {a, b})
    for (int32_t r : pairsAround_.Items(v)) __builtin_prefetch(&pairs_[std::size_t(r)]);
  for (int32_t v : {a, b})
    for (int32_t f : model_->FacesAround(v))
      for (int32_t corner : model_->Face(f).v) __builtin_prefetch(&model_->Vertex(corner));
}

void MxEdgeQSlim::PrefetchEnd(int32_t vertex) const {
  const char* q = reinterpret_cast<const char*>(&quadrics_[std::size_t(vertex)]);
  __builtin_prefetch(q);
  __builtin_prefetch(q + 64);
  __builtin_prefetch(q + sizeof(MxQuadric) - 1);
  __builtin_prefetch(&model_->Vertex(vertex));
}

bool MxEdgeQSlim::Overlaps(const MxEdgePair& pair, std::span<const int32_t> facesA,
                           std::span<const int32_t> facesB) {
  return FoldTest(pair, facesA, facesB, nullptr);
}

bool MxEdgeQSlim::FoldTest(const MxEdgePair& pair, std::span<const int32_t> facesA, std::span<const int32_t> facesB,
                           StarPlan* plan) {
  int32_t a = pair.v[0], b = pair.v[1];
  if (model_->Vertex(a).tag == '1' || model_->Vertex(b).tag == '1') return true;
  V3 target{pair.target[0], pair.target[1], pair.target[2]};
  for (int side = 0; side < 2; ++side) {
    int32_t moving = side == 0 ? a : b;
    for (int32_t f : side == 0 ? facesA : facesB) {
      const MxFace& face = model_->Face(f);
      if (!face.valid) continue;
      bool hasA = face.Has(a), hasB = face.Has(b);
      if (hasA && hasB && !plan) continue;  // it vanishes
      V3 before[3], after[3];
      for (int i = 0; i < 3; ++i) {
        const MxVertex& v = model_->Vertex(face.v[i]);
        before[i] = after[i] = {v.x, v.y, v.z};
      }
      // Each face of the star once: b's faces that have a were a's.
      if (plan && (side == 0 || !hasA)) {
        plan->before += std::abs(PlanArea2(before[0], before[1], before[2]));
        if (!(hasA && hasB)) {
          V3 moved[3];
          for (int i = 0; i < 3; ++i) moved[i] = face.v[i] == a || face.v[i] == b ? target : before[i];
          plan->after += std::abs(PlanArea2(moved[0], moved[1], moved[2]));
          if (plan->triangles) {
            MxTriangle t;
            for (int i = 0; i < 3; ++i) t[std::size_t(i)] = {moved[i].x, moved[i].y, moved[i].z};
            plan->triangles->push_back(t);
          }
        }
      }
      if (hasA && hasB) continue;  // it vanishes
      int k = face.v[0] == moving ? 0 : face.v[1] == moving ? 1 : face.v[2] == moving ? 2 : -1;
      if (k < 0) {
        ZnConsolePrint("\nInternal error in MxEdgeQSlim::Overlaps().\n");
        k = 2;
      }
      after[k] = target;
      V3 nb = Cross(Sub(before[1], before[0]), Sub(before[2], before[0]));
      V3 na = Cross(Sub(after[1], after[0]), Sub(after[2], after[0]));
      if (Dot(nb, na) <= localValidityThreshold * Norm(nb) * Norm(na)) return true;
      // A face may keep its 3D normal within 90 degrees on a steep slope
      // and still turn over in plan, which would overlap its neighbours.
      double planBefore = PlanArea2(before[0], before[1], before[2]);
      double planAfter = PlanArea2(after[0], after[1], after[2]);
      double longest = 0;
      for (int i = 0; i < 3; ++i) {
        V3 s = Sub(after[(i + 1) % 3], after[i]);
        longest = std::max(longest, s.x * s.x + s.y * s.y);
      }
      if ((planBefore > 0 ? planAfter : -planAfter) <= 1e-10 * longest) return true;
      if (compactnessRatio > 0) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
          V3 s = Sub(after[(i + 1) % 3], after[i]);
          sum += Dot(s, s);
        }
        if (sum > 0 && 2 * std::sqrt(3.0) * Norm(na) / sum < compactnessRatio) return true;
      }
    }
  }
  return false;
}

void MxEdgeQSlim::Apply(const MxEdgePair& pair, int32_t id) {
  int32_t a = pair.v[0], b = pair.v[1];
  model_->Collapse(a, b, pair.target[0], pair.target[1], pair.target[2]);
  quadrics_[std::size_t(a)] += quadrics_[std::size_t(b)];
  boundary_[std::size_t(a)] = boundary_[std::size_t(a)] || boundary_[std::size_t(b)];

  pairsAround_.Erase(a, id);
  // The far ends of a's pairs, marked so b's pairs that duplicate one
  // are found without a search.
  if (++stamp_ == 0) {
    std::fill(farMark_.begin(), farMark_.end(), 0);
    stamp_ = 1;
  }
  for (int32_t r : pairsAround_.Items(a)) {
    const auto& p = pairs_[std::size_t(r)];
    int32_t far = p.v[0] == a ? p.v[1] : p.v[0];
    farMark_[std::size_t(far)] = stamp_;
    PrefetchEnd(far);
    heap_.PrefetchItem(r);
  }
  // By index: pushes to a's list may move the lists.
  for (std::size_t i = 0; i < pairsAround_.Size(b); ++i) {
    int32_t q = pairsAround_.Items(b)[i];
    if (q == id) continue;
    auto& other = pairs_[std::size_t(q)];
    int32_t far = other.v[0] == b ? other.v[1] : other.v[0];
    bool duplicate = far == a || farMark_[std::size_t(far)] == stamp_;
    if (duplicate) {
      HeapRemove(q);
      pairsAround_.Erase(far, q);
      if (far == a) pairsAround_.Erase(a, q);
      continue;
    }
    (other.v[0] == b ? other.v[0] : other.v[1]) = a;
    pairsAround_.Push(a, q);
    PrefetchEnd(far);
    heap_.PrefetchItem(q);
  }
  pairsAround_.Release(b);
  for (int32_t q : pairsAround_.Items(a)) heap_.PrefetchPlace(q);
  for (int32_t q : pairsAround_.Items(a)) Evaluate(q);
}

int MxEdgeQSlim::Decimate(int targetFaces, double maxCost) {
  int made = 0;
  popped = refusedFold = refusedDegree = refusedArea = refusedGuard = 0;
  std::vector<MxTriangle> after;
  while (model_->ValidFaceCount() > targetFaces && !heap_.Empty()) {
    int32_t id = heap_.Top();
    // The exact cost: the heap orders by a float of it.
    if (pairs_[std::size_t(id)].key > maxCost) break;
    MxEdgePair pair = Place(id);
    // A cost that moved without an evaluation (the degree penalty counts
    // faces that neighbouring collapses remove) is put right first.
    if (pair.cost > pairs_[std::size_t(id)].key) {
      HeapSet(id, pair.cost);
      continue;
    }
    HeapRemove(id);
    ++popped;
    // The next top is most often the next pair taken: its record is read
    // while this collapse is worked out, its ends before it is applied.
    if (!heap_.Empty()) __builtin_prefetch(&pairs_[std::size_t(heap_.Top())]);
    int32_t a = pair.v[0], b = pair.v[1];
    if (a == b || !model_->Vertex(a).used || !model_->Vertex(b).used) continue;
    PrefetchStar(a, b);
    StarPlan plan;
    after.clear();
    if (guard_) plan.triangles = &after;
    if (FoldTest(pair, model_->FacesAround(a), model_->FacesAround(b), &plan)) {
      ++refusedFold;
      continue;
    }
    // A survivor with very many faces makes slivers and makes every later
    // collapse around it slow.
    if (model_->FacesAround(a).size() + model_->FacesAround(b).size() > std::size_t(maxDegree) + 2 + 2) {
      ++refusedDegree;
      continue;
    }
    // The star's plan area must stay as it was, or the outline or a
    // neighbour would be overlapped.
    if (!(std::abs(plan.before - plan.after) <= 1e-9 * plan.before + 1e-300)) {
      ++refusedArea;
      continue;
    }
    if (guard_ && !guard_->StarWithin(after, {pair.target[0], pair.target[1], pair.target[2]}, bound_)) {
      ++refusedGuard;
      continue;
    }
    if (!heap_.Empty()) {
      const PairRecord& next = pairs_[std::size_t(heap_.Top())];
      for (int32_t end : next.v) {
        PrefetchEnd(end);
        model_->PrefetchAroundRecord(end);
        pairsAround_.PrefetchRecord(end);
      }
    }
    Apply(pair, id);
    ++made;
    if (!heap_.Empty()) {
      const PairRecord& next = pairs_[std::size_t(heap_.Top())];
      for (int32_t end : next.v) {
        model_->PrefetchAround(end);
        pairsAround_.PrefetchItems(end);
      }
    }
  }
  return made;
}
