// Triangulation of a surface's points: a frame around the data, points
// inserted one by one with local re-triangulation and edge swaps, hard
// edges forced in, the frame removed and the convex hull closed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/exact_predicates.h"
#include "tin/plane_geometry.h"
#include "tin/region_quad_tree.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"

void RefuseTrue3D(int line) {
  ZnConsolePrint(Translate("This TIN method is specific to non-3D TINs - line %d\n"), line);
}

void ZnTIN::Progress(const char* consoleFormat, const char* text, bool toSink) {
  if (quiet_) return;
  ZnConsolePrint(consoleFormat, text);
  if (toSink && progressSink_) progressSink_(text);
}

namespace {
std::string Format(const char* format, long value) {
  char text[256];
  std::snprintf(text, sizeof text, Translate(format), value);
  return text;
}

std::string FormatInt(const char* format, int value) {
  char text[256];
  std::snprintf(text, sizeof text, Translate(format), value);
  return text;
}

// The new triangle goes on the recent list, into the index when there is
// one, and becomes its vertices' location hint.
void Remember(ZnTIN& tin, int32_t t) {
  if (t <= 0) return;
  tin.RecentTriangles().Add(t);
  if (tin.GetTriangleIndex()) tin.IndexTriangle(t);
}
}  // namespace

// ---- point storage order --------------------------------------------------

long RehomePointsInIndexOrder(ZnKdTree& points, const ZnAllocator* pool) {
  if (!pool || pool->GetElementSize() != sizeof(ZnPoint)) return 0;
  points.EnsureBuilt(0);
  auto movable = [&points](const ZnPoint* p) {
    return p && p->IsPooled() && p->GetRefCount() == 1 && points.Get(p->GetId()) == p;
  };
  std::vector<ZnPoint*> order;
  order.reserve(std::size_t(points.CountItems()));
  bool slotless = false;
  points.VisitLeafPoints([&](ZnPoint*& p) {
    if (movable(p)) order.push_back(p);
    else if (p && p->IsPooled() && p->GetRefCount() == 1) slotless = true;
  });
  if (slotless || order.size() < 2) return 0;
  // The k-th smallest address becomes the home of order[k].
  std::vector<std::pair<ZnPoint*, int32_t>> byAddress(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) byAddress[k] = {order[k], int32_t(k)};
  std::sort(byAddress.begin(), byAddress.end());
  for (std::size_t i = 1; i < byAddress.size(); ++i)
    if (byAddress[i].first == byAddress[i - 1].first) return 0;  // listed twice in the index
  // Pointers first, while every object is still where they say.
  for (std::size_t k = 0; k < order.size(); ++k) points.Relocate(order[k]->GetId(), byAddress[k].first);
  std::size_t next = 0;
  points.VisitLeafPoints([&](ZnPoint*& p) {
    if (next < order.size() && p == order[next]) p = byAddress[next++].first;
  });
  order = std::vector<ZnPoint*>();
  // Then the objects, cycle by cycle with one held aside. A point owns no
  // storage that points back into it (its edge list's overflow is a heap
  // block of its own), so a bytewise move is a valid relocation.
  std::vector<int32_t> at(byAddress.size());  // slot that now holds point k
  for (std::size_t i = 0; i < byAddress.size(); ++i) at[std::size_t(byAddress[i].second)] = int32_t(i);
  alignas(ZnPoint) unsigned char held[sizeof(ZnPoint)];
  auto slot = [&byAddress](std::size_t i) { return static_cast<void*>(byAddress[i].first); };
  long moved = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    if (std::size_t(at[i]) == i) continue;
    std::memcpy(held, slot(i), sizeof held);
    for (std::size_t j = i;;) {
      std::size_t from = std::size_t(at[j]);
      at[j] = int32_t(j);
      ++moved;
      if (from == i) {
        std::memcpy(slot(j), held, sizeof held);
        break;
      }
      std::memcpy(slot(j), slot(from), sizeof held);
      j = from;
    }
  }
  return moved;
}

// ---- point insertion ------------------------------------------------------

int ZnTIN::InsertPoint(int32_t id, int noSwap, int reinsertConnected, int swapRatio) {
  if (true3D_) {
    RefuseTrue3D(1);
    return 0;
  }
  ZnPoint* p = GetPoint(id);
  if (!p) return 0;
  if (p->outputMark & kPointInserted) return 1;
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    ZnUniEdge* edge = GetUniEdge(p->connect.Get(slot));
    if (edge && edge->HasTriangle() && !reinsertConnected) {
      p->outputMark |= kPointInserted;
      return 1;
    }
  }
  ZnPoint3 q = p->Location();
  int32_t t = LocatePoint(p, 0);
  if (t <= 0) {
    if (RegionQuadTree* index = GetTriangleIndex()) {
      ZnPlanBox box{q.x, q.y, q.x, q.y};
      int n = index->FindOverlapping(box);
      for (int i = 0; i < n && t <= 0; ++i) {
        int32_t c = index->GetResult(i);
        if (GetTriangle(c) && PointInTriangle(c, q, 0, 0)) t = c;
      }
    }
    if (t <= 0) return 0;
  }
  // Containment within the tolerance is not enough to split: make it exact.
  t = WalkAcross(*this, t, q, 1000000);
  if (t <= 0) return 0;
  ZnPoint* c[3];
  int32_t e[3];
  if (!CcwCorners(*this, t, c, e)) return 0;
  for (ZnPoint* v : c) {
    if (v == p) return 1;
    if (PlanDistance(v->Location(), q) <= tolerance_) {
      // Closer to a vertex than the tolerance: the same point.
      MergePoints(id, v->GetId());
      return 1;
    }
  }
  // On an edge (within the tolerance, its foot inside the edge): split it.
  for (int i = 0; i < 3; ++i) {
    ZnPoint3 a = c[i]->Location(), b = c[(i + 1) % 3]->Location();
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double s = ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2;
    if (!(s > 0 && s < 1)) continue;
    double distance = std::fabs(Orient2D(a, b, q)) / std::sqrt(l2);
    if (distance > tolerance_) continue;
    ZnUniEdge* ab = GetUniEdge(e[i]);
    int32_t ia = ab->first, ib = ab->second;
    int32_t sides[2] = {ab->positive, -ab->negative};
    int32_t opposite[2] = {0, 0};
    bool proper = true;
    for (int k = 0; k < 2; ++k) {
      if (sides[k] <= 0) continue;
      opposite[k] = OppositeVertex(*this, sides[k], ia, ib);
      if (!opposite[k] || opposite[k] == id) return 1;
      ZnPoint3 x = GetPoint(opposite[k])->Location();
      ZnPoint3 A = GetPoint(ia)->Location(), B = GetPoint(ib)->Location();
      double whole = Orient2D(A, B, x), left = Orient2D(A, q, x), right = Orient2D(q, B, x);
      if (whole == 0 || (left > 0) != (whole > 0) || (right > 0) != (whole > 0) || left == 0 ||
          right == 0)
        proper = false;
    }
    if (!proper) break;  // not a clean split: the inside split below
    uint8_t keepFlags = ab->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld);
    uint8_t keepMark = ab->mark & kEdgeForced;
    ZnTri marks[2];
    for (int k = 0; k < 2; ++k)
      if (sides[k] > 0) marks[k].CopyMarks(*GetTriangle(sides[k]));
    for (int k = 0; k < 2; ++k)
      if (sides[k] > 0) RemoveShape(sides[k], false);
    RemoveEdge(e[i]);
    int32_t ap = AddEdge(ia, id), pb = AddEdge(id, ib);
    for (int32_t half : {ap, pb}) {
      if (ZnUniEdge* h = GetUniEdge(half)) {
        h->flags |= keepFlags;
        h->mark |= keepMark;
      }
    }
    int32_t made = 0;
    for (int k = 0; k < 2; ++k) {
      if (!opposite[k]) continue;
      int32_t px = AddEdge(id, opposite[k]);
      int32_t t1 = AddTriangle(ap, FindEdge(ia, opposite[k]), px, 0, 1);
      int32_t t2 = AddTriangle(pb, FindEdge(ib, opposite[k]), px, 0, 1);
      if (!t1 || !t2) {
        // Undo this side.
        if (t1) RemoveShape(t1, false);
        if (t2) RemoveShape(t2, false);
        if (ZnUniEdge* spoke = GetUniEdge(px); spoke && !spoke->HasTriangle()) RemoveEdge(px);
        continue;
      }
      for (int32_t nt : {t1, t2}) {
        GetTriangle(nt)->CopyMarks(marks[k]);
        Remember(*this, nt);
      }
      made = t1;
    }
    p->outputMark |= kPointInserted;
    p->triangle = made ? made : -1;
    if (!noSwap) {
      for (int k = 0; k < 2; ++k) {
        if (!opposite[k]) continue;
        LegalizeEdge(ap, 0, 0);
        LegalizeEdge(pb, 0, 0);
        LegalizeEdge(FindEdge(id, opposite[k]), 0, 0);
        LegalizeEdge(FindEdge(ia, opposite[k]), 0, 0);
        LegalizeEdge(FindEdge(opposite[k], ib), 0, 0);
      }
    }
    return 1;
  }
  // Inside the triangle.
  if (Orient2D(c[0]->Location(), c[1]->Location(), q) <= 0 ||
      Orient2D(c[1]->Location(), c[2]->Location(), q) <= 0 ||
      Orient2D(c[2]->Location(), c[0]->Location(), q) <= 0)
    return 0;
  ZnTri marks;
  marks.CopyMarks(*GetTriangle(t));
  RemoveShape(t, false);
  int32_t v[3] = {c[0]->GetId(), c[1]->GetId(), c[2]->GetId()};
  int32_t spoke[3] = {AddEdge(id, v[0]), AddEdge(id, v[1]), AddEdge(id, v[2])};
  int32_t made[3];
  for (int i = 0; i < 3; ++i) {
    made[i] = AddTriangle(spoke[i], e[i], spoke[(i + 1) % 3], 0, 1);
    if (made[i] > 0) {
      GetTriangle(made[i])->CopyMarks(marks);
      Remember(*this, made[i]);
    }
  }
  p->outputMark |= kPointInserted;
  p->triangle = made[0] > 0 ? made[0] : -1;
  if (!noSwap) {
    for (int i = 0; i < 3; ++i) LegalizeEdge(e[i], swapRatio, 0);
    for (int i = 0; i < 3; ++i) LegalizeEdge(spoke[i], swapRatio, 0);
  }
  return 1;
}

void ZnTIN::MergePoints(int32_t from, int32_t into) {
  ZnPoint* p = GetPoint(from);
  if (!p || !GetPoint(into) || from == into) return;
  // Edges of the merged point (hard edges not yet forced in) move over.
  struct Moved {
    int32_t other;
    uint8_t flags, mark;
  };
  std::vector<Moved> moved;
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    ZnUniEdge* edge = GetUniEdge(p->connect.Get(slot));
    if (!edge) continue;
    int32_t other = edge->Other(from);
    if (other == into) continue;
    moved.push_back({other, edge->flags, edge->mark});
  }
  RemovePoint(from);
  for (auto& m : moved) {
    int32_t id = AddEdge(into, m.other);
    if (ZnUniEdge* edge = GetUniEdge(id); edge && id > 0) {
      edge->flags |= m.flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld);
      edge->mark |= uint8_t(m.mark & ~kEdgeForced);
    }
  }
}

int ZnTIN::InsertRemainingPoints(int noSwap) {
  ZnListLong order;
  points_.ListInTreeOrder(order);
  int visited = 0;
  long inserted = 0;
  int32_t hint = -1;
  for (int slot = order.Next(0); slot; slot = order.Next(slot)) {
    int32_t id = order.Get(slot);
    ZnPoint* p = GetPoint(id);
    if (!p || (p->outputMark & kPointInserted) || p->outputMark == kFramePoint) continue;
    ++visited;
    // The previous point lies near (index order): its triangle is the
    // first guess.
    if (p->triangle <= 0) p->triangle = hint;
    if (!InsertPoint(id, noSwap, 0, 0)) continue;
    if (ZnPoint* done = GetPoint(id)) hint = done->triangle;
    if (++inserted % 25000 == 0) {
      std::string text = Format("Inserted %ld points", inserted);
      Progress("\r%s", text.c_str());
    }
  }
  return visited;
}

// ---- overview, spacing, statistics ----------------------------------------

void ZnTIN::BuildOverview(int step, int insert, int insertedOnly, int noSwap) {
  if (double(step) * step >= CountPoints()) {
    if (!GetTriangleIndex() && recentTriangles_.GetLimit() < CountShapes()) BuildTriangleIndex();
    return;
  }
  overview_ = std::make_unique<ZnTIN>();
  overview_->SetTolerance(tolerance_);
  // Every step-th point of the point index's order, not of the id order:
  // ids follow the input, and a row-by-row grid whose row length is a
  // multiple of the step would give whole columns of nearly collinear
  // points, thin triangles and long swap cascades once the rest goes in.
  // The index's leaves are compact, so this sample spreads over the area.
  ZnListLong order;
  points_.ListInTreeOrder(order);
  int position = 0;
  for (int slot = order.Next(0); slot; slot = order.Next(slot)) {
    if (position++ % step) continue;
    int32_t id = order.Get(slot);
    ZnPoint* p = GetPoint(id);
    if (!p || p->outputMark == kFramePoint) continue;
    if (insert) InsertPoint(id, noSwap, 0, 0);
    p = GetPoint(id);  // a merge may have removed it
    if (!p) continue;
    if ((p->outputMark & kPointInserted) || !insertedOnly) {
      int32_t o = overview_->AddPoint(p->x, p->y, p->z);
      if (ZnPoint* op = overview_->GetPoint(o); op && !op->GetLink()) op->SetLink(id);
    }
  }
  overview_->SetQuiet(true);
  overview_->triangulate(1, 0, 1, 0, 0);
}

double ZnTIN::AverageSpacing() {
  if (averageSpacing == 0 && CountPoints() > 0) {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (int id = points_.Next(0); id; id = points_.Next(id)) {
      ZnPoint* p = GetPoint(id);
      if (first) {
        minX = maxX = p->x, minY = maxY = p->y, first = false;
      }
      minX = std::min(minX, p->x), maxX = std::max(maxX, p->x);
      minY = std::min(minY, p->y), maxY = std::max(maxY, p->y);
    }
    averageSpacing = std::sqrt((maxX - minX) * (maxY - minY) / (2.0 * CountPoints()));
  }
  return averageSpacing;
}

void ZnTIN::SurfaceStatistics(ZnSurfaceStatistics* out, const ZnPlanBox* clip) {
  ZnSurfaceStatistics s;
  double elevation = 0, slope = 0;
  double minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
  bool any = false;
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    ZnTri* tri = GetTriangle(id);
    if (tri->category != 1 || (!tri->IsResolved() && !ResolveTriangle(tri))) continue;
    ZnPoint3 a = tri->vertices[0]->Location(), b = tri->vertices[1]->Location(),
             c = tri->vertices[2]->Location();
    if (clip) {
      double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
      if (cx < clip->minX || cx > clip->maxX || cy < clip->minY || cy > clip->maxY) continue;
    }
    // Any proper triangle counts, however small: a fixed area threshold
    // would drop every triangle of millimetre-spaced data.
    double plan = std::fabs(SignedArea(a, b, c));
    if (!(plan > 0)) continue;
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    s.planArea += plan;
    s.surfaceArea += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
    elevation += plan * (a.z + b.z + c.z) / 3;
    slope += plan * (nz != 0 ? std::sqrt(nx * nx + ny * ny) / std::fabs(nz) : 0);
    for (const ZnPoint3& v : {a, b, c}) {
      if (!any) {
        minX = maxX = v.x, minY = maxY = v.y, minZ = maxZ = v.z, any = true;
      }
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
      minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
    }
  }
  if (s.planArea > 0) {
    s.meanElevation = elevation / s.planArea;
    s.slope = slope / s.planArea;
  }
  if (any) {
    s.diagonal = std::sqrt((maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY) +
                           (maxZ - minZ) * (maxZ - minZ));
  }
  if (out) *out = s;
}

// ---- triangulate ----------------------------------------------------------

int ZnTIN::triangulate(int mode, int keepFrame, int allHard, int noSwap, int useElevation) {
  if (true3D_) {
    RefuseTrue3D(2);
    return 0;
  }
  HistoryStep* hardStep = OpenStep();
  if (hardStep) hardStep->SetName("hard_edges");
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    edge->cell = 0;
    if (allHard) SetEdgeHard(id);
  }
  CloseStep(hardStep);
  if (CountShapes() > 0 && !quiet_)
    ZnConsolePrint("%s", Translate("\nWarning: triangulate called on a non-empty triangulation!"));
  HistoryStep* step = OpenStep(true);
  if (step) step->SetName("triangulate");
  int result = 0;
  do {
    if (CountPoints() < 2) break;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (int id = points_.Next(0); id; id = points_.Next(id)) {
      ZnPoint* p = GetPoint(id);
      p->outputMark = 0;
      p->triangle = -1;
      if (first) {
        minX = maxX = p->x, minY = maxY = p->y, first = false;
      }
      minX = std::min(minX, p->x), maxX = std::max(maxX, p->x);
      minY = std::min(minY, p->y), maxY = std::max(maxY, p->y);
    }
    AverageSpacing();
    // Insertion and every later pass read the points in the index's order,
    // so their storage follows it: neighbours then share cache lines and
    // pages instead of lying wherever the input put them. Only possible
    // while no triangle caches a corner pointer, and not for a subclass,
    // which may keep the pointers its hooks were given.
    if (CountShapes() == 0 && typeid(*this) == typeid(ZnTIN)) RehomePointsInIndexOrder(points_, PointPool());
    double w = maxX - minX, h = maxY - minY;
    for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
      ZnUniEdge* edge = GetUniEdge(id);
      ZnPoint *a = GetPoint(edge->first), *b = GetPoint(edge->second);
      if (!a || !b || w <= 0 || h <= 0) continue;
      auto cellOf = [&](const ZnPoint* p) {
        int col = std::min(3, int((p->x - minX) / w * 4)), row = std::min(3, int((p->y - minY) / h * 4));
        return row * 4 + col + 1;
      };
      int ca = cellOf(a);
      if (ca == cellOf(b)) edge->cell = uint8_t(ca);
    }
    if (w < 1e-6 || h < 1e-6) {
      Progress("\r%s", Translate("The data can not be triagulated"));
      break;
    }
    // The frame, ten times the extent beyond each side.
    int32_t f[4] = {AddPoint(minX - 10 * w, minY - 10 * h, 0), AddPoint(maxX + 10 * w, minY - 10 * h, 0),
                    AddPoint(maxX + 10 * w, maxY + 10 * h, 0), AddPoint(minX - 10 * w, maxY + 10 * h, 0)};
    for (int32_t id : f) {
      GetPoint(id)->outputMark = kFramePoint;
    }
    int32_t fe[5] = {AddEdge(f[0], f[1]), AddEdge(f[1], f[2]), AddEdge(f[2], f[3]), AddEdge(f[3], f[0]),
                     AddEdge(f[0], f[2])};
    for (int32_t id : fe) GetUniEdge(id)->mark = kFrameEdge;
    Remember(*this, AddTriangle(fe[0], fe[1], fe[4], 0, 1));
    Remember(*this, AddTriangle(fe[4], fe[2], fe[3], 0, 1));
    failedBreaklines = crossingBreaklines = 0;
    triangulating = 1;
    ZnSurfaceStatistics before;
    SurfaceStatistics(&before);
    if (!quiet_) ZnConsolePrint("\n%s...", Translate("Inserting points"));
    BuildOverview(50, 1, 1, noSwap);

    int forced = 0;
    auto force = [&](int32_t id) {
      ZnUniEdge* edge = GetUniEdge(id);
      if (!edge || !edge->IsHard() || (edge->mark & kEdgeForced)) return;
      InsertBreakline(id, noSwap, useElevation, 0, 0);
      if (++forced % 10000 == 0) {
        std::string text = FormatInt("Inserted %d breakline segments", forced);
        Progress("\r%s", text.c_str());
      }
    };
    if (mode == 1) {
      std::vector<int32_t> early;
      for (int id = points_.Next(0); id; id = points_.Next(id)) {
        ZnPoint* p = GetPoint(id);
        if (!(p->outputMark & kPointInserted) || p->outputMark == kFramePoint) continue;
        for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
          ZnUniEdge* edge = GetUniEdge(p->connect.Get(slot));
          if (edge && edge->IsHard() && edge->first == id) early.push_back(edge->GetId());
        }
      }
      for (int32_t id : early) force(id);
    }
    InsertRemainingPoints(noSwap);
    {
      std::string text = Format("Inserted %ld points", CountPoints() - 4);
      if (!quiet_) {
        if (progressSink_) progressSink_(text.c_str());
        ZnConsolePrint("\r%s\n", text.c_str());
      }
    }
    if (mode == 1) {
      // Splitting a breakline adds its pieces as new hard edges, possibly
      // in lower ids: passes go on until no unforced hard edge is left.
      for (int pass = 0; pass < 100; ++pass) {
        int before = forced;
        for (int id = edges_.Next(0); id; id = edges_.Next(id)) force(id);
        if (forced == before) break;
      }
      if (forced) {
        std::string text = FormatInt("Inserted %d breakline segments", forced);
        Progress("\r%s", text.c_str(), false);
      }
    }
    if (!quiet_ && forced) {
      std::string text = FormatInt("Inserted %d breakline segments", forced);
      ZnConsolePrint("\r%s\n", text.c_str());
      for (auto [count, format] : {std::pair<int32_t, const char*>{failedBreaklines,
                                                                    "Warning: Failed to insert %d breakline(s)"},
                                   {crossingBreaklines, "Warning: Found %d crossing breakline(s)"}}) {
        if (!count) continue;
        char warning[256];
        std::snprintf(warning, sizeof warning, Translate(format), count);
        ZnConsolePrint("%s\n", warning);
        if (progressSink_) {
          progressSink_(warning);
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
      }
    }
    // A circle through a frame point can hold hull points of a long, nearly
    // straight boundary; removing the frame would then leave notches. The
    // hull's sides are forced in first, so the result covers the hull.
    ForceConvexHull(noSwap);
    ZnSurfaceStatistics after;
    SurfaceStatistics(&after);
    if (!quiet_ && before.planArea > 0 &&
        std::fabs(before.planArea - after.planArea) / before.planArea * 100 > 1e-6)
      ZnConsolePrint(Translate("Warning: The resulting triangulation appears to have gaps (%f vs %f).\n"),
                     before.planArea, after.planArea);
    triangulating = 0;
    frame = 1;
    if (!keepFrame) {
      for (int32_t id : f) RemovePoint(id);
      frame = 0;
      // Notches a hull side could not be forced into (a point within the
      // tolerance of it) are filled here.
      CloseConvexHull();
    }
    CheckRepairTinyHeightTriangles(5.0);
    ComputeOutline();
    keepStructure = 1;
    result = 1;
  } while (false);
  CloseStep(step);
  return result;
}
