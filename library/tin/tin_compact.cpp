// Closing the holes in the id ranges: the object with the highest id moves
// into the lowest hole until none is left, and every reference to a moved
// id follows it.
#include <cstdlib>

#include "tin/interval_timer.h"
#include "tin/tin_repair_support.h"
#include "tin/zn_tin.h"

bool ZnTIN::MovePointId(int32_t from, int32_t to) {
  ZnPoint* p = GetPoint(from);
  if (!p || from == to || !points_.MoveSlot(from, to)) return false;
  // The index's tree holds the point itself, not its id: moving the list
  // slot re-files it.
  p->SetId(to);
  ForgetPoint(from);
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    ZnUniEdge* edge = GetUniEdge(p->connect.Get(slot));
    if (!edge) continue;
    int32_t other = edge->first == from ? edge->second : edge->first;
    if (edge->first == from) edge->first = to;
    if (edge->second == from) edge->second = to;
    // The positive direction runs from the lower id: it turns round when
    // the other end's id lies between the old and the new one.
    int32_t low = from < to ? from : to, high = from < to ? to : from;
    if (other > low && other < high) edge->ReverseEdge(this);
  }
  return true;
}

bool ZnTIN::MoveEdgeId(int32_t from, int32_t to) {
  ZnUniEdge* edge = GetUniEdge(from);
  if (!edge || from == to || !edges_.MoveSlot(from, to)) return false;
  edge->SetId(to);
  for (int32_t end : {edge->first, edge->second}) {
    ZnPoint* p = GetPoint(end);
    if (!p) continue;
    if (int slot = p->connect.Find(from)) {
      p->connect.Remove(slot);
      p->connect.AddToFreeSlot(to);
    }
  }
  if (ZnTri* tri = GetTriangle(-edge->negative)) tri->ReplaceEdge(this, from, -to);
  if (ZnTri* tri = GetTriangle(edge->positive)) tri->ReplaceEdge(this, from, to);
  return true;
}

bool ZnTIN::MoveShapeId(int32_t from, int32_t to) {
  ZnTri* tri = GetTriangle(from);
  if (!tri || from == to || !shapes_.MoveSlot(from, to)) return false;
  tri->SetId(to);
  ForgetShape(from);
  for (int32_t ref : tri->edges) {
    ZnUniEdge* edge = GetUniEdge(std::abs(ref));
    if (!edge) continue;
    if (edge->positive == from) edge->positive = to;
    if (edge->negative == -from) edge->negative = -to;
  }
  return true;
}

namespace {
// Walks the ids upward; at each hole the object with the highest id moves
// in, until the walk meets the end.
template <class List, class Move>
void Pack(List& list, Move move) {
  int low = 1, high = list.GetCount();
  for (;;) {
    while (low <= high && list.Get(low)) ++low;
    while (high >= low && !list.Get(high)) --high;
    if (low >= high) break;
    move(high, low);
  }
  list.TrimTrailingHoles();
}
}  // namespace

bool ZnTIN::Compact() {
  IntervalTimer timer("ZnTIN::Compact", IsQuiet());
  for (int pair = 0; pair < 2; ++pair) {
    classifiedPoints_[pair].Clear();
    classifiedShapes_[pair].Clear();
  }
  // Everything that holds ids outside the objects themselves is dropped:
  // it is rebuilt on demand.
  deferredEdges_.Clear();
  recentTriangles_.Clear();
  DropTriangleIndex();
  overview_.reset();
  Pack(points_, [this](int from, int to) { MovePointId(from, to); });
  Pack(edges_, [this](int from, int to) { MoveEdgeId(from, to); });
  Pack(shapes_, [this](int from, int to) { MoveShapeId(from, to); });
  return true;
}
