// Forcing hard edges (breaklines) into a triangulation, and filling the
// polygons left on either side of a forced edge.
#include <cmath>
#include <cstdio>
#include <vector>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/exact_predicates.h"
#include "tin/plane_geometry.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"
#include "unirecord/uni_record.h"
#include "unirecord/uni_table.h"

namespace {
// An issue record for the log: where, how far apart the elevations are,
// and the ends of both lines.
void LogIssue(ZnUniTable* log, const char* type, const ZnPoint3& cross, double delta,
              const ZnPoint3 line1[2], const ZnPoint3 line2[2]) {
  // The record is passed to the log with sixteen doubles: three for the crossing, the delta, and
  // twelve for the four line ends, named barrier1.point1[0] through barrier2.point2[2].
  auto* record = new ZnUniRecord();
  record->SetType(type);
  const double crossValues[3] = {cross.x, cross.y, cross.z};
  char name[64];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(name, sizeof name, "cross[%d]", i);
    record->AddDouble(name, crossValues[i], 1, nullptr);
  }
  record->AddDouble("delta_elev", delta, 1, nullptr);
  const ZnPoint3* lines[2] = {line1, line2};
  for (int l = 0; l < 2; ++l) {
    for (int p = 0; p < 2; ++p) {
      const double v[3] = {lines[l][p].x, lines[l][p].y, lines[l][p].z};
      for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "barrier%d.point%d[%d]", l + 1, p + 1, i);
        record->AddDouble(name, v[i], 1, nullptr);
      }
    }
  }
  log->AddRecord(record);
}

// Elevation of the line AB above the plan location q (by its foot on AB).
double LineElevation(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& q) {
  // t is the foot's fraction along AB in plan, unclamped, so points beyond an end extrapolate; a
  // zero-length AB gives A's elevation. Example: A at z 10, B at z 20, q over the plan midpoint
  // gives t 0.5 and 15.
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0;
  return a.z + t * (b.z - a.z);
}

// Strictly inside the circle through a, b, c (any orientation), by sign.
bool InsideCircle(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c, const ZnPoint3& d) {
  // Coordinates are taken relative to d; the lifted determinant's sign means inside for
  // counterclockwise a, b, c, so the Orient2D test flips the test for clockwise corners.
  double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x,
         cy = c.y - d.y;
  double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
               (cx * cx + cy * cy) * (ax * by - bx * ay);
  return Orient2D(a, b, c) > 0 ? det > 0 : det < 0;
}
}  // namespace

// Returns the squared plan distance from p to its foot on the infinite line through a and b, with
// the foot's elevation interpolated into foot; 98765432.1 is returned when any of the three points
// is missing.
double ZnTIN::LineDistance(int32_t p, int32_t a, int32_t b, ZnPoint3* foot) const {
  const ZnPoint *pp = GetPoint(p), *pa = GetPoint(a), *pb = GetPoint(b);
  if (!pp || !pa || !pb) return 98765432.1;
  double dx = pb->x - pa->x, dy = pb->y - pa->y, dz = pb->z - pa->z;
  double dot = (pp->x - pa->x) * dx + (pp->y - pa->y) * dy;
  double l2 = dx * dx + dy * dy;
  double t = std::fabs(dot) <= 1e-12 ? dot : dot / l2;
  ZnPoint3 f{pa->x + t * dx, pa->y + t * dy, pa->z + t * dz};
  if (foot) *foot = f;
  return (pp->x - f.x) * (pp->x - f.x) + (pp->y - f.y) * (pp->y - f.y);
}

// Fills one triangle of a polygon given as a vertex chain whose ends are joined by the base; true
// returns the two apex-sharing sub-chains still to fill, false means nothing is left or the
// triangle could not be made.
bool ZnTIN::SplitChain(const std::vector<int32_t>& chain, std::vector<int32_t>* first,
                       std::vector<int32_t>* second) {
  std::size_t n = chain.size();
  if (n < 3) return false;
  // Each new edge enters deferredEdges_ once, for the later legalising pass; the triangle is
  // recorded and, when an index exists, indexed.
  auto triangle = [&](int32_t a, int32_t b, int32_t c) {
    int32_t e1 = AddEdge(a, b), e2 = AddEdge(b, c), e3 = AddEdge(c, a);
    int32_t t = AddTriangle(e1, e2, e3, 0, 1);
    for (int32_t e : {e1, e2, e3})
      if (e > 0 && !deferredEdges_.Find(e)) deferredEdges_.Add(e);
    if (t > 0) {
      recentTriangles_.Add(t);
      if (GetTriangleIndex()) IndexTriangle(t);
    }
    return t;
  };
  // Three points are the last triangle, leaving no sub-chains.
  if (n == 3) {
    triangle(chain[0], chain[1], chain[2]);
    return false;
  }
  // The apex over the base P1-Pn whose circle holds no other chain point:
  // the triangle it makes can overlap nothing of the polygon. (The point
  // nearest the base line can lie behind another part of the chain.)
  ZnPoint3 p1 = GetPoint(chain.front())->Location(), pn = GetPoint(chain.back())->Location();
  // Starts at the first inner point and moves to any later point inside the current apex's circle.
  // Example: chain 0..4, apex 1; if point 2 is inside circle(P0, P4, P1) the apex becomes 2, then
  // point 3 is tested against circle(P0, P4, P2).
  std::size_t apex = 1;
  for (std::size_t k = 2; k + 1 < n; ++k) {
    if (InsideCircle(p1, pn, GetPoint(chain[apex])->Location(), GetPoint(chain[k])->Location()))
      apex = k;
  }
  if (triangle(chain.front(), chain[apex], chain.back()) <= 0) return false;
  // Both halves include the apex, so each is again a chain closed by its own base.
  first->assign(chain.begin(), chain.begin() + long(apex) + 1);
  second->assign(chain.begin() + long(apex), chain.end());
  return true;
}

// An explicit stack instead of recursion; a half of two points is only an edge and is dropped.
void ZnTIN::TriangulatePolygon(const std::vector<int32_t>& chain) {
  std::vector<std::vector<int32_t>> work{chain};
  while (!work.empty()) {
    std::vector<int32_t> current = std::move(work.back());
    work.pop_back();
    std::vector<int32_t> a, b;
    if (!SplitChain(current, &a, &b)) continue;
    if (a.size() > 2) work.push_back(std::move(a));
    if (b.size() > 2) work.push_back(std::move(b));
  }
}

// Forces edge id into the triangulation. Returns 1 when it already bounds a triangle, -2 after
// splitting it at a vertex on it, -1 after splitting it at a crossed hard edge, -3 on failure
// (through fail the edge is also removed and counted), else the number of crossed edges replaced.
int ZnTIN::InsertBreakline(int32_t id, int noSwap, int useElevation, int clearCrossed, int swapRatio) {
  if (IsTrue3D()) {
    RefuseTrue3D(3);
    return -3;
  }
  ZnUniEdge* e = GetUniEdge(id);
  if (!e) return -3;
  if (e->HasTriangle()) {
    e->mark |= kEdgeForced;
    return 1;
  }
  // The ends are kept so the edge can be checked against them after its points are inserted.
  int32_t first = e->first, second = e->second;
  auto fail = [&]() {
    ++failedBreaklines;
    RemoveEdge(id);
    return -3;
  };
  if (!InsertPoint(first, noSwap, 0, swapRatio) || !InsertPoint(second, noSwap, 0, swapRatio))
    return GetUniEdge(id) ? fail() : -3;
  e = GetUniEdge(id);
  if (!e || !((e->first == first && e->second == second) || (e->first == second && e->second == first)))
    return -3;
  if (e->HasTriangle()) {
    e->mark |= kEdgeForced;
    return 1;
  }
  // The walk goes from ia to ib.
  const int32_t ia = e->Lower(), ib = e->Higher();
  const ZnPoint3 A = GetPoint(ia)->Location(), B = GetPoint(ib)->Location();
  const ZnPoint3 line[2] = {A, B};
  const double tol = tolerance_;
  auto onLine = [&](int32_t v) {
    ZnPoint3 q = GetPoint(v)->Location();
    // ia, where the walk starts, does not count as on the line.
    return v != ia && PointOnSegment(A, B, q, tol, 1);
  };
  // A vertex on the line: split the breakline there.
  auto vertexOnLine = [&](int32_t w, int32_t edgeEnd1, int32_t edgeEnd2) {
    if (w == ib) return 0;
    ZnPoint3 W = GetPoint(w)->Location();
    // With useElevation the vertex's own z is taken, delta is 0 and nothing is reported; otherwise
    // the line's interpolated z is compared.
    double lineZ = useElevation ? W.z : LineElevation(A, B, W);
    double delta = std::fabs(lineZ - W.z);
    // Only differences above ten times the tolerance are reported; the split happens either way.
    if (delta > 10 * tol) {
      ZnPoint3 cross{W.x, W.y, W.z};
      if (issueLog_) {
        // The edge whose vertex lies on the line.
        ZnPoint3 other[2] = {GetPoint(edgeEnd1)->Location(), GetPoint(edgeEnd2)->Location()};
        LogIssue(issueLog_, "t-intersect", cross, delta, line, other);
      } else if (!quiet_) {
        ZnConsolePrint(Translate("\nFound 'T' intersection at (%.3f,%.3f), elevation difference of %.5f, using elevation %.3f...\n"),
                       W.x, W.y, delta, W.z);
      }
    }
    // Both pieces inherit the original edge's flags and are marked hard.
    uint8_t flags = GetUniEdge(id)->flags;
    RemoveEdge(id);
    for (int32_t piece : {AddEdge(ia, w), AddEdge(w, ib)})
      if (ZnUniEdge* p = GetUniEdge(piece); p && piece > 0) p->flags |= flags | ZnUniEdge::kHard;
    return -2;
  };

  std::vector<int32_t> crossed, left, right;
  auto addSide = [&](std::vector<int32_t>& chain, int32_t v) {
    if (chain.empty() || chain.back() != v) chain.push_back(v);
  };
  int32_t vertex = ia;  // at a vertex when non-zero
  int32_t tri = 0, entered = 0;  // else in triangle `tri`, entered by edge `entered`
  for (int steps = 0; steps < int(crossed.size()) + 100; ++steps) {
    // Candidates: edges opposite the vertex, or the two other edges of the
    // triangle entered.
    struct Candidate {
      int32_t edge, u, w, tri;
    };
    std::vector<Candidate> candidates;
    if (vertex) {
      ZnPoint* v = GetPoint(vertex);
      // Around a vertex every triangle on every incident edge is visited; the corner at the vertex
      // gives the opposite edge as a candidate, from the next corner to the one after.
      for (int slot = v->connect.Next(0); slot; slot = v->connect.Next(slot)) {
        ZnUniEdge* edge = GetUniEdge(v->connect.Get(slot));
        if (!edge) continue;
        for (int32_t t : {edge->positive, -edge->negative}) {
          if (t <= 0) continue;
          ZnPoint* p[3];
          int32_t te[3];
          if (!CcwCorners(*this, t, p, te)) continue;
          for (int i = 0; i < 3; ++i)
            if (p[i]->GetId() == vertex)
              candidates.push_back({te[(i + 1) % 3], p[(i + 1) % 3]->GetId(), p[(i + 2) % 3]->GetId(), t});
        }
      }
    } else {
      ZnPoint* p[3];
      int32_t te[3];
      if (!CcwCorners(*this, tri, p, te)) return fail();
      // Inside a triangle the entered edge is skipped, leaving the two exit edges.
      for (int i = 0; i < 3; ++i)
        if (te[i] != entered) candidates.push_back({te[i], p[i]->GetId(), p[(i + 1) % 3]->GetId(), tri});
    }
    // A vertex of a candidate on the line ahead comes first.
    bool moved = false;
    for (const Candidate& c : candidates) {
      for (int32_t w : {c.u, c.w}) {
        // Only ib or an interior point of the segment stops the walk here.
        if (w == vertex || !(w == ib || onLine(w))) continue;
        // Whether ib neighbours the current vertex or is a corner of the entered triangle, the
        // walk ends at ib.
        if (w == ib) {
          if (vertex) {  // B next to the current vertex but not joined by E
            moved = true;
            vertex = ib;
            break;
          }
          // Reached B inside the triangle entered.
          moved = true;
          vertex = ib;
          break;
        }
        // Only a vertex ahead of where the walk is.
        ZnPoint3 W = GetPoint(w)->Location();
        double along = (W.x - A.x) * (B.x - A.x) + (W.y - A.y) * (B.y - A.y);
        // A vertex at or behind A along the line's direction is skipped, so the breakline is never
        // split back toward its start.
        if (along <= 0) continue;
        return vertexOnLine(w, c.u, c.w);
      }
      if (moved) break;
    }
    if (moved) break;
    // Otherwise the candidate the line passes through.
    const Candidate* through = nullptr;
    for (const Candidate& c : candidates) {
      ZnPoint3 U = GetPoint(c.u)->Location(), W = GetPoint(c.w)->Location();
      // A candidate edge is crossed only when its ends lie strictly on opposite sides of the line;
      // an end exactly on it was handled above as a vertex.
      double ou = Orient2D(A, B, U), ow = Orient2D(A, B, W);
      if (!((ou > 0 && ow < 0) || (ou < 0 && ow > 0))) continue;
      // From a vertex, only the triangle on B's side of the opposite edge.
      if (vertex) {
        // From a vertex several opposite edges can straddle the line; only the one with B beyond
        // it leads forward.
        double ov = Orient2D(U, W, GetPoint(vertex)->Location()), ob = Orient2D(U, W, B);
        if (!((ov > 0 && ob < 0) || (ov < 0 && ob > 0))) continue;
      }
      through = &c;
      break;
    }
    if (!through) return fail();
    ZnUniEdge* edge = GetUniEdge(through->edge);
    ZnPoint3 U = GetPoint(through->u)->Location(), W = GetPoint(through->w)->Location();
    // With clearCrossed a hard edge loses its hardness and is crossed like any other.
    if (edge->IsHard() && clearCrossed) ClearEdgeHard(through->edge);
    if (edge->IsHard()) {
      double ou = Orient2D(A, B, U), ow = Orient2D(A, B, W);
      // The crossing's fraction from U to W by the orientation ratio; example: ou 2 and ow -6 give
      // t 0.25.
      double t = ou / (ou - ow);
      ZnPoint3 cross{U.x + t * (W.x - U.x), U.y + t * (W.y - U.y), U.z + t * (W.z - U.z)};
      double lineZ = useElevation ? cross.z : LineElevation(A, B, cross);
      double delta = std::fabs(lineZ - cross.z);
      if (delta > 10 * tol) {
        if (issueLog_) {
          ZnPoint3 other[2] = {U, W};
          LogIssue(issueLog_, "cross_barrier", cross, delta, line, other);
        } else if (!quiet_) {
          ZnConsolePrint(Translate("\nCrossing barrier lines at (%.3f,%.3f), elevation difference of %.5f\n"),
                         cross.x, cross.y, delta);
        }
        ++crossingBreaklines;
        return fail();
      }
      // The crossing becomes a point at the line's elevation and the breakline is split through
      // it; a point matching either end fails.
      int32_t p = AddPoint(cross.x, cross.y, lineZ);
      if (!p || p == ia || p == ib) return fail();
      uint8_t flags = GetUniEdge(id)->flags;
      RemoveEdge(id);
      for (int32_t piece : {AddEdge(ia, p), AddEdge(p, ib)})
        if (ZnUniEdge* q = GetUniEdge(piece); q && piece > 0) q->flags |= flags | ZnUniEdge::kHard;
      return -1;
    }
    // The end left of AB joins the left chain and the other the right; addSide skips repeats,
    // since consecutive crossed edges can share an end.
    crossed.push_back(through->edge);
    int32_t l = Orient2D(A, B, U) > 0 ? through->u : through->w;
    int32_t r = l == through->u ? through->w : through->u;
    addSide(left, l);
    addSide(right, r);
    // Steps into the triangle on the far side of the crossed edge.
    int32_t next = OtherSide(edge, through->tri);
    if (next <= 0) return fail();
    vertex = 0;
    tri = next;
    entered = through->edge;
  }
  // Success needs the walk to have stopped at ib; exhausting the steps fails.
  if (vertex != ib) return fail();
  if (crossed.empty()) {
    e = GetUniEdge(id);
    if (e && e->HasTriangle()) e->mark |= kEdgeForced;
    return e && e->HasTriangle() ? 1 : fail();
  }
  // One crossed edge: the quadrilateral's diagonal is replaced by the breakline, two triangles are
  // built on it, and the four outer edges are legalised unless noSwap.
  if (crossed.size() == 1) {
    ZnUniEdge* edge = GetUniEdge(crossed[0]);
    int32_t u = edge->first, w = edge->second;
    RemoveEdge(crossed[0]);
    int32_t au = FindEdge(ia, u), ub = FindEdge(u, ib), aw = FindEdge(ia, w), wb = FindEdge(w, ib);
    for (int32_t t : {AddTriangle(id, au, ub, 0, 1), AddTriangle(id, aw, wb, 0, 1)}) {
      if (t <= 0) continue;
      recentTriangles_.Add(t);
      if (GetTriangleIndex()) IndexTriangle(t);
    }
    if (!noSwap) {
      for (int32_t outer : {au, ub, aw, wb}) LegalizeEdge(outer, swapRatio, 0);
    }
  } else {
    left.insert(left.begin(), ia);
    left.push_back(ib);
    right.insert(right.begin(), ia);
    right.push_back(ib);
    // Cleared first so only the new triangles' edges are retested.
    deferredEdges_.Clear();
    for (int32_t c : crossed) RemoveEdge(c);
    TriangulatePolygon(left);
    TriangulatePolygon(right);
    if (!noSwap) {
      std::vector<int32_t> retest;
      // The queued edges are copied out and the set cleared before legalising.
      for (int slot = deferredEdges_.Next(0); slot; slot = deferredEdges_.Next(slot))
        retest.push_back(deferredEdges_.Get(slot));
      deferredEdges_.Clear();
      for (int32_t d : retest) LegalizeEdge(d, swapRatio, 0);
    }
    deferredEdges_.Clear();
  }
  // Every successful path ends by marking the edge forced.
  if (ZnUniEdge* done = GetUniEdge(id)) done->mark |= kEdgeForced;
  return int(crossed.size());
}
