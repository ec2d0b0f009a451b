// Faces of an edge network: tracing them, turning three-edge faces into
// triangles, filling larger ones, and tracing the outline of a surface.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "qs_string/localisation.h"
#include "qs_string/format.h"
#include "tin/console.h"
#include "tin/plane_geometry.h"
#include "tin/triangulation_support.h"
#include "tin/zn_shape.h"
#include "tin/zn_tin.h"

namespace {
// Marks a side slot as traced while outline loops are traced.
constexpr int32_t kTraced = 98765432;
// Bits in an edge's mark that record a traced positive or negative side during CreateTriangles
// (TraceFace mode 0), so that one face is not traced twice in a pass.
constexpr uint8_t kPositiveTraced = 0x01;
constexpr uint8_t kNegativeTraced = 0x02;

// Even-odd ray test toward +x: each edge that straddles q.y and crosses to the right of q toggles
// the result. With the square (0,0),(1,0),(1,1),(0,1) and q = (0.5,0.5), only the edge at x = 1
// counts, so q is inside. z is ignored.
bool InsidePolygon(const std::vector<ZnPoint3>& pts, const ZnPoint3& q) {
  bool inside = false;
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    if ((pts[i].y > q.y) != (pts[j].y > q.y) &&
        q.x < (pts[j].x - pts[i].x) * (q.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  }
  return inside;
}
}  // namespace

// Walks round one face, starting from edge id on the given side. At each point it leaves by the
// edge with the largest value of 360 minus TurnAngle, measured against the edge it arrived by. The
// shape collects signed edge refs (positive means travelled from Lower to Higher) and belongs to
// the caller. It returns null when the surface is a lone triangle, the edge or a point's edges are
// missing, a removal deletes the edge being followed, or the step limit runs out.
ZnShape* ZnTIN::TraceFace(int32_t id, int side, int mode, int report, int marked) {
  if (CountShapes() == 1 && CountEdges() == 3 && CountPoints() == 3) return nullptr;
  ZnUniEdge* start = GetUniEdge(id);
  if (!start) return nullptr;
  auto* shape = new ZnShape();
  // Side +1 starts from the Lower end, so the stored +id matches sideOf's convention.
  int32_t from = side > 0 ? start->Lower() : start->Higher();
  int32_t at = start->Other(from);
  shape->AddConnect(side > 0 ? id : -id);
  int32_t arrived = id, previous = from;
  const int limit = 2 * CountEdges() + 10;
  for (int steps = 0; steps < limit; ++steps) {
    ZnPoint* p = GetPoint(at);
    int degree = 0;
    for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) ++degree;
    if (degree < 1) {
      if (!quiet_)
        ZnConsolePrint(Translate("\nInternal Error: NodeEdges: %d at %.2f,%.2f"), degree, p->x, p->y);
      delete shape;
      return nullptr;
    }
    // The angle at each point is measured from the edge just travelled, which is why the previous
    // point is kept.
    ZnPoint3 here = p->Location(), back = GetPoint(previous)->Location();
    int32_t best = 0, tie = 0, bestTo = 0, tieTo = 0;
    double bestValue = -1;
    for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
      int32_t candidate = p->connect.Get(slot);
      ZnUniEdge* edge = GetUniEdge(candidate);
      if (!edge || candidate == arrived) continue;
      // Only edges with both slots set to +kTraced are hidden, and that happens only to
      // triangle-less edges in ComputeOutlineLoops. Traced negative slots hold -kTraced instead.
      if (!marked && edge->positive == kTraced && edge->negative == kTraced) continue;
      int32_t to = edge->Other(at);
      // Folds a turn of exactly 0 (a value of 360) back to 0, so values stay in [0, 360).
      double value = 360.0 - TurnAngle(GetPoint(to)->Location(), here, back);
      if (value >= 360.0) value -= 360.0;
      // Candidates within 1e-6 of the best keep the runner-up as a fallback for when the best side
      // turns out to be taken.
      if (best && std::fabs(value - bestValue) <= 1e-6) {
        // A tie, but the larger value still leads: two sides of a flat
        // triangle differ by less than the tie and only the order tells
        // which one bounds the face.
        if (value > bestValue) {
          tie = best, tieTo = bestTo;
          best = candidate, bestTo = to, bestValue = value;
        } else {
          tie = candidate, tieTo = to;
        }
      } else if (value > bestValue) {
        best = candidate, bestTo = to, bestValue = value, tie = 0;
      }
    }
    if (!best) {
      // A dangling edge: the face runs round its end and back.
      best = arrived, bestTo = previous;
    }
    auto sideOf = [&](int32_t edgeId, int32_t fromPoint) {
      ZnUniEdge* edge = GetUniEdge(edgeId);
      return fromPoint == edge->Lower() ? 1 : -1;
    };
    // A side is taken when its slot already holds a triangle or trace mark, or, in mode 0, when
    // this pass's mark bit says it has been traced.
    auto taken = [&](int32_t edgeId, int32_t fromPoint) {
      ZnUniEdge* edge = GetUniEdge(edgeId);
      int s = sideOf(edgeId, fromPoint);
      int32_t slot = s > 0 ? edge->positive : edge->negative;
      uint8_t traced = s > 0 ? kPositiveTraced : kNegativeTraced;
      return slot != 0 || (mode == 0 && (edge->mark & traced));
    };
    // The face closes when the walk is back at the start point and would leave along the start
    // edge.
    if (best == id && at == from) break;  // back at the start
    if (taken(best, at) && !(best == id && at == from)) {
      // An untaken tied edge is preferred to running over an occupied side.
      if (tie && !taken(tie, at)) {
        best = tie, bestTo = tieTo;
      } else {
        // The face crosses an occupied side. CreateTriangles reads this flag to check the point
        // fans at the current edge.
        checkAfterFaces = 1;
        ZnUniEdge* edge = GetUniEdge(best);
        int s = sideOf(best, at);
        // The negative slot holds a negated id, so t is a triangle id for either side. Trace marks
        // are excluded here. In mode 1 that triangle is removed and the walk continues through the
        // space it leaves.
        int32_t t = s > 0 ? edge->positive : -edge->negative;
        if (mode == 1 && t > 0 && t != kTraced && GetTriangle(t)) {
          int32_t v[3];
          if (report && GetTriangleVertices(t, &v[0], &v[1], &v[2])) {
            ZnPoint3 a = GetPoint(v[0])->Location(), b = GetPoint(v[1])->Location(),
                     c = GetPoint(v[2])->Location();
            ZnConsolePrint(Translate("Error in TIN: Found and removed a bad triangle %ld (area %.10f) at %.6f,%.6f,%.6f to %.6f,%.6f,%.6f to %.6f,%.6f,%.6f\n"),
                           long(t), SignedArea(a, b, c), a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
            Trace("Error in TIN %p: Found and removed a bad triangle %d (area %f) maxedge %d %d %d\n",
                  static_cast<void*>(this), t, SignedArea(a, b, c), v[0], v[1], v[2]);
          }
          RemoveShape(t, true);
          if (!GetUniEdge(best)) {
            delete shape;
            return nullptr;
          }
        }
      }
    }
    shape->AddConnect(sideOf(best, at) > 0 ? best : -best);
    previous = at;
    at = bestTo;
    arrived = best;
    if (steps + 1 == limit) {
      delete shape;
      return nullptr;
    }
  }
  // After a collision in mode 0, every side of this face is marked so the pass does not start it
  // again.
  if (mode == 0 && checkAfterFaces) {
    for (int i = shape->edges.Next(0); i; i = shape->edges.Next(i)) {
      int32_t ref = shape->edges.Get(i);
      if (ZnUniEdge* edge = GetUniEdge(std::abs(ref))) edge->mark |= ref > 0 ? kPositiveTraced : kNegativeTraced;
    }
  }
  return shape;
}

namespace {
// The loop of points a traced face runs through, in travel order.
std::vector<ZnPoint3> FacePoints(ZnTIN& tin, const ZnShape& shape) {
  // Each ref adds its starting point: Lower for positive, Higher for negative. Edges that have
  // vanished are skipped, so the loop can be shorter than the shape.
  std::vector<ZnPoint3> pts;
  for (int i = shape.edges.Next(0); i; i = shape.edges.Next(i)) {
    int32_t ref = shape.edges.Get(i);
    ZnUniEdge* edge = tin.GetUniEdge(std::abs(ref));
    if (!edge) continue;
    int32_t from = ref > 0 ? edge->Lower() : edge->Higher();
    pts.push_back(tin.GetPoint(from)->Location());
  }
  return pts;
}
}  // namespace

// Returns outer boundaries turned counter-clockwise and, when holes is set, hole loops. A single
// triangle gives its own vertices. With useCache, a stored outline is reused and loops that were
// holes are skipped when holes is 0. Otherwise the empty sides are traced in mode 1, which can
// remove bad triangles. All trace marks are cleared before returning.
std::vector<ZnLoop> ZnTIN::ComputeOutlineLoops(int holes, int useCache, int silent) {
  std::vector<ZnLoop> loops;
  if (IsTrue3D()) {
    RefuseTrue3D(4);
    return loops;
  }
  if (CountShapes() == 1) {
    int32_t t = shapes_.Next(0), v[3];
    if (GetTriangleVertices(t, &v[0], &v[1], &v[2])) {
      ZnLoop loop;
      for (int32_t id : v) loop.points.push_back(GetPoint(id)->Location());
      // A negative LoopArea is clockwise, and swapping two vertices reverses the order.
      if (LoopArea(loop.points) < 0) std::swap(loop.points[1], loop.points[2]);
      loops.push_back(loop);
    }
    return loops;
  }
  if (HasOutline() && useCache) {
    for (ZnLoop loop : outline_) {
      loop.outer = !loop.outer;
      if (loop.outer && !holes) continue;
      loops.push_back(loop);
    }
    return loops;
  }
  // One pass over the edges notes the few that matter afterwards: those
  // with an open side (where faces start) and those marked traced (to be
  // put back).
  std::vector<int32_t> open, marked;
  // Triangle-less edges get kTraced on both sides so TraceFace ignores them. Triangle edges have
  // their mark cleared, and those with an empty side are noted as starting points.
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    if (!edge->HasTriangle()) {
      edge->positive = kTraced;
      edge->negative = kTraced;
      marked.push_back(id);
    } else {
      edge->mark = 0;
      if (!edge->positive || !edge->negative) open.push_back(id);
    }
  }
  // Faces start from open sides in edge order. Until tracing takes a
  // triangle out no other side opens, so the noted edges are all there is
  // to visit; after that every later edge is visited.
  const int shapesBefore = CountShapes();
  std::size_t nextOpen = 0;
  int id = open.empty() ? 0 : open[0];
  while (id) {
    for (int side : {1, -1}) {
      ZnUniEdge* edge = GetUniEdge(id);
      if (!edge || (side > 0 ? edge->positive : edge->negative) != 0) continue;
      ZnShape* shape = TraceFace(id, side, 1, !silent, 0);
      if (!shape) continue;
      ZnLoop loop;
      loop.points = FacePoints(*this, *shape);
      for (int i = shape->edges.Next(0); i; i = shape->edges.Next(i)) {
        int32_t ref = shape->edges.Get(i);
        if (ZnUniEdge* e = GetUniEdge(std::abs(ref))) {
          int32_t& slot = ref > 0 ? e->positive : e->negative;
          if (slot == 0) {
            slot = ref > 0 ? kTraced : -kTraced;
            marked.push_back(std::abs(ref));
          }
        }
      }
      delete shape;
      // Fewer than three points enclose no area.
      if (loop.points.size() < 3) continue;
      // The empty side of an outer boundary runs clockwise round the
      // surface; any other empty face is a hole.
      double area = LoopArea(loop.points);
      // Clockwise means an outer boundary, so the loop is reversed to run counter-clockwise.
      if (area < 0) {
        std::reverse(loop.points.begin(), loop.points.end());
        loop.outer = true;
        loops.push_back(loop);
      } else if (holes) {
        loop.outer = false;
        loops.push_back(loop);
      }
    }
    // A removed triangle can open sides on any edge, so every later edge is visited. Otherwise the
    // walk jumps to the next noted open edge after id.
    if (CountShapes() != shapesBefore) {
      id = edges_.Next(id);
    } else {
      while (nextOpen < open.size() && open[nextOpen] <= id) ++nextOpen;
      id = nextOpen < open.size() ? open[nextOpen] : 0;
    }
  }
  // Puts every trace mark back to an empty slot.
  for (int32_t traced : marked) {
    ZnUniEdge* edge = GetUniEdge(traced);
    if (!edge) continue;
    if (std::abs(edge->positive) == kTraced) edge->positive = 0;
    if (std::abs(edge->negative) == kTraced) edge->negative = 0;
  }
  return loops;
}

// Stores the given loops, or freshly traced ones (holes included, no cache, silent), as the
// outline. It also rebuilds the bounding box over all their points.
void ZnTIN::ComputeOutline(const std::vector<ZnLoop>* loops) {
  std::vector<ZnLoop> traced;
  if (!loops) {
    traced = ComputeOutlineLoops(1, 0, 1);
    loops = &traced;
  }
  std::vector<ZnLoop> copy = *loops;
  outline_ = std::move(copy);
  // The first point seeds both corners. With no points the old bounds stay.
  bool first = true;
  for (const ZnLoop& loop : outline_) {
    for (const ZnPoint3& p : loop.points) {
      if (first) {
        boundsMin_ = boundsMax_ = p;
        first = false;
      }
      boundsMin_ = {std::fmin(boundsMin_.x, p.x), std::fmin(boundsMin_.y, p.y), std::fmin(boundsMin_.z, p.z)};
      boundsMax_ = {std::fmax(boundsMax_.x, p.x), std::fmax(boundsMax_.y, p.y), std::fmax(boundsMax_.z, p.z)};
    }
  }
}

// Adds the edges that triangulate the given faces. Each face's boundary goes into a quiet
// temporary surface with this tolerance, which is then triangulated. A triangle's three edges are
// copied here only when its centroid lies inside some face and inside no keepEmpty loop. Only
// edges are added, and triangles come from a later trace.
void ZnTIN::FillLoops(const std::vector<ZnLoop>& faces, const std::vector<ZnLoop>* keepEmpty) {
  ZnTIN temporary;
  temporary.SetQuiet(true);
  temporary.SetTolerance(tolerance_);
  temporary.mergeSwitch = 0;
  for (const ZnLoop& face : faces) {
    if (face.points.size() < 3) continue;
    int32_t firstId = 0, last = 0;
    for (const ZnPoint3& p : face.points) {
      int32_t id = temporary.AddPoint(p.x, p.y, p.z);
      if (!firstId) firstId = id;
      if (last) temporary.AddEdge(last, id);
      last = id;
    }
    temporary.AddEdge(last, firstId);
  }
  temporary.triangulate(1, 0, 1, 0, 0);
  auto inAny = [](const std::vector<ZnLoop>& loops, const ZnPoint3& q) {
    for (const ZnLoop& loop : loops)
      if (InsidePolygon(loop.points, q)) return true;
    return false;
  };
  for (int t = temporary.Shapes().Next(0); t; t = temporary.Shapes().Next(t)) {
    int32_t v[3];
    if (!temporary.GetTriangleVertices(t, &v[0], &v[1], &v[2])) continue;
    ZnPoint3 c[3];
    for (int i = 0; i < 3; ++i) c[i] = temporary.GetPoint(v[i])->Location();
    // The centroid's z is left at 0 because InsidePolygon uses x and y only.
    ZnPoint3 centroid{(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3, 0};
    if (keepEmpty && inAny(*keepEmpty, centroid)) continue;
    if (!inAny(faces, centroid)) continue;
    int32_t mine[3];
    bool ok = true;
    // Every corner must match an existing point here. A triangle that uses a point the temporary
    // triangulation added is skipped.
    for (int i = 0; i < 3; ++i) ok = ok && (mine[i] = FindPoint(c[i].x, c[i].y, c[i].z)) > 0;
    if (!ok) continue;
    for (int i = 0; i < 3; ++i) AddEdge(mine[i], mine[(i + 1) % 3]);
  }
}

// Runs at most two passes, each clearing the marks and then tracing every untraced side. A
// counter-clockwise face of three edges becomes a triangle, and larger ones are collected. Pass 0
// may fill those faces with new edges, and a second pass runs only if the edge count changed.
// After a fill, the outline is recomputed and dropped if tracing hit occupied sides or the area
// check fails.
void ZnTIN::CreateTriangles(int fill) {
  if (IsTrue3D()) {
    RefuseTrue3D(5);
    return;
  }
  if (creatingTriangles) Trace("InCreate loops called recursively");
  creatingTriangles = 1;
  if (!quiet_ && progressSink_) progressSink_(Translate("Analyzing TIN structure..."));
  checkAfterFaces = 0;
  bool filled = false;
  bool removedTriangles = false;
  std::vector<ZnLoop> filledFaces;
  for (int pass = 0; pass < 2; ++pass) {
    int edgesBefore = CountEdges();
    removedTriangles = false;
    for (int id = edges_.Next(0); id; id = edges_.Next(id)) GetUniEdge(id)->mark = 0;
    std::vector<ZnLoop> faces;
    int visited = 0;
    const int last = edges_.GetCount();
    // Edges added during this pass (ids above last) are left for the next pass.
    for (int id = edges_.Next(0); id && id <= last; id = edges_.Next(id)) {
      if (++visited % 5000 == 0 && !quiet_ && progressSink_) {
        char text[64];
        std::snprintf(text, sizeof text, "%d%%", int(100.0 * id / last));
        progressSink_(text);
      }
      for (int side : {1, -1}) {
        ZnUniEdge* edge = GetUniEdge(id);
        if (!edge) break;
        int32_t slot = side > 0 ? edge->positive : edge->negative;
        uint8_t traced = side > 0 ? kPositiveTraced : kNegativeTraced;
        // A side that holds a triangle or is marked traced is not started again.
        if (slot || (edge->mark & traced)) continue;
        ZnShape* shape = TraceFace(id, side, 0, 1, 0);
        if (!shape) continue;
        std::vector<ZnPoint3> pts = FacePoints(*this, *shape);
        // Only a face traced counter-clockwise is bounded by its edges;
        // the others are the outside of a part of the network.
        if (pts.size() >= 3 && LoopArea(pts) > 0) {
          // Three signed refs become a triangle directly.
          if (shape->edges.CountItems() == 3) {
            int32_t r[3], k = 0;
            for (int i = shape->edges.Next(0); i && k < 3; i = shape->edges.Next(i)) r[k++] = shape->edges.Get(i);
            AddTriangle(r[0], r[1], r[2], 0, 0);
          } else {
            // The sides of a larger face are marked so it is collected only once.
            for (int i = shape->edges.Next(0); i; i = shape->edges.Next(i)) {
              int32_t ref = shape->edges.Get(i);
              if (ZnUniEdge* e = GetUniEdge(std::abs(ref)))
                e->mark |= ref > 0 ? kPositiveTraced : kNegativeTraced;
            }
            ZnLoop loop;
            loop.points = pts;
            faces.push_back(loop);
          }
        }
        delete shape;
      }
      // A face that ran over triangles: the fans at both ends of the edge
      // tell which triangles are inconsistent, and those go.
      if (checkAfterFaces && !IsTrue3D()) {
        ZnUniEdge* edge = GetUniEdge(id);
        int32_t ends[2] = {edge ? edge->first : 0, edge ? edge->second : 0};
        for (int32_t end : ends) {
          // The first fan call tests each end. Only an end whose test returns nonzero is checked
          // again to collect triangle ids, and each collected triangle that still exists is
          // removed.
          if (!GetPoint(end) || !CheckPointFan(end, nullptr, 0, 0)) continue;
          std::vector<int32_t> collected;
          CheckPointFan(end, &collected, 1, 0);
          for (int32_t t : collected) {
            if (!GetTriangle(t)) continue;
            RemoveShape(t, true);
            removedTriangles = true;
          }
        }
      }
    }
    if (removedTriangles && !IsTrue3D() && CheckRepairTinyHeightTriangles(5.0) > 0)
      for (int id = edges_.Next(0); id; id = edges_.Next(id)) GetUniEdge(id)->mark = 0;
    // Filling happens only in the first pass, when faces were found and filling is asked for or
    // triangles were removed.
    if (pass == 0 && !faces.empty() && (fillLoopsFlag || fill == 1 || removedTriangles)) {
      // Faces inside other faces stay empty (holes of the network).
      std::vector<ZnLoop> toFill, keep;
      for (std::size_t i = 0; i < faces.size(); ++i) {
        bool inside = false;
        for (std::size_t j = 0; j < faces.size() && !inside; ++j) {
          // A face can lie inside another only if its area is smaller, and then all of its points
          // must be inside the larger one.
          if (i == j || std::fabs(LoopArea(faces[i].points)) >= std::fabs(LoopArea(faces[j].points))) continue;
          bool all = true;
          for (const ZnPoint3& p : faces[i].points) all = all && InsidePolygon(faces[j].points, p);
          inside = all;
        }
        (inside ? keep : toFill).push_back(faces[i]);
      }
      // All faces are filled except the areas of nested faces, which stay empty as holes.
      FillLoops(faces, &keep);
      filledFaces = toFill;
      filled = true;
    }
    // No new edges means a second pass would trace the same faces again.
    if (CountEdges() == edgesBefore) break;
  }
  if (filled) {
    ComputeOutline(nullptr);
    if (checkAfterFaces || !CheckAreaBalance(0)) DropOutline();
  }
  creatingTriangles = 0;
}
