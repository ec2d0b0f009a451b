// Closing the convex hull of a triangulated surface: the hull's sides
// forced in while the frame stands, and the notches the frame leaves when
// it goes filled afterwards.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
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
  // (the triangle on their left). What lies between the area and the
  // convex hull of the data can be a notch, a vertex the area touches
  // twice, a separate piece or a point without triangles; it is filled
  // from the boundary edges outward, each taking on its right the point
  // whose circle with it holds no other point it could reach (the
  // constrained Delaunay choice), so the filling never crosses the area.
  std::unordered_map<int32_t, std::vector<int32_t>> next;
  std::vector<std::pair<int32_t, int32_t>> front;
  std::vector<int32_t> boundary, loose;
  std::vector<bool> onTriangle;  // by point id
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    if (edge->HasTriangle()) {
      std::size_t last = std::size_t(std::max(edge->first, edge->second));
      if (onTriangle.size() <= last) onTriangle.resize(last + 1 + last / 2);
      onTriangle[std::size_t(edge->first)] = onTriangle[std::size_t(edge->second)] = true;
    }
    if ((edge->positive != 0) == (edge->negative != 0)) continue;
    int32_t from = edge->positive ? edge->Lower() : edge->Higher();
    next[from].push_back(edge->Other(from));
    front.push_back({from, edge->Other(from)});
    boundary.push_back(id);
  }
  for (int id = points_.Next(0); id; id = points_.Next(id))
    if ((std::size_t(id) >= onTriangle.size() || !onTriangle[std::size_t(id)]) &&
        GetPoint(id)->outputMark != kFramePoint)
      loose.push_back(id);
  if (front.empty()) return 0;
  auto at = [this](int32_t id) { return GetPoint(id)->Location(); };
  // The convex hull of the boundary and loose points, points on its sides
  // kept: a boundary edge from one of them to the next has nothing on its
  // right and needs no look.
  std::vector<int32_t> ends;
  for (const auto& entry : next) ends.push_back(entry.first);
  ends.insert(ends.end(), loose.begin(), loose.end());
  std::sort(ends.begin(), ends.end(), [&](int32_t a, int32_t b) {
    ZnPoint3 A = at(a), B = at(b);
    return A.x < B.x || (A.x == B.x && (A.y < B.y || (A.y == B.y && a < b)));
  });
  std::vector<int32_t> hull;
  auto chain = [&](auto begin, auto end) {
    std::size_t base = hull.size();
    for (auto it = begin; it != end; ++it) {
      while (hull.size() >= base + 2 && Orient2D(at(hull[hull.size() - 2]), at(hull.back()), at(*it)) < 0)
        hull.pop_back();
      hull.push_back(*it);
    }
    hull.pop_back();
  };
  chain(ends.begin(), ends.end());
  chain(ends.rbegin(), ends.rend());
  std::unordered_map<int32_t, int32_t> hullNext;
  for (std::size_t i = 0; i < hull.size(); ++i) hullNext[hull[i]] = hull[(i + 1) % hull.size()];
  auto onFront = [&](int32_t u, int32_t v) {
    auto ni = next.find(u);
    return ni != next.end() && std::find(ni->second.begin(), ni->second.end(), v) != ni->second.end();
  };
  // No boundary edge may meet the open inside of the triangle, given
  // counter-clockwise: a segment misses it when one of the triangle's
  // sides or the segment's own line parts them.
  auto clear = [&](const ZnPoint3 (&c)[3]) {
    double minX = std::min({c[0].x, c[1].x, c[2].x}), maxX = std::max({c[0].x, c[1].x, c[2].x});
    double minY = std::min({c[0].y, c[1].y, c[2].y}), maxY = std::max({c[0].y, c[1].y, c[2].y});
    for (int32_t id : boundary) {
      ZnUniEdge* edge = GetUniEdge(id);
      if (!edge) continue;
      const ZnPoint3 a = at(edge->first), b = at(edge->second);
      if (std::max(a.x, b.x) < minX || std::min(a.x, b.x) > maxX || std::max(a.y, b.y) < minY ||
          std::min(a.y, b.y) > maxY)
        continue;
      bool apart = false;
      for (int i = 0; i < 3 && !apart; ++i)
        apart = Orient2D(c[i], c[(i + 1) % 3], a) <= 0 && Orient2D(c[i], c[(i + 1) % 3], b) <= 0;
      if (!apart) {
        double o[3] = {Orient2D(a, b, c[0]), Orient2D(a, b, c[1]), Orient2D(a, b, c[2])};
        apart = (o[0] >= 0 && o[1] >= 0 && o[2] >= 0) || (o[0] <= 0 && o[1] <= 0 && o[2] <= 0);
      }
      if (!apart) return false;
    }
    for (int32_t q : loose) {
      if (next.count(q)) continue;
      const ZnPoint3 Q = at(q);
      if (Orient2D(c[0], c[1], Q) >= 0 && Orient2D(c[1], c[2], Q) >= 0 && Orient2D(c[2], c[0], Q) >= 0 &&
          !(Q.x == c[0].x && Q.y == c[0].y) && !(Q.x == c[1].x && Q.y == c[1].y) && !(Q.x == c[2].x && Q.y == c[2].y))
        return false;
    }
    return true;
  };
  int filled = 0;
  std::vector<std::pair<double, int32_t>> candidates;
  while (!front.empty()) {
    const int32_t u = front.back().first, v = front.back().second;
    front.pop_back();
    if (!onFront(u, v)) continue;
    if (auto hi = hullNext.find(u); hi != hullNext.end() && hi->second == v) continue;
    const ZnPoint3 U = at(u), V = at(v);
    // Each point on the right by where its circle with u-v has its centre
    // along the edge's bisector: the smaller, the less the circle holds.
    const double mx = (U.x + V.x) / 2, my = (U.y + V.y) / 2, nx = V.y - U.y, ny = U.x - V.x;
    const double half2 = (U.x - mx) * (U.x - mx) + (U.y - my) * (U.y - my);
    candidates.clear();
    auto consider = [&](int32_t p) {
      if (p == u || p == v) return;
      const ZnPoint3 P = at(p);
      if (Orient2D(U, V, P) >= 0) return;
      double away = nx * (P.x - mx) + ny * (P.y - my);
      if (!(away > 0)) away = 1e-300;
      double d2 = (P.x - mx) * (P.x - mx) + (P.y - my) * (P.y - my);
      candidates.push_back({(d2 - half2) / (2 * away), p});
    };
    for (const auto& entry : next)
      if (!entry.second.empty()) consider(entry.first);
    for (int32_t q : loose)
      if (!next.count(q)) consider(q);
    std::sort(candidates.begin(), candidates.end());
    int32_t p = 0;
    for (const auto& candidate : candidates) {
      const ZnPoint3 c[3] = {V, U, at(candidate.second)};
      if (clear(c)) {
        p = candidate.second;
        break;
      }
    }
    if (!p) continue;
    int32_t uv = FindEdge(u, v), up = AddEdge(u, p), pv = AddEdge(p, v);
    if (uv <= 0 || up <= 0 || pv <= 0) continue;
    int32_t t = AddTriangle(uv, up, pv, 0, 1);
    if (t <= 0) continue;
    Remember(*this, t);
    ++filled;
    auto drop = [&](int32_t a, int32_t b) {
      auto& list = next[a];
      list.erase(std::find(list.begin(), list.end(), b));
    };
    drop(u, v);
    std::vector<int32_t> closed{uv};
    // A new side either closes a boundary edge running the other way or
    // becomes a boundary edge itself.
    for (auto [a, b, e] : {std::tuple<int32_t, int32_t, int32_t>{u, p, up}, {p, v, pv}}) {
      if (onFront(b, a)) {
        drop(b, a);
        closed.push_back(e);
      } else {
        next[a].push_back(b);
        front.push_back({a, b});
        boundary.push_back(e);
      }
    }
    for (int32_t e : closed) LegalizeEdge(e, 0, 0);
  }
  return filled;
}

int ZnTIN::ForceConvexHull(int noSwap) {
  // The hull of the data points (exact orientation, points on its sides
  // kept), by the monotone chain.
  // The plan locations are copied beside the ids: sorting through point
  // pointers reads every point at random, over and over. The copy is made
  // when every element of the surface exists, so it is kept small (no
  // height, no growth).
  struct HullPoint {
    ZnPoint3 At() const { return {x, y, 0}; }
    double x, y;
    int32_t id;
  };
  std::vector<HullPoint> pts;
  pts.reserve(std::size_t(CountPoints()));
  for (int id = points_.Next(0); id; id = points_.Next(id)) {
    ZnPoint* p = GetPoint(id);
    if (p->outputMark != kFramePoint) pts.push_back({p->x, p->y, p->GetId()});
  }
  if (pts.size() < 3) return 0;
  std::sort(pts.begin(), pts.end(), [](const HullPoint& a, const HullPoint& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  std::vector<HullPoint> hull;
  auto chain = [&](auto begin, auto end) {
    std::size_t base = hull.size();
    for (auto it = begin; it != end; ++it) {
      while (hull.size() >= base + 2 &&
             Orient2D(hull[hull.size() - 2].At(), hull.back().At(), it->At()) < 0)
        hull.pop_back();
      hull.push_back(*it);
    }
    hull.pop_back();  // the next chain starts there
  };
  chain(pts.begin(), pts.end());
  chain(pts.rbegin(), pts.rend());
  const std::size_t dataPoints = pts.size();
  pts = std::vector<HullPoint>();  // forcing the sides adds elements
  double area = 0;
  for (std::size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++)
    area += (hull[j].x - hull[0].x) * (hull[i].y - hull[0].y) -
            (hull[i].x - hull[0].x) * (hull[j].y - hull[0].y);
  if (hull.size() < 3 || !(area > 0)) return 0;
  // Each side forced in as a temporary hard edge: only edges to the frame
  // cross it, so inside the hull the triangulation stays as it was. A
  // side with a point within the tolerance of it comes back split there;
  // its pieces are forced in turn. A side's hard bit is taken off again
  // unless the edge was a breakline before.
  int32_t failed = failedBreaklines, crossing = crossingBreaklines;
  struct Side {
    int32_t u, v;
    bool uvHard;  // the edge u-v was a breakline before the hull was forced
  };
  auto hardNeighbours = [this](int32_t p) {
    std::vector<int32_t> found;
    ZnPoint* point = GetPoint(p);
    for (int slot = point->connect.Next(0); slot; slot = point->connect.Next(slot)) {
      ZnUniEdge* edge = GetUniEdge(point->connect.Get(slot));
      if (edge && edge->IsHard()) found.push_back(edge->Other(p));
    }
    return found;
  };
  auto contains = [](const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
  };
  auto soften = [this](int32_t e) {
    if (ZnUniEdge* edge = GetUniEdge(e)) {
      edge->flags &= uint8_t(~ZnUniEdge::kHard);
      edge->mark &= uint8_t(~kEdgeForced);
    }
  };
  std::vector<Side> sides;
  for (std::size_t i = hull.size(); i-- > 0;) {
    int32_t u = hull[i].id, v = hull[(i + 1) % hull.size()].id;
    int32_t e = FindEdge(u, v);
    sides.push_back({u, v, e && GetUniEdge(e)->IsHard()});
  }
  int forced = 0;
  // Every split takes a point off the list of candidates, so this ends;
  // the budget only guards against a split that finds no progress.
  for (std::size_t budget = 4 * dataPoints + 16; !sides.empty() && budget > 0; --budget) {
    Side side = sides.back();
    sides.pop_back();
    int32_t e = FindEdge(side.u, side.v);
    if (e && GetUniEdge(e)->HasTriangle()) {
      if (!side.uvHard) soften(e);
      continue;
    }
    std::vector<int32_t> hardAtU = hardNeighbours(side.u), hardAtV = hardNeighbours(side.v);
    e = AddEdge(side.u, side.v);
    if (e <= 0) continue;
    GetUniEdge(e)->flags |= ZnUniEdge::kHard;
    int result = InsertBreakline(e, noSwap, 0, 0, 0);
    if (result >= 0) {
      ++forced;
      if (!side.uvHard) soften(e);
      continue;
    }
    if (result != -1 && result != -2) continue;
    // Split at a point w: the pieces u-w and w-v are hard edges now; the
    // one nearest the side is taken when several points qualify.
    const ZnPoint3 U = GetPoint(side.u)->Location(), V = GetPoint(side.v)->Location();
    int32_t w = 0;
    double nearest = 0;
    for (int32_t candidate : hardNeighbours(side.u)) {
      if (candidate == side.v) continue;
      int32_t wv = FindEdge(candidate, side.v);
      if (!wv || !GetUniEdge(wv)->IsHard()) continue;
      double distance = std::fabs(Orient2D(U, V, GetPoint(candidate)->Location()));
      if (!w || distance < nearest) w = candidate, nearest = distance;
    }
    if (!w) continue;
    sides.push_back({w, side.v, side.uvHard || contains(hardAtV, w)});
    sides.push_back({side.u, w, side.uvHard || contains(hardAtU, w)});
  }
  failedBreaklines = failed;
  crossingBreaklines = crossing;
  return forced;
}
