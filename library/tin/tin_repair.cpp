// Repairs of small triangles, broken fans and overlapping triangles: a
// sliver is removed by splitting its longest side at the opposite vertex, a
// short side by collapsing it, an overlapping triangle by taking the smaller
// of the pair out and inserting its loose corner again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tin/console.h"
#include "tin/exact_predicates.h"
#include "tin/interval_timer.h"
#include "tin/plane_geometry.h"
#include "tin/tin_repair_support.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"

// ---- shared helpers -----------------------------------------------------------

namespace {
// Triangles on the edges of a point, each once.
std::vector<int32_t> TrianglesAround(ZnTIN& tin, int32_t point) {
  std::vector<int32_t> out;
  ZnPoint* p = tin.GetPoint(point);
  if (!p) return out;
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    ZnUniEdge* edge = tin.GetUniEdge(p->connect.Get(slot));
    if (!edge) continue;
    for (int32_t t : {edge->positive, -edge->negative})
      if (t > 0 && tin.GetTriangle(t) && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

double Area(ZnTIN& tin, const int32_t v[3]) {
  return SignedArea(tin.GetPoint(v[0])->Location(), tin.GetPoint(v[1])->Location(),
                    tin.GetPoint(v[2])->Location());
}

// True when the interiors of the two triangles meet: no side of either
// separates them (touching along a side or at a corner does not count).
bool InteriorsMeet(ZnTIN& tin, const int32_t a[3], const int32_t b[3]) {
  ZnPoint3 p[2][3];
  for (int i = 0; i < 3; ++i) {
    p[0][i] = tin.GetPoint(a[i])->Location();
    p[1][i] = tin.GetPoint(b[i])->Location();
  }
  for (int k = 0; k < 2; ++k)
    if (Orient2D(p[k][0], p[k][1], p[k][2]) < 0) std::swap(p[k][1], p[k][2]);
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      const ZnPoint3& s = p[k][i];
      const ZnPoint3& e = p[k][(i + 1) % 3];
      bool separates = true;
      for (int j = 0; j < 3 && separates; ++j) separates = Orient2D(s, e, p[1 - k][j]) <= 0;
      if (separates) return false;
    }
  }
  return true;
}
}  // namespace

// ---- splitting and collapsing -------------------------------------------------

bool ZnTIN::SplitLongestSide(int32_t tri) {
  int32_t v[3];
  if (!TriangleCorners(*this, tri, v)) return false;
  double longest = -1;
  int32_t a = 0, b = 0, apex = 0;
  for (int i = 0; i < 3; ++i) {
    double l = PlanDistance(GetPoint(v[i])->Location(), GetPoint(v[(i + 1) % 3])->Location());
    if (l > longest) longest = l, a = v[i], b = v[(i + 1) % 3], apex = v[(i + 2) % 3];
  }
  int32_t ab = FindEdge(a, b), ap = FindEdge(a, apex), pb = FindEdge(apex, b);
  ZnUniEdge* edge = GetUniEdge(ab);
  if (!edge || !ap || !pb) return false;
  int32_t beyond = OtherSide(edge, tri);
  int32_t d = beyond > 0 ? OppositeVertex(*this, beyond, a, b) : 0;
  ZnPoint3 A = GetPoint(a)->Location(), B = GetPoint(b)->Location(), P = GetPoint(apex)->Location();
  // The apex must project inside the side, and with a triangle beyond, both
  // halves of that triangle must keep its orientation.
  ZnPoint3 foot;
  if (!ProjectOnSegment(A, B, P, 2, &foot) || PlanDistance(foot, A) == 0 || PlanDistance(foot, B) == 0)
    return false;
  if (d) {
    ZnPoint3 D = GetPoint(d)->Location();
    double whole = Orient2D(A, B, D), left = Orient2D(A, P, D), right = Orient2D(P, B, D);
    if (whole == 0 || (left > 0) != (whole > 0) || (right > 0) != (whole > 0) || left == 0 || right == 0)
      return false;
  }
  uint8_t keep = edge->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld);
  ZnTri marks;
  if (beyond > 0) marks.CopyMarks(*GetTriangle(beyond));
  RemoveShape(tri, false);
  if (beyond > 0) RemoveShape(beyond, false);
  RemoveEdge(ab);
  GetUniEdge(ap)->flags |= keep;
  GetUniEdge(pb)->flags |= keep;
  if (!d) return true;
  int32_t pd = AddEdge(apex, d), ad = FindEdge(a, d), bd = FindEdge(b, d);
  int32_t made[2] = {AddTriangle(ap, pd, ad, 0, 1), AddTriangle(pb, bd, pd, 0, 1)};
  for (int32_t t : made)
    if (ZnTri* m = GetTriangle(t)) m->CopyMarks(marks);
  if (GetTriangleIndex())
    for (int32_t t : made)
      if (t > 0) IndexTriangle(t);
  LegalizeEdge(pd, 0, 0);
  LegalizeEdge(FindEdge(a, d), 0, 0);
  LegalizeEdge(FindEdge(b, d), 0, 0);
  LegalizeEdge(FindEdge(a, apex), 0, 0);
  LegalizeEdge(FindEdge(apex, b), 0, 0);
  return made[0] > 0 && made[1] > 0;
}

bool ZnTIN::CollapseEdge(int32_t from, int32_t into) {
  int32_t e = FindEdge(from, into);
  ZnUniEdge* joint = GetUniEdge(e);
  ZnPoint* pf = GetPoint(from);
  ZnPoint* pi = GetPoint(into);
  if (!joint || !pf || !pi || from == into) return false;
  // The ends may share only the corners of the triangles on the joint:
  // another common neighbour would leave two edges, or a pinched fan.
  std::vector<int32_t> opposite;
  for (int32_t t : {joint->positive, -joint->negative})
    if (t > 0)
      if (int32_t o = OppositeVertex(*this, t, from, into)) opposite.push_back(o);
  std::vector<int32_t> neighbours;
  for (int slot = pi->connect.Next(0); slot; slot = pi->connect.Next(slot))
    if (ZnUniEdge* edge = GetUniEdge(pi->connect.Get(slot))) neighbours.push_back(edge->Other(into));
  struct Spoke {
    int32_t other;
    uint8_t flags, mark, mark2;
  };
  std::vector<Spoke> spokes;
  for (int slot = pf->connect.Next(0); slot; slot = pf->connect.Next(slot)) {
    ZnUniEdge* edge = GetUniEdge(pf->connect.Get(slot));
    if (!edge || edge == joint) continue;
    int32_t other = edge->Other(from);
    bool common = std::find(neighbours.begin(), neighbours.end(), other) != neighbours.end();
    if (common && std::find(opposite.begin(), opposite.end(), other) == opposite.end()) return false;
    spokes.push_back({other, edge->flags, edge->mark, edge->mark2});
  }
  // Every triangle that stays must keep its orientation once `from` sits
  // on `into`.
  struct Kept {
    int32_t v[3];
    uint8_t outputMark, category;
    int16_t colour;
  };
  std::vector<Kept> kept;
  ZnPoint3 target = pi->Location();
  for (int32_t t : TrianglesAround(*this, from)) {
    Kept k;
    if (!TriangleCorners(*this, t, k.v)) return false;
    if (std::count(k.v, k.v + 3, into)) continue;
    ZnPoint3 before[3], after[3];
    for (int i = 0; i < 3; ++i) {
      before[i] = GetPoint(k.v[i])->Location();
      after[i] = k.v[i] == from ? target : before[i];
      if (k.v[i] == from) k.v[i] = into;
    }
    double was = Orient2D(before[0], before[1], before[2]), now = Orient2D(after[0], after[1], after[2]);
    if (now == 0 || (now > 0) != (was > 0)) return false;
    ZnTri* old = GetTriangle(t);
    k.outputMark = old->outputMark, k.category = old->category, k.colour = old->colour;
    kept.push_back(k);
  }
  RemovePoint(from);
  for (const Spoke& s : spokes) {
    ZnUniEdge* edge = GetUniEdge(AddEdge(into, s.other));
    if (!edge) continue;
    edge->flags |= s.flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld);
    edge->mark |= s.mark;
    edge->mark2 = s.mark2;
  }
  for (const Kept& k : kept) {
    int32_t t = AddTriangle(FindEdge(k.v[0], k.v[1]), FindEdge(k.v[1], k.v[2]), FindEdge(k.v[2], k.v[0]), 0, 1);
    if (ZnTri* made = GetTriangle(t)) {
      made->outputMark = k.outputMark, made->category = k.category, made->colour = k.colour;
      if (GetTriangleIndex()) IndexTriangle(t);
    }
  }
  return true;
}

// ---- the small-triangle check ------------------------------------------------

namespace {
void CountFindings(ZnTIN& tin, const TriangleFindings& f) {
  if (f.tinyHeight) ++tin.tinyHeightTriangles;
  else if (f.tinyArea) ++tin.tinyAreaTriangles;
  if ((f.shortSided || f.thin) && !f.tinyArea) ++tin.shortOrThinTriangles;
}
}  // namespace

bool ZnTIN::CheckTinyTriangle(int32_t tri, std::vector<int32_t>* again, int checkOnly, int force,
                              double factor) {
  if (!GetTriangle(tri)) return false;
  if (force) {
    int outline = 0;
    for (int32_t ref : GetTriangle(tri)->edges) {
      ZnUniEdge* edge = GetUniEdge(std::abs(ref));
      outline += edge && !(edge->positive && edge->negative);
    }
    if (outline >= 2) {
      if (!checkOnly) RemoveShape(tri, true);
      return true;
    }
  }
  TriangleFindings f = InspectTriangle(*this, tri, tolerance_ * factor, force != 0);
  if (!f.resolved || !f.Problem()) return false;
  CountFindings(*this, f);
  if (checkOnly) return true;
  int32_t survivor = 0;
  // A flat triangle whose apex lies on its longest side (within the
  // tolerance, as point insertion decides it) goes by splitting that side
  // at the apex; that moves no point. An apex farther off would only make
  // new flat triangles with the points beyond. Merging a short side moves
  // one point by less than the threshold. A triangle that is only small,
  // thin or flat (clustered, finely spaced or nearly collinear data) is
  // counted but kept: merging its shortest side would drop a point that
  // lies well apart from the other.
  if (f.tinyHeight && !force && f.height <= tolerance_ && SplitLongestSide(tri)) {
    survivor = f.apex;
  } else if (f.shortSided) {
    if (CollapseEdge(f.shortA, f.shortB)) survivor = f.shortB;
    else if (CollapseEdge(f.shortB, f.shortA)) survivor = f.shortA;
  }
  if (survivor && again)
    for (int32_t t : TrianglesAround(*this, survivor)) again->push_back(t);
  return true;
}

// ---- overlapping triangles ----------------------------------------------------

int RemoveOverlaps(ZnTIN& tin, const std::vector<int32_t>& suspects) {
  std::vector<int32_t> loose;
  int removed = 0;
  for (int32_t t : suspects) {
    int32_t v[3];
    if (!TriangleCorners(tin, t, v)) continue;
    for (int32_t corner : v) {
      bool gone = false;
      for (int32_t other : TrianglesAround(tin, corner)) {
        int32_t w[3];
        if (other == t || !TriangleCorners(tin, other, w) || !InteriorsMeet(tin, v, w)) continue;
        // The smaller one goes; its corners are inserted again below, so
        // no point is lost.
        int32_t victim = std::fabs(Area(tin, v)) <= std::fabs(Area(tin, w)) ? t : other;
        int32_t* corners = victim == t ? v : w;
        loose.insert(loose.end(), corners, corners + 3);
        tin.RemoveShape(victim, true);
        ++removed;
        gone = victim == t;
        break;
      }
      if (gone) break;
    }
  }
  for (int32_t p : loose) {
    ZnPoint* point = tin.GetPoint(p);
    if (!point || LiveEdgeCount(tin, p) > 0) continue;
    point->outputMark &= uint8_t(~kPointInserted);
    point->triangle = -1;
    // Without swaps: the triangle it lands in is split and no other changes.
    tin.InsertPoint(p, 1, 1, 0);
  }
  return removed;
}

// ---- the whole repair ---------------------------------------------------------

int ZnTIN::CheckRepairTinyHeightTriangles(double factor) {
  if (!mergeSwitch) return 0;
  IntervalTimer timer("ZnTIN::CheckRepairTinyHeightTriangles", IsQuiet());
  tinyAreaTriangles = tinyHeightTriangles = shortOrThinTriangles = fanProblems = 0;
  auto checkAll = [&]() {
    int fans = 0, problems = 0;
    // Read-only here, so the order is free. Triangles go in the list's
    // order (close in space: they are made during insertion); each is
    // judged once, then the fans of its corners not seen yet. Points on no
    // closing triangle get their fans checked at the end. Every triangle
    // and every fan is thus checked exactly once, as a walk of each list
    // would; neighbouring fans share triangles, whose corners the cache
    // keeps between them.
    TriangleCornerCache corners(*this);
    std::vector<bool> seen(std::size_t(points_.GetCount()) + 1, false);
    auto fan = [&](int32_t point) {
      if (std::size_t(point) >= seen.size() || seen[std::size_t(point)]) return;
      seen[std::size_t(point)] = true;
      fans += FanIsBroken(*this, point, corners);
    };
    // As CheckTinyTriangle(id, nullptr, 1, 0, factor) with the corners known.
    const double threshold = tolerance_ * factor;
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
      const int32_t* v = corners.Get(id);
      if (!v) continue;
      int32_t corner[3] = {v[0], v[1], v[2]};
      TriangleFindings f = InspectCorners(*this, corner, threshold, false);
      if (f.Problem()) {
        CountFindings(*this, f);
        ++problems;
      }
      for (int32_t p : corner) fan(p);
    }
    for (int id = points_.Next(0); id; id = points_.Next(id)) fan(id);
    fanProblems = fans;
    return problems;
  };
  // Repairs change the triangle list while it is walked: a snapshot of the
  // ids, then the triangles collected for another look (bounded, so that
  // a repair that keeps failing cannot run for ever).
  auto repairAll = [&]() {
    std::vector<int32_t> ids, again;
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) ids.push_back(id);
    for (int32_t id : ids) CheckTinyTriangle(id, &again, 0, 0, factor);
    std::size_t budget = 4 * ids.size() + 1000;
    for (std::size_t i = 0; i < again.size() && i < budget; ++i) CheckTinyTriangle(again[i], &again, 0, 0, factor);
  };
  int problems = checkAll();
  int32_t heights = tinyHeightTriangles;
  // The pass just made found no small triangle, and the repair pass would
  // change nothing but those: with none it has nothing to do.
  if (problems) repairAll();
  if (fanProblems || heights) {
    std::vector<int32_t> collected, again;
    for (int id = points_.Next(0); id; id = points_.Next(id)) CheckPointFan(id, &collected, 1, 0);
    // Collected triangles that are small are repaired as such; the others
    // overlap a neighbour, and the smaller of each pair goes.
    for (int32_t t : collected)
      if (GetTriangle(t) && InspectTriangle(*this, t, tolerance_ * factor, false).Problem())
        CheckTinyTriangle(t, &again, 0, 0, factor);
    RemoveOverlaps(*this, collected);
    repairAll();
    tinyAreaTriangles = tinyHeightTriangles = shortOrThinTriangles = fanProblems = 0;
    problems = checkAll();
    RemoveDisconnectedEdges();
    Compact();
  }
  return problems;
}
