// Closing the convex hull of a triangulated surface: the hull's sides
// forced in while the frame stands, and the notches the frame leaves when
// it goes filled afterwards.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "tin/exact_predicates.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"

namespace {
// The new triangle goes on the recent list and into the index when there
// is one, as the insertion loop does with its own.
void Remember(ZnTIN& tin, int32_t t) {
  if (t <= 0) return;
  tin.RecentTriangles().Add(t);
  if (tin.GetTriangleIndex()) tin.IndexTriangle(t);
}
}  // namespace

int ZnTIN::CloseConvexHull() {
  // Boundary edges run counter-clockwise around the triangulated area
  // (the triangle on their left); a right turn between two of them is a
  // notch, filled with a triangle until none is left.
  std::unordered_map<int32_t, int32_t> next, previous;
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    if ((edge->positive != 0) == (edge->negative != 0)) continue;
    int32_t from = edge->positive ? edge->Lower() : edge->Higher();
    int32_t to = edge->Other(from);
    next[from] = to;
    previous[to] = from;
  }
  std::vector<int32_t> work;
  work.reserve(next.size());
  for (const auto& entry : next) work.push_back(entry.first);
  int filled = 0;
  while (!work.empty()) {
    int32_t v = work.back();
    work.pop_back();
    auto pi = previous.find(v), ni = next.find(v);
    if (pi == previous.end() || ni == next.end()) continue;
    int32_t u = pi->second, w = ni->second;
    if (u == w || next[u] != v || previous[w] != v) continue;
    ZnPoint *pu = GetPoint(u), *pv = GetPoint(v), *pw = GetPoint(w);
    if (!pu || !pv || !pw) continue;
    if (Orient2D(pu->Location(), pv->Location(), pw->Location()) >= 0) continue;
    int32_t uw = FindEdge(u, w);
    if (uw && GetUniEdge(uw)->HasTriangle()) continue;  // would overlap
    uw = AddEdge(u, w);
    int32_t uv = FindEdge(u, v), vw = FindEdge(v, w);
    int32_t t = AddTriangle(uv, vw, uw, 0, 1);
    if (t <= 0) continue;
    Remember(*this, t);
    ++filled;
    next[u] = w;
    previous[w] = u;
    next.erase(v);
    previous.erase(v);
    LegalizeEdge(uv, 0, 0);
    LegalizeEdge(vw, 0, 0);
    work.push_back(u);
    work.push_back(w);
  }
  return filled;
}

int ZnTIN::ForceConvexHull(int noSwap) {
  // The hull of the data points (exact orientation, points on its sides
  // kept), by the monotone chain.
  std::vector<ZnPoint*> pts;
  for (int id = points_.Next(0); id; id = points_.Next(id)) {
    ZnPoint* p = GetPoint(id);
    if (p->outputMark != kFramePoint) pts.push_back(p);
  }
  if (pts.size() < 3) return 0;
  std::sort(pts.begin(), pts.end(), [](const ZnPoint* a, const ZnPoint* b) {
    return a->x < b->x || (a->x == b->x && a->y < b->y);
  });
  std::vector<ZnPoint*> hull;
  auto chain = [&](auto begin, auto end) {
    std::size_t base = hull.size();
    for (auto it = begin; it != end; ++it) {
      while (hull.size() >= base + 2 &&
             Orient2D(hull[hull.size() - 2]->Location(), hull.back()->Location(), (*it)->Location()) < 0)
        hull.pop_back();
      hull.push_back(*it);
    }
    hull.pop_back();  // the next chain starts there
  };
  chain(pts.begin(), pts.end());
  chain(pts.rbegin(), pts.rend());
  double area = 0;
  for (std::size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++)
    area += (hull[j]->x - hull[0]->x) * (hull[i]->y - hull[0]->y) -
            (hull[i]->x - hull[0]->x) * (hull[j]->y - hull[0]->y);
  if (hull.size() < 3 || !(area > 0)) return 0;
  // Each side forced in as a temporary hard edge: only edges to the frame
  // cross it, so inside the hull the triangulation stays as it was.
  int32_t failed = failedBreaklines, crossing = crossingBreaklines;
  std::vector<int32_t> made;
  int forced = 0;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    int32_t u = hull[i]->GetId(), v = hull[(i + 1) % hull.size()]->GetId();
    if (int32_t e = FindEdge(u, v); e && GetUniEdge(e)->HasTriangle()) continue;
    int32_t e = AddEdge(u, v);
    if (e <= 0) continue;
    ZnUniEdge* edge = GetUniEdge(e);
    bool wasHard = edge->IsHard();
    edge->flags |= ZnUniEdge::kHard;
    if (InsertBreakline(e, noSwap, 0, 0, 0) >= 0) ++forced;
    if (ZnUniEdge* after = GetUniEdge(e); after && !wasHard) after->flags &= uint8_t(~ZnUniEdge::kHard);
  }
  failedBreaklines = failed;
  crossingBreaklines = crossing;
  return forced;
}
