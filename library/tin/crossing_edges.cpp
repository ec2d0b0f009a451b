// Splitting crossing edges so that an edge network becomes planar. Every
// pair is decided in plan: edges in different cells of a 4 x 4 division,
// or with plan boxes apart, are never compared; the others are cut at
// their crossing point, which takes its elevation from the first edge.
//
// A whole run keeps a grid of the edges' cells beside the edge list, so
// that an edge is compared only with the edges that pass through the grid
// cells it passes through (in id order, as a walk over all later edges
// would meet them): with short edges that is a handful instead of all.
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/plane_geometry.h"
#include "tin/zn_tin.h"

namespace {
std::atomic<int> cancelRequest{0};

struct Box {
  double minX, minY, maxX, maxY;
};

// The edges of a run, filed by the grid cells their segments pass through.
struct EdgeGrid {
  Box bounds{0, 0, 0, 0};
  int columns = 1, rows = 1;
  double cellW = 1, cellH = 1;
  double pad = 0;
  // Each entry keeps the plan box the edge had when it was filed, so that
  // most candidates are rejected from the cell's own array, without a
  // look at the edge and its points (scattered in memory).
  struct Entry {
    int32_t id;
    Box box;
  };
  std::vector<std::vector<Entry>> cells;
  std::vector<uint32_t> seen;  // stamp per edge id, to list each once
  uint32_t stamp = 0;

  int Column(double x) const { return int(std::clamp((x - bounds.minX) / cellW, 0.0, double(columns - 1))); }
  int Row(double y) const { return int(std::clamp((y - bounds.minY) / cellH, 0.0, double(rows - 1))); }

  // Calls f(cell index) for every cell the segment may touch (widened by
  // the pad): column by column, the rows its stretch in that column spans.
  template <class F>
  void Cover(const ZnPoint3& a, const ZnPoint3& b, F f) const {
    double x0 = std::min(a.x, b.x) - pad, x1 = std::max(a.x, b.x) + pad;
    int c0 = Column(x0), c1 = Column(x1);
    for (int c = c0; c <= c1; ++c) {
      double lo = std::max(x0, bounds.minX + c * cellW), hi = std::min(x1, bounds.minX + (c + 1) * cellW);
      if (c == c0) lo = x0;
      if (c == c1) hi = x1;
      double ylo, yhi;
      if (std::fabs(b.x - a.x) <= 1e-300) {
        ylo = std::min(a.y, b.y), yhi = std::max(a.y, b.y);
      } else {
        auto yAt = [&](double x) {
          double t = std::clamp((x - a.x) / (b.x - a.x), 0.0, 1.0);
          return a.y + t * (b.y - a.y);
        };
        double ya = yAt(lo), yb = yAt(hi);
        // The pad widens the stretch by its slope too.
        double slack = pad * (1 + std::fabs((b.y - a.y) / (b.x - a.x)));
        ylo = std::min(ya, yb) - slack, yhi = std::max(ya, yb) + slack;
      }
      ylo = std::max(ylo, std::min(a.y, b.y) - pad);
      yhi = std::min(yhi, std::max(a.y, b.y) + pad);
      for (int r = Row(ylo), r1 = Row(yhi); r <= r1; ++r) f(std::size_t(r) * columns + c);
    }
  }
};

thread_local EdgeGrid* activeGrid = nullptr;
thread_local std::vector<int32_t>* createdEdges = nullptr;
thread_local int32_t walkAt = 0;

bool Endpoints(ZnTIN& tin, int32_t id, ZnPoint** p, ZnPoint** q) {
  ZnUniEdge* edge = tin.GetUniEdge(id);
  if (!edge) return false;
  *p = tin.GetPoint(edge->Lower());
  *q = tin.GetPoint(edge->Higher());
  return *p && *q;
}

void File(ZnTIN& tin, EdgeGrid& grid, int32_t id) {
  ZnPoint *p, *q;
  if (!Endpoints(tin, id, &p, &q)) return;
  Box box{std::min(p->x, q->x), std::min(p->y, q->y), std::max(p->x, q->x), std::max(p->y, q->y)};
  grid.Cover(p->Location(), q->Location(), [&](std::size_t cell) { grid.cells[cell].push_back({id, box}); });
}

// Cell number of the 4 x 4 division: the last cell (row-major) that holds
// both ends, borders included; 0 when none does.
uint8_t CellNumber(const Box& box, const ZnPoint3& a, const ZnPoint3& b) {
  auto range = [](double v, double lo, double size, int* first, int* last) {
    if (size <= 0) {
      *first = 0, *last = 3;
      return;
    }
    double s = (v - lo) / size * 4;
    double f = std::floor(s);
    *first = *last = std::clamp(int(f), 0, 3);
    // On a border the point belongs to both cells.
    if (s == f && f > 0 && f <= 4) *first = int(f) - 1, *last = std::min(int(f), 3);
  };
  int ac0, ac1, ar0, ar1, bc0, bc1, br0, br1;
  double w = box.maxX - box.minX, h = box.maxY - box.minY;
  range(a.x, box.minX, w, &ac0, &ac1);
  range(b.x, box.minX, w, &bc0, &bc1);
  range(a.y, box.minY, h, &ar0, &ar1);
  range(b.y, box.minY, h, &br0, &br1);
  int c = std::min(ac1, bc1), r = std::min(ar1, br1);
  if (c < std::max(ac0, bc0) || r < std::max(ar0, br0)) return 0;
  return uint8_t(r * 4 + c + 1);
}

thread_local Box cellBox{0, 0, 0, 0};
thread_local bool cellBoxSet = false;

bool BoxesApart(const ZnPoint3& p1, const ZnPoint3& p2, const ZnPoint3& q1, const ZnPoint3& q2) {
  return std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x) ||
         std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y);
}

// The comparison of edge `a` with the edges of ids from `from` on (in id
// order, including those that splits append), until edge `a` is split.
int CompareEdge(ZnTIN& tin, int32_t a, int32_t from) {
  ZnPoint *p1, *p2;
  if (!Endpoints(tin, a, &p1, &p2)) return 0;
  ZnUniEdge* ea = tin.GetUniEdge(a);
  const double tol = tin.GetTolerance();
  std::set<int32_t> pending;
  bool plain = activeGrid == nullptr;
  if (!plain) {
    EdgeGrid& grid = *activeGrid;
    if (++grid.stamp == 0) {
      std::fill(grid.seen.begin(), grid.seen.end(), 0);
      grid.stamp = 1;
    }
    // Boxes apart by more than the pad cannot meet (the check below
    // decides the rest with the edges themselves).
    Box mine{std::min(p1->x, p2->x) - grid.pad, std::min(p1->y, p2->y) - grid.pad,
             std::max(p1->x, p2->x) + grid.pad, std::max(p1->y, p2->y) + grid.pad};
    grid.Cover(p1->Location(), p2->Location(), [&](std::size_t cell) {
      for (const EdgeGrid::Entry& entry : grid.cells[cell]) {
        int32_t j = entry.id;
        if (j < from || j == a) continue;
        if (entry.box.maxX < mine.minX || entry.box.minX > mine.maxX || entry.box.maxY < mine.minY ||
            entry.box.minY > mine.maxY)
          continue;
        if (std::size_t(j) >= grid.seen.size()) grid.seen.resize(std::size_t(j) * 2 + 16, 0);
        if (grid.seen[std::size_t(j)] == grid.stamp) continue;
        grid.seen[std::size_t(j)] = grid.stamp;
        pending.insert(j);
      }
    });
  }
  int32_t j = from - 1;
  auto nextJ = [&]() -> int32_t {
    if (plain) {
      ++j;
      return j <= tin.Edges().GetCount() ? j : 0;
    }
    auto it = pending.upper_bound(j);
    return it == pending.end() ? 0 : (j = *it);
  };
  // Pieces of a split edge j appended after it are compared too.
  auto enqueue = [&](int32_t made) {
    if (!plain && made > j) pending.insert(made);
  };
  bool splitA = false;
  while (!splitA) {
    int32_t current = nextJ();
    if (!current) break;
    if (current == a) continue;
    ZnPoint *q1, *q2;
    if (!Endpoints(tin, current, &q1, &q2)) continue;
    ZnUniEdge* ej = tin.GetUniEdge(current);
    if (ea->cell && ej->cell && ea->cell != ej->cell) continue;
    ZnPoint3 P1 = p1->Location(), P2 = p2->Location(), Q1 = q1->Location(), Q2 = q2->Location();
    if (BoxesApart(P1, P2, Q1, Q2)) continue;
    // A shared end, the edges leaving it in different directions.
    bool sharedApart = false;
    const ZnPoint* ends[2][2] = {{p1, p2}, {q1, q2}};
    for (int s = 0; s < 2 && !sharedApart; ++s) {
      for (int t = 0; t < 2 && !sharedApart; ++t) {
        const ZnPoint* pa = ends[0][s];
        const ZnPoint* qa = ends[1][t];
        if (pa != qa && tin.Points().Distance(pa, qa) >= tol * tol) continue;
        double turn = TurnAngle(ends[0][1 - s]->Location(), pa->Location(), ends[1][1 - t]->Location());
        sharedApart = turn > 1e-6 && turn < 360 - 1e-6;
      }
    }
    if (sharedApart) continue;
    ZnPoint3 x, y;
    int kind = SegmentIntersection(P1, P2, Q1, Q2, tol, &x, &y);
    int32_t q2id = q2->GetId();
    if (kind == 1) {
      int32_t xp = tin.AddPoint(x.x, x.y, x.z, 1.0);
      if (xp && tin.SplitEdge(a, xp)) splitA = true;
      if (int32_t piece = xp ? tin.SplitEdge(current, xp) : 0) {
        enqueue(piece);
        enqueue(tin.FindEdge(xp, q2id));
      }
    } else if (kind == 2) {
      int32_t yp = tin.AddPoint(y.x, y.y, y.z, 1.0);
      int32_t a2 = yp ? tin.SplitEdge(a, yp) : 0;
      splitA = a2 != 0;
      int32_t xp = tin.AddPoint(x.x, x.y, x.z, 1.0);
      if (xp && tin.SplitEdge(a2 ? a2 : a, xp)) splitA = true;
      // Edge j at both ends of the shared stretch: the farther from Q1
      // first, then the piece from Q1 at the nearer.
      int32_t near = xp, far = yp;
      if (xp && yp && tin.Points().Distance(tin.GetPoint(xp), q1) > tin.Points().Distance(tin.GetPoint(yp), q1))
        near = yp, far = xp;
      int32_t j2 = far ? tin.SplitEdge(current, far) : 0;
      if (j2) {
        enqueue(j2);
        enqueue(tin.FindEdge(far, q2id));
      }
      if (int32_t j3 = near ? tin.SplitEdge(j2 ? j2 : current, near) : 0) {
        enqueue(j3);
        enqueue(tin.FindEdge(near, far ? far : q2id));
      }
    }
  }
  return splitA ? 1 : 0;
}
}  // namespace

void ZnTIN::RequestCancel(int value) { cancelRequest.store(value); }

int ZnTIN::TakeCancelRequest() { return cancelRequest.exchange(0); }

int32_t ZnTIN::SplitEdge(int32_t edge, int32_t point) {
  ZnUniEdge* e = GetUniEdge(edge);
  ZnPoint* x = GetPoint(point);
  if (!e || !x) return 0;
  int32_t p = e->Lower(), q = e->Higher();
  ZnPoint *pp = GetPoint(p), *pq = GetPoint(q);
  if (!pp || !pq || point == p || point == q) return 0;
  double pqLength = std::sqrt(points_.Distance(pp, pq));
  double px = std::sqrt(points_.Distance(pp, x)), xq = std::sqrt(points_.Distance(x, pq));
  if (std::fabs(pqLength - px - xq) > tolerance_) return 0;
  // The length rule alone lets a point far off the middle of a long edge
  // through (its error grows with the square of the offset): the point
  // must also lie within the tolerance of the edge.
  if (!PointOnSegment(pp->Location(), pq->Location(), x->Location(), tolerance_, 1)) return 0;
  bool hard = e->IsHard(), held = e->IsHeld();
  uint8_t cell = e->cell;
  if (e->positive) RemoveShape(e->positive, false);
  if (e->negative) RemoveShape(-e->negative, false);
  RemoveEdge(edge);
  int32_t first = AddEdge(p, point), second = AddEdge(point, q);
  for (int32_t piece : {first, second}) {
    ZnUniEdge* made = GetUniEdge(piece);
    if (!made || piece <= 0) continue;
    if (hard) SetEdgeHard(piece);
    if (held) SetEdgeHeld(piece);
    // The pieces lie inside the edge's cell, and a run keeps them on file.
    if (activeGrid && cellBoxSet) {
      made->cell = CellNumber(cellBox, GetPoint(made->first)->Location(), GetPoint(made->second)->Location());
      File(*this, *activeGrid, piece);
    } else {
      made->cell = cell;
    }
    // A piece at or below the walk's position would not be reached by it.
    if (createdEdges && piece <= walkAt) createdEdges->push_back(piece);
  }
  return first > 0 ? first : 0;
}

int ZnTIN::IntersectEdge(int32_t edge, int laterOnly, int32_t firstEdge) {
  if (!quiet_ && !activeGrid && progressSink_) progressSink_(Translate("Analyzing TIN intersections..."));
  int32_t from = std::max(laterOnly ? edge + 1 : edge, firstEdge);
  return CompareEdge(*this, edge, std::max(from, 1));
}

int ZnTIN::IntersectEdges() {
  if (!quiet_) {
    const char* text = Translate("Analyzing TIN intersections...");
    ZnConsolePrint("%s", text);
    if (progressSink_) progressSink_(text);
  }
  Box box{0, 0, 0, 0};
  bool first = true;
  for (int id = points_.Next(0); id; id = points_.Next(id)) {
    const ZnPoint* p = GetPoint(id);
    if (first) box = {p->x, p->y, p->x, p->y}, first = false;
    box.minX = std::min(box.minX, p->x), box.maxX = std::max(box.maxX, p->x);
    box.minY = std::min(box.minY, p->y), box.maxY = std::max(box.maxY, p->y);
  }
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    ZnPoint *a = GetPoint(edge->first), *b = GetPoint(edge->second);
    edge->cell = a && b ? CellNumber(box, a->Location(), b->Location()) : 0;
  }
  EdgeGrid grid;
  grid.bounds = box;
  grid.pad = 2 * tolerance_;
  int n = std::max(1, CountEdges());
  int side = std::clamp(int(std::sqrt(n / 2.0)), 1, 1024);
  grid.columns = grid.rows = side;
  // A flat extent (all points on one line) gets cells of the other side's
  // size, so that the divisions stay finite.
  double w = box.maxX - box.minX, h = box.maxY - box.minY, unit = std::max({w, h, 1e-9});
  grid.cellW = (w > 0 ? w : unit) / side;
  grid.cellH = (h > 0 ? h : unit) / side;
  grid.cells.resize(std::size_t(side) * side);
  grid.seen.assign(std::size_t(edges_.GetCount()) + 16, 0);
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) File(*this, grid, id);
  std::vector<int32_t> created;
  activeGrid = &grid;
  createdEdges = &created;
  cellBox = box;
  cellBoxSet = true;
  struct Restore {
    ~Restore() {
      activeGrid = nullptr;
      createdEdges = nullptr;
      cellBoxSet = false;
    }
  } restore;

  for (int32_t i = 1; i <= edges_.GetCount(); ++i) {
    if (!quiet_ && i % 500 == 0 && progressSink_) {
      char text[128];
      std::snprintf(text, sizeof text, "%d%% %s", int(100.0 * i / edges_.GetCount()),
                    Translate("intersections calculated"));
      progressSink_(text);
    }
    walkAt = i;
    CompareEdge(*this, i, i + 1);
    if (int cancel = TakeCancelRequest(); cancel > 0) return cancel;
  }
  // A piece that took the hole of a removed edge the walk had passed was
  // never compared: it is compared now with every edge, and so are the
  // pieces that makes, until none is left.
  walkAt = INT32_MAX;
  for (int round = 0; round < 64 && !created.empty(); ++round) {
    std::vector<int32_t> missed;
    missed.swap(created);
    std::sort(missed.begin(), missed.end());
    missed.erase(std::unique(missed.begin(), missed.end()), missed.end());
    for (int32_t id : missed) {
      if (!GetUniEdge(id)) continue;
      CompareEdge(*this, id, 1);
      if (int cancel = TakeCancelRequest(); cancel > 0) return cancel;
    }
  }
  return 0;
}
