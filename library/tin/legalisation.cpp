// The empty-circle test and the edge swaps that restore it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tin/exact_predicates.h"
#include "tin/plane_geometry.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"

namespace {
// The diagonals AB and CD cross strictly inside both: the quadrilateral
// A, C, B, D is convex, so either diagonal makes two proper triangles.
// `abc`, when given, receives the orientation of A, B, C. Crossing
// diagonals imply four distinct points (a shared point gives a zero
// orientation).
bool DiagonalsCross(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c, const ZnPoint3& d,
                    double* abc = nullptr) {
  double oc = Orient2D(a, b, c), od = Orient2D(a, b, d);
  if (abc) *abc = oc;
  if (!((oc > 0 && od < 0) || (oc < 0 && od > 0))) return false;
  double oa = Orient2D(c, d, a), ob = Orient2D(c, d, b);
  return (oa > 0 && ob < 0) || (oa < 0 && ob > 0);
}

// The determinant and size of CircleDeterminant below for a quadrilateral
// whose diagonals are known to cross; `abc` is the orientation of A, B, C.
void ConvexCircleDeterminant(const ZnPoint3& a, const ZnPoint3& c, const ZnPoint3& b,
                             const ZnPoint3& d, double abc, double* det, double* size) {
  const ZnPoint3* pc = &c;
  const ZnPoint3* pd = &d;
  if (abc > 0) std::swap(pc, pd);
  double bx = b.x - a.x, by = b.y - a.y;
  double cx = pc->x - a.x, cy = pc->y - a.y;
  double dx = pd->x - a.x, dy = pd->y - a.y;
  double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy, d2 = dx * dx + dy * dy;
  *det = bx * (cy * d2 - c2 * dy) - by * (cx * d2 - c2 * dx) + b2 * (cx * dy - cy * dx);
  *size = std::max(b2, std::max(c2, d2));
}

double AreaRatio(double numerator, double divisor) {
  return std::fabs(divisor) > 1e-6 ? std::fabs(numerator / divisor) : 1000.0;
}

// The in-circle determinant of d against the circle through a, b and the
// vertex of c, d on the left of AB, taken from A; size is the largest
// squared distance from A. False when the quadrilateral is degenerate or
// not convex (no swap can be made).
bool CircleDeterminant(const ZnPoint3& a, const ZnPoint3& c, const ZnPoint3& b, const ZnPoint3& d,
                       double* det, double* size) {
  auto same = [](const ZnPoint3& p, const ZnPoint3& q) { return p.x == q.x && p.y == q.y; };
  if (same(a, b) || same(a, c) || same(a, d) || same(b, c) || same(b, d) || same(c, d)) return false;
  double abc;
  if (!DiagonalsCross(a, b, c, d, &abc)) return false;
  ConvexCircleDeterminant(a, c, b, d, abc, det, size);
  return true;
}
}  // namespace

namespace {
constexpr double kInCircleThreshold = 1e-6;
}  // namespace

bool ZnTIN::InCircle(const ZnPoint3& a, const ZnPoint3& c, const ZnPoint3& b,
                     const ZnPoint3& d) const {
  double det, size;
  if (!CircleDeterminant(a, c, b, d, &det, &size)) return false;
  // The threshold scales with the quadrilateral (fourth power of its size
  // seen from A): a fixed 1e-6 never fires for millimetre spacing and is
  // below the rounding noise for kilometre spacing. At unit size it is the
  // plain 1e-6.
  return det > kInCircleThreshold * size * size;
}

int ZnTIN::LegalizeEdge(int32_t id, int swapRatio, int depth) {
  if (depth >= 101) {
    if (!deferredEdges_.Find(id)) deferredEdges_.Add(id);
    return 0;
  }
  ZnUniEdge* edge = GetUniEdge(id);
  if (!edge || (edge->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld))) return 0;
  if (!edge->positive || !edge->negative) return 0;
  int32_t t1 = edge->positive, t2 = -edge->negative;
  int32_t a = edge->first, b = edge->second;
  int32_t c = OppositeVertex(*this, t1, a, b), d = OppositeVertex(*this, t2, a, b);
  if (!c || !d || c == d) return 0;
  const ZnPoint *pa = GetPoint(a), *pb = GetPoint(b), *pc = GetPoint(c), *pd = GetPoint(d);
  ZnPoint3 A = pa->Location(), B = pb->Location(), C = pc->Location(), D = pd->Location();
  // Every reason to swap below needs crossing diagonals, so a quadrilateral
  // that is not convex is settled before the look-up of CD.
  double abc;
  if (!DiagonalsCross(A, B, C, D, &abc)) return 0;
  int32_t cd = FindEdge(c, d);
  ZnUniEdge* cdEdge = GetUniEdge(cd);
  bool swap;
  if (cdEdge && cdEdge->HasTriangle()) {
    swap = false;
  } else if (cdEdge && (cdEdge->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld))) {
    swap = true;  // the constraint wins
  } else if (pa->outputMark == kFramePoint || pb->outputMark == kFramePoint ||
             pc->outputMark == kFramePoint || pd->outputMark == kFramePoint) {
    // A frame corner lies ten extents away, so the quadrilateral's size is
    // set by it while the data's own spacing decides the answer: the
    // relative threshold above would refuse nearly every swap here and
    // leave the corners fanned deep into the data (tens of thousands of
    // edges on a grid, and long walks through their thin triangles). Only
    // a margin against rounding is kept.
    double det, size;
    ConvexCircleDeterminant(A, C, B, D, abc, &det, &size);
    swap = det > 1e-12 * size * size;
  } else {
    // InCircle's test, its convexity check already made.
    double det, size;
    ConvexCircleDeterminant(A, C, B, D, abc, &det, &size);
    swap = det > kInCircleThreshold * size * size;
  }
  if (swap && swapRatio) {
    double before = AreaRatio(SignedArea(A, B, C), SignedArea(A, D, B));
    double after = AreaRatio(SignedArea(A, D, C), SignedArea(D, B, C));
    if (after / before > 10) swap = false;
  }
  if (!swap) return 0;

  ZnTri* tri1 = GetTriangle(t1);
  ZnTri* tri2 = GetTriangle(t2);
  ZnTri marks[2];
  marks[0].CopyMarks(*tri1);
  marks[1].CopyMarks(*tri2);
  // The outer edges are the triangles' other edges: no search needed.
  int32_t ac = 0, cb = 0, bd = 0, da = 0;
  for (int32_t ref : tri1->edges) {
    ZnUniEdge* side = GetUniEdge(std::abs(ref));
    if (side == edge) continue;
    (side->first == a || side->second == a ? ac : cb) = std::abs(ref);
  }
  for (int32_t ref : tri2->edges) {
    ZnUniEdge* side = GetUniEdge(std::abs(ref));
    if (side == edge) continue;
    (side->first == a || side->second == a ? da : bd) = std::abs(ref);
  }
  RemoveShape(t1, false);
  RemoveShape(t2, false);
  int32_t diagonal;
  if (cdEdge) {
    RemoveEdge(id);
    diagonal = cd;
  } else {
    // The edge object stays and now joins the opposite vertices.
    GetPoint(a)->RemoveConnect(id);
    GetPoint(b)->RemoveConnect(id);
    edge->first = c;
    edge->second = d;
    GetPoint(c)->AddConnect(id);
    GetPoint(d)->AddConnect(id);
    diagonal = id;
  }
  int32_t made[2] = {AddTriangle(diagonal, da, ac, t1, 1), AddTriangle(diagonal, cb, bd, t2, 1)};
  for (int s = 0; s < 2; ++s) {
    if (ZnTri* tri = GetTriangle(made[s])) {
      tri->CopyMarks(marks[s]);
      if (GetTriangleIndex()) IndexTriangle(made[s]);
      recentTriangles_.Add(made[s]);
    }
  }
  if (cdEdge) {
    if (ZnUniEdge* e = GetUniEdge(cd)) e->mark |= kEdgeForced;
  }
  LegalizeEdge(da, swapRatio, depth + 1);
  LegalizeEdge(ac, swapRatio, depth + 1);
  LegalizeEdge(cb, swapRatio, depth + 1);
  LegalizeEdge(bd, swapRatio, depth + 1);
  return 1;
}
