// Surface simplification: the surface goes into the simplifier's model,
// is decimated by quadric error within the bound, and comes back as
// triangles, or, when that fails, as edges and outline re-triangulated.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/debug_output.h"
#include "qs_string/localisation.h"
#include "tin/interval_timer.h"
#include "tin/console.h"
#include "tin/mx_qslim.h"
#include "tin/tin_utilities.h"
#include "tin/zn_point.h"
#include "tin/zn_tin.h"

namespace {

// An edge's marks and flags, by the locations of its ends.
struct EdgeMarks {
  ZnPoint3 a, b;
  uint8_t mark, mark2, flags;
};

double SegmentDistance(const ZnPoint3& p, const ZnPoint3& a, const ZnPoint3& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Inside an odd number of loops (outer boundaries and holes alike).
bool InsideLoops(const std::vector<ZnLoop>& loops, double x, double y) {
  bool inside = false;
  for (const ZnLoop& loop : loops) {
    std::size_t n = loop.points.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const ZnPoint3 &p = loop.points[i], &q = loop.points[j];
      if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) inside = !inside;
    }
  }
  return inside;
}

// Thins a closed loop: a point within 0.1 of the segment joining its kept
// neighbour and its successor adds nothing to the outline.
std::vector<ZnPoint3> Thinned(const std::vector<ZnPoint3>& loop) {
  std::vector<ZnPoint3> kept;
  std::size_t n = loop.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!kept.empty() && i + 1 < n && SegmentDistance(loop[i], kept.back(), loop[i + 1]) <= 0.1) continue;
    kept.push_back(loop[i]);
  }
  return kept;
}

void Stage(ZnTIN* tin, const char* text) {
  platform::OutputDebugStringA(text);
  if (ZnTIN::ProgressSink sink = tin->GetProgressSink()) sink(text);
}

}  // namespace

void ZnTIN::Simplify(double maxError) {
  // The bound is squared for the cost: a negative one would be taken as
  // its magnitude.
  if (!(maxError >= 0) || !std::isfinite(maxError) || IsTrue3D()) return;

  Stage(this, "Simplify1");
  MxStdModel model(100, 100);
  std::vector<char> tags(std::size_t(points_.GetCount()) + 1, '0');
  std::vector<EdgeMarks> marks;
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    ZnPoint *a = GetPoint(edge->first), *b = GetPoint(edge->second);
    if (!a || !b) continue;
    // Breaklines and held edges keep their vertices.
    if (edge->IsHard() || edge->IsHeld()) tags[std::size_t(edge->first)] = tags[std::size_t(edge->second)] = '1';
    if (edge->mark || edge->mark2 != 1 || edge->flags)
      marks.push_back({a->Location(), b->Location(), edge->mark, edge->mark2, edge->flags});
  }
  for (int32_t id = 1; id <= points_.GetCount(); ++id) {
    ZnPoint* p = GetPoint(id);
    int32_t v = p ? model.AddVertex(p->x, p->y, p->z, tags[std::size_t(id)]) : model.AddVertex(0, 0, 0);
    if (!p) model.MarkUnused(v);
  }
  std::vector<int16_t> colours;
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    int32_t v[3];
    if (!GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
    const ZnPoint *a = GetPoint(v[0]), *b = GetPoint(v[1]), *c = GetPoint(v[2]);
    // Faces turn counter-clockwise in plan, as the fold test expects.
    if ((b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x) < 0) std::swap(v[1], v[2]);
    model.AddFace(v[0] - 1, v[1] - 1, v[2] - 1);
    colours.push_back(GetTriangle(id)->colour);
  }
  long before = model.FaceCount();
  // Without triangles there is nothing to simplify, and clearing would
  // lose the points and edges.
  if (before == 0) return;

  bool keepColours = HasColours();
  std::vector<ZnLoop> outline = ComputeOutlineLoops(1, 0, 1);
  Clear();

  MxEdgeQSlim slim(&model);
  slim.placementPolicy = 3;
  slim.weightingPolicy = 0;
  slim.joinDistantPairs = false;
  slim.boundaryWeight = 1000.0;
  slim.compactnessRatio = 0;
  slim.meshingPenalty = 1.0;
  slim.Initialize();
  // The quadric cost is a mean of squared distances to planes; the guard
  // holds the largest vertical distance to the bound as well.
  slim.SetVerticalBound(maxError);
  Stage(this, "Simplify2");
  slim.Decimate(0, maxError * maxError);

  Stage(this, "Simplify3");
  bool fed = true;
  {
    IntervalTimer timer("feed data1", IsQuiet());
    for (int32_t f = model.FaceCount() - 1; f >= 0 && fed; --f) {
      const MxFace& face = model.Face(f);
      if (!face.valid) continue;
      int32_t p[3], e[3];
      for (int k = 0; k < 3; ++k) {
        const MxVertex& v = model.Vertex(face.v[k]);
        p[k] = AddPoint(v.x, v.y, v.z);
      }
      for (int k = 0; k < 3; ++k) e[k] = p[k] > 0 && p[(k + 1) % 3] > 0 ? AddEdge(p[k], p[(k + 1) % 3]) : 0;
      fed = e[0] > 0 && e[1] > 0 && e[2] > 0 && AddTriangle(e[0], e[1], e[2], 0, 1) > 0;
    }
  }
  if (!fed) {
    {
      IntervalTimer timer("feed data2", IsQuiet());
      Clear();
      for (int32_t f = 0; f < model.FaceCount(); ++f) {
        const MxFace& face = model.Face(f);
        if (!face.valid) continue;
        int32_t p[3];
        for (int k = 0; k < 3; ++k) {
          const MxVertex& v = model.Vertex(face.v[k]);
          p[k] = AddPoint(v.x, v.y, v.z);
        }
        for (int k = 0; k < 3; ++k) {
          int32_t a = p[k], b = p[(k + 1) % 3];
          if (a > 0 && b > 0 && a != b && !FindEdge(a, b)) AddEdge(a, b);
        }
      }
      for (const ZnLoop& loop : outline) {
        std::vector<ZnPoint3> points = Thinned(loop.points);
        for (std::size_t i = 0; i < points.size(); ++i) {
          const ZnPoint3 &a = points[i], &b = points[(i + 1) % points.size()];
          int32_t pa = AddPoint(a.x, a.y, a.z), pb = AddPoint(b.x, b.y, b.z);
          if (pa > 0 && pb > 0 && pa != pb) SetEdgeHard(AddEdge(pa, pb));
        }
      }
    }
    {
      IntervalTimer timer("pre-triangulate", IsQuiet());
      for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
        SetEdgeHard(id);
        SetEdgeHeld(id);
      }
      for (int32_t id = points_.GetCount(); id >= 1; --id)
        if (ZnPoint* p = GetPoint(id); p && p->connect.CountItems() == 0) RemovePoint(id);
    }
    {
      IntervalTimer timer("triangulate", IsQuiet());
      // The removed points leave holes in the ids; triangulation wants them closed.
      Compact();
      triangulate(1, 0, 0, 0, 1);
    }
    {
      IntervalTimer timer("post-triangulate", IsQuiet());
      for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
        ZnUniEdge* edge = GetUniEdge(id);
        if (!edge->IsHeld()) continue;
        ClearEdgeHeld(id);
        ClearEdgeHard(id);
      }
      if (!outline.empty())
        for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
          int32_t v[3];
          if (!GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
          double x = 0, y = 0;
          for (int32_t p : v) x += GetPoint(p)->x / 3, y += GetPoint(p)->y / 3;
          if (!InsideLoops(outline, x, y)) RemoveShape(id, true);
        }
    }
  }

  char report[256];
  std::snprintf(report, sizeof report, Translate("%ld triangles reduced to %ld.\n"), before, long(CountTriangles()));
  if (IsQuiet())
    platform::OutputDebugStringA(report);
  else
    ZnMessageOutput(report);
  if (ProgressSink sink = GetProgressSink()) sink(report);

  // Colours from the original triangle under each new one's centroid.
  if (keepColours && slim.Guard())
    for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
      int32_t v[3];
      if (!GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
      double x = 0, y = 0;
      for (int32_t p : v) x += GetPoint(p)->x / 3, y += GetPoint(p)->y / 3;
      int32_t f = slim.Guard()->FaceAt(x, y);
      if (f >= 0 && std::size_t(f) < colours.size()) GetTriangle(id)->colour = colours[std::size_t(f)];
    }
  // Edge marks and breaklines, wherever both ends and the edge remain.
  for (const EdgeMarks& m : marks) {
    int32_t a = FindPoint(m.a.x, m.a.y, m.a.z), b = FindPoint(m.b.x, m.b.y, m.b.z);
    ZnUniEdge* edge = a && b ? GetUniEdge(FindEdge(a, b)) : nullptr;
    if (!edge) continue;
    edge->mark = m.mark;
    edge->mark2 = m.mark2;
    if (m.flags & ZnUniEdge::kHard) SetEdgeHard(edge->GetId());
  }
}
