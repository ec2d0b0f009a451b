// Finding the triangle that holds a location: cached triangle, recent
// triangles, a walk, the overview surface, and the triangle index last.
#include <cmath>

#include "tin/exact_predicates.h"
#include "tin/plane_geometry.h"
#include "tin/region_quad_tree.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"

// A walk across triangles toward q, leaving each triangle by an edge that
// has q on its far side (exact orientation, so it cannot be misled by
// rounding). The first edge tested rotates, which keeps the walk from
// cycling. The triangle holding q, -1 off the triangulation or when the
// step budget runs out.
int32_t WalkAcross(ZnTIN& tin, int32_t start, const ZnPoint3& q, int budget) {
  int32_t current = start;
  for (int step = 0; step < budget; ++step) {
    ZnPoint* p[3];
    int32_t e[3];
    if (!CcwCorners(tin, current, p, e)) return -1;
    int32_t next = 0;
    for (int k = 0; k < 3; ++k) {
      int i = (k + step) % 3;
      if (Orient2D(p[i]->Location(), p[(i + 1) % 3]->Location(), q) < 0) {
        next = OtherSide(tin.GetUniEdge(e[i]), current);
        if (!next) return -1;
        break;
      }
    }
    if (!next) return current;
    current = next;
  }
  return -1;
}

namespace {

bool InsideLoops(const std::vector<ZnLoop>& loops, const ZnPoint3& q) {
  // Even-odd over every loop: holes cut out of outer loops.
  bool inside = false;
  for (const ZnLoop& loop : loops) {
    const auto& pts = loop.points;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      if ((pts[i].y > q.y) != (pts[j].y > q.y) &&
          q.x < (pts[j].x - pts[i].x) * (q.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
        inside = !inside;
    }
  }
  return inside;
}
}  // namespace

bool ZnTIN::PointInTriangle(int32_t id, const ZnPoint3& q, int edgeAllowed, int boundary) {
  ZnPoint* p[3];
  int32_t e[3];
  if (!CcwCorners(*this, id, p, e)) return false;
  if (edgeAllowed) {
    for (ZnPoint* v : p)
      if (PlanDistance(v->Location(), q) <= tolerance_) return false;
  }
  for (int i = 0; i < 3; ++i) {
    ZnPoint3 a = p[i]->Location(), b = p[(i + 1) % 3]->Location();
    double length = PlanDistance(a, b);
    if (length <= 0) return false;
    double distance = Orient2D(a, b, q) / length;  // positive inside
    if (distance < -tolerance_) return false;
    if (edgeAllowed && distance <= tolerance_ && !boundary) {
      ZnUniEdge* edge = GetUniEdge(e[i]);
      if (edge && edge->positive && edge->negative) return false;
    }
  }
  return true;
}

int32_t ZnTIN::WalkToward(int32_t vertex, const ZnPoint3& q, int edgeAllowed) {
  ZnPoint* v = GetPoint(vertex);
  if (!v) return -1;
  if (PlanDistance(v->Location(), q) <= 1e-6) {
    for (int slot = v->connect.Next(0); slot; slot = v->connect.Next(slot)) {
      ZnUniEdge* edge = GetUniEdge(v->connect.Get(slot));
      if (!edge) continue;
      for (int32_t t : {-edge->negative, edge->positive})
        if (t > 0 && PointInTriangle(t, q, edgeAllowed, 0)) return t;
    }
    return -1;
  }
  double best = 9754610577899710.0;
  // Every step strictly lowers the measure, so the walk ends.
  for (;;) {
    ZnUniEdge* chosen = nullptr;
    double measure = 0;
    int32_t next = 0;
    ZnPoint3 V = v->Location();
    for (int slot = v->connect.Next(0); slot; slot = v->connect.Next(slot)) {
      ZnUniEdge* edge = GetUniEdge(v->connect.Get(slot));
      if (!edge || !edge->HasTriangle()) continue;
      int32_t w = edge->Other(v->GetId());
      ZnPoint3 W = GetPoint(w)->Location();
      double dx = W.x - V.x, dy = W.y - V.y, l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((q.x - V.x) * dx + (q.y - V.y) * dy) / l2 : 0;
      double m;
      if (t > 0 && t <= 1) {
        double fx = V.x + t * dx - q.x, fy = V.y + t * dy - q.y;
        m = fx * fx + fy * fy;
      } else {
        m = PlanDistanceSquared(q, W);
      }
      if (!chosen || m < measure) {
        chosen = edge;
        measure = m;
        next = w;
      }
    }
    if (!chosen || measure >= best) return -1;
    for (int32_t t : {-chosen->negative, chosen->positive})
      if (t > 0 && PointInTriangle(t, q, edgeAllowed, 0)) return t;
    best = measure;
    v = GetPoint(next);
  }
}

int32_t ZnTIN::FindTriangle(const ZnPoint3& q, int edgeAllowed) {
  if (HasOutline()) {
    double t = tolerance_;
    if (q.x < boundsMin_.x - t || q.x > boundsMax_.x + t || q.y < boundsMin_.y - t ||
        q.y > boundsMax_.y + t)
      return -1;
  }
  auto found = [&](int32_t t) {
    recentTriangles_.Add(t);
    return t;
  };
  // Recent triangles, newest first.
  int32_t newest = 0;
  int tested = 0;
  // Dead entries are skipped, but only among the newest few: the list can
  // hold up to 200 ids, most of them long gone while points are inserted.
  const int count = recentTriangles_.GetCount();  // slots; emptied ones read 0
  for (int i = count; i >= 1 && i > count - 16 && tested < 4; --i) {
    int32_t t = recentTriangles_.Get(i);
    if (t <= 0 || !GetTriangle(t)) continue;
    if (!newest) newest = t;
    ++tested;
    if (PointInTriangle(t, q, edgeAllowed, 0)) return found(t);
  }
  // A straight walk from the newest triangle: short when consecutive
  // locations lie near each other, as points taken in index order do.
  int budget = 64 + int(4 * std::sqrt(double(CountShapes())));
  if (newest) {
    int32_t t = WalkAcross(*this, newest, q, budget);
    if (t > 0) return found(t);
  }
  // Through the overview surface: start from its nearest linked vertex.
  if (overview_ && overview_->CountShapes() > 0) {
    int32_t ot = overview_->FindTriangle(q, 0);
    int32_t start = 0;
    if (ot > 0) {
      int32_t v[3];
      double bestDistance = 0;
      if (overview_->GetTriangleVertices(ot, &v[0], &v[1], &v[2])) {
        for (int32_t ov : v) {
          ZnPoint* op = overview_->GetPoint(ov);
          ZnPoint* mine = op ? GetPoint(op->GetLink()) : nullptr;
          if (!mine || mine->outputMark == kFramePoint) continue;
          double d = PlanDistanceSquared(op->Location(), q);
          if (!start || d < bestDistance) start = op->GetLink(), bestDistance = d;
        }
      }
    }
    if (start) {
      int32_t t = WalkToward(start, q, edgeAllowed);
      if (t > 0) return found(t);
      ZnPoint* sp = GetPoint(start);
      for (int slot = sp->connect.Next(0); slot; slot = sp->connect.Next(slot)) {
        ZnUniEdge* edge = GetUniEdge(sp->connect.Get(slot));
        int32_t from = edge ? (edge->positive ? edge->positive : -edge->negative) : 0;
        if (from <= 0) continue;
        t = WalkAcross(*this, from, q, 4 * budget);
        if (t > 0) return found(t);
        break;
      }
    }
  }
  // Inside the frame a walk always arrives; only the step budget stopped
  // it above. The triangle index (below) grows with every triangle and
  // is kept for locations off the triangulation.
  if (newest && triangulating) {
    int32_t t = WalkAcross(*this, newest, q, 4 * CountShapes() + 16);
    if (t > 0) return found(t);
  }
  // Slow searches from here on.
  if (++slowSearches > 100000) slowSearches = outlineRebuilds = 0;
  if (!HasOutline() && 1000.0 * outlineRebuilds < slowSearches) {
    ++outlineRebuilds;
    ComputeOutline();
  }
  if (recentTriangles_.GetCount() > 0 && HasOutline() && !InsideLoops(outline_, q)) return -1;
  if (!GetTriangleIndex() && recentTriangles_.GetLimit() < CountShapes()) BuildTriangleIndex();
  if (RegionQuadTree* index = GetTriangleIndex()) {
    ZnPlanBox box{q.x - 1e-4, q.y - 1e-4, q.x + 1e-4, q.y + 1e-4};
    int n = index->FindOverlapping(box);
    for (int i = 0; i < n; ++i) {
      int32_t t = index->GetResult(i);
      if (GetTriangle(t) && PointInTriangle(t, q, edgeAllowed, 0)) return found(t);
    }
    return -1;
  }
  for (int t = shapes_.GetCount(); t >= 1; --t)
    if (GetTriangle(t) && PointInTriangle(t, q, edgeAllowed, 0)) return found(t);
  return -1;
}

int32_t ZnTIN::LocatePoint(ZnPoint* point, int edgeAllowed) {
  if (!point) return -1;
  ZnPoint3 q = point->Location();
  if (point->triangle > 0 && GetTriangle(point->triangle)) {
    if (PointInTriangle(point->triangle, q, edgeAllowed, 0)) return point->triangle;
    // A hint near the point (the previous point's triangle, while points
    // are inserted in index order): walk from it before searching.
    int32_t t = WalkAcross(*this, point->triangle, q, 64 + int(std::sqrt(double(CountShapes()))));
    if (t > 0 && PointInTriangle(t, q, edgeAllowed, 0)) {
      recentTriangles_.Add(t);
      return point->triangle = t;
    }
  }
  point->triangle = FindTriangle(q, edgeAllowed);
  return point->triangle;
}
