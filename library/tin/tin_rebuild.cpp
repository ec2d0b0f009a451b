// Rebuilding a damaged surface from its points and hard edges, the copies
// that carry its outline and edge attributes across, and the removal of
// loose edges, loose points and triangles by category.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/plane_geometry.h"
#include "tin/tin_repair_support.h"
#include "tin/zn_tin.h"

namespace {
bool InsidePolygon(const std::vector<ZnPoint3>& pts, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    if ((pts[i].y > y) != (pts[j].y > y) &&
        x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  }
  return inside;
}

// Inside an odd number of loops: inside an outer loop and not in its holes.
bool InsideLoops(const std::vector<ZnLoop>& loops, double x, double y) {
  bool inside = false;
  for (const ZnLoop& loop : loops)
    if (InsidePolygon(loop.points, x, y)) inside = !inside;
  return inside;
}
}  // namespace

ZnTIN* ZnTIN::CopySurface(int categoryOneOnly, int oneColour, int colour,
                          const std::vector<int32_t>* selection, ZnTIN* target) {
  ZnTIN* copy = target;
  if (!copy) {
    copy = new ZnTIN(true3D_);
    copy->SetTolerance(tolerance_);
    copy->fillLoopsFlag = fillLoopsFlag;
    copy->frame = frame;
  }
  auto copyOf = [&](int32_t id) {
    const ZnPoint* p = GetPoint(id);
    int32_t made = copy->AddPoint(p->x, p->y, p->z);
    if (ZnPoint* q = copy->GetPoint(made)) q->CopyMarks(*p);
    return made;
  };
  auto take = [&](int32_t id) {
    if (selection) return std::find(selection->begin(), selection->end(), id) != selection->end();
    ZnTri* tri = GetTriangle(id);
    if (categoryOneOnly && tri->category != 1) return false;
    if (oneColour && tri->colour != colour) return false;
    return true;
  };
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    int32_t v[3];
    if (!take(id) || !TriangleCorners(*this, id, v)) continue;
    ZnTri* tri = GetTriangle(id);
    int32_t ref[3];
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      ZnUniEdge* edge = GetUniEdge(std::abs(tri->edges[i]));
      int32_t a = copyOf(edge->first), b = copyOf(edge->second);
      ref[i] = copy->AddEdge(a, b);
      ok = ref[i] > 0;
      if (ok) copy->GetUniEdge(ref[i])->CopyMarks(*edge);
      if (ok) copy->GetUniEdge(ref[i])->flags |= edge->flags;
    }
    if (!ok) continue;
    if (ZnTri* made = copy->GetTriangle(copy->AddTriangle(ref[0], ref[1], ref[2], 0, 1)))
      made->CopyMarks(*tri);
  }
  return copy;
}

int ZnTIN::CopyEdgeProperties(ZnTIN* source, int copyPoints, int copyEdges) {
  if (!source) return 0;
  int copied = 0;
  for (int id = source->Edges().Next(0); id; id = source->Edges().Next(id)) {
    ZnUniEdge* from = source->GetUniEdge(id);
    ZnPoint *a = source->GetPoint(from->first), *b = source->GetPoint(from->second);
    if (!a || !b) continue;
    int32_t here[2] = {FindPoint(a->x, a->y, a->z), FindPoint(b->x, b->y, b->z)};
    if (!here[0] || !here[1]) continue;
    if (copyPoints) {
      GetPoint(here[0])->CopyMarks(*a);
      GetPoint(here[1])->CopyMarks(*b);
    }
    int32_t edge = FindEdge(here[0], here[1]);
    if (!edge || !copyEdges) continue;
    GetUniEdge(edge)->CopyMarks(*from);
    ++copied;
  }
  if (!quiet_) ZnConsolePrint(Translate("Copied %d edge properties\n"), copied);
  return copied;
}

void ZnTIN::Rebuild(ZnTIN* source) {
  ZnTIN* q = source ? source : this;
  std::unique_ptr<ZnTIN> attributes(q->CopySurface());
  attributes->SetQuiet(true);
  // Loops of less than 0.1 are slivers of the damage, not the outline. A
  // three-sided hole is a missing triangle (the fan check fills it), not a
  // hole to keep.
  std::vector<ZnLoop> loops;
  for (ZnLoop& loop : q->ComputeOutlineLoops(1, 0, 1))
    if (std::fabs(LoopArea(loop.points)) >= 0.1 && (loop.outer || loop.points.size() > 3))
      loops.push_back(std::move(loop));
  while (int id = shapes_.Next(0)) RemoveShape(id, false);
  // Edges other than breaklines would stay behind loose, or carry the
  // damage into the new triangulation.
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    if (!(edge->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld))) RemoveEdge(id);
  }
  DropTriangleIndex();
  recentTriangles_.Clear();
  std::vector<std::pair<ZnPoint3, ZnPoint3>> breaklines;
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    if (edge->IsHard()) breaklines.push_back({GetPoint(edge->first)->Location(), GetPoint(edge->second)->Location()});
  }
  // The outline's sides go in as temporary breaklines: the new triangles
  // then end on the old outline instead of straddling it, so that no
  // triangle is half outside when the outside ones are removed.
  for (const ZnLoop& loop : loops) {
    for (std::size_t i = 0; i < loop.points.size(); ++i) {
      const ZnPoint3& u = loop.points[i];
      const ZnPoint3& w = loop.points[(i + 1) % loop.points.size()];
      int32_t a = FindPoint(u.x, u.y, u.z), b = FindPoint(w.x, w.y, w.z);
      if (!a || !b || a == b) continue;
      int32_t id = AddEdge(a, b);
      ZnUniEdge* edge = GetUniEdge(id);
      if (id > 0 && edge) edge->flags |= ZnUniEdge::kHard;
    }
  }
  int32_t wasQuiet = quiet_;
  quiet_ = 1;
  triangulate(1, 0, 0, 0, 0);
  // Hard edges that lie on no breakline of before are outline sides or
  // their pieces (a side split at a point on it): they become ordinary.
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    if (!edge->IsHard()) continue;
    ZnPoint3 a = GetPoint(edge->first)->Location(), b = GetPoint(edge->second)->Location();
    bool onBreakline = false;
    for (const auto& [u, w] : breaklines)
      onBreakline = onBreakline || (PointOnSegment(u, w, a, tolerance_, 1) && PointOnSegment(u, w, b, tolerance_, 1));
    if (!onBreakline) edge->flags &= uint8_t(~ZnUniEdge::kHard);
  }
  if (!loops.empty()) {
    std::vector<int32_t> outside;
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
      int32_t v[3];
      if (!TriangleCorners(*this, id, v)) continue;
      double x = 0, y = 0;
      for (int32_t k : v) x += GetPoint(k)->x / 3, y += GetPoint(k)->y / 3;
      if (!InsideLoops(loops, x, y)) outside.push_back(id);
    }
    for (int32_t id : outside) RemoveShape(id, true);
    if (!outside.empty()) ComputeOutline();
  }
  CopyEdgeProperties(attributes.get(), 0, 1);
  quiet_ = wasQuiet;
}

void ZnTIN::RemoveDisconnectedEdges() {
  for (int id = edges_.Next(0); id; id = edges_.Next(id))
    if (!GetUniEdge(id)->HasTriangle()) RemoveEdge(id);
}

void ZnTIN::RemoveIsolatedPoints() {
  for (int id = points_.Next(0); id; id = points_.Next(id))
    if (LiveEdgeCount(*this, id) < 2) RemovePoint(id);
}

void ZnTIN::RemoveShapesByCategory(int categoryOne, int categoryZero, int alsoEdges) {
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    uint8_t category = GetTriangle(id)->category;
    if ((category == 1 && categoryOne) || (category == 0 && categoryZero)) RemoveShape(id, alsoEdges != 0);
  }
}
