// Helpers shared by the surface checks and repairs.
#pragma once

#include <cstdint>
#include <vector>

#include "tin/zn_tin.h"

// The three corners of a triangle from its edges' ends, without the
// corruption message; false when the edges do not close or a point is
// missing.
bool TriangleCorners(const ZnTIN& tin, int32_t id, int32_t v[3]);

// True when the edge records triangle `tri` on one of its sides.
bool TriangleOnEdge(const ZnUniEdge* edge, int32_t tri);

// True when a point's x or y is off the grid of the tolerance.
bool OffToleranceGrid(const ZnTIN& tin);

// What the small-triangle check finds in one triangle.
struct TriangleFindings {
  bool resolved = false;
  bool tinyArea = false;
  bool tinyHeight = false;
  bool shortSided = false;
  bool thin = false;
  int32_t apex = 0;            // the vertex opposite the longest side
  double height = 0;           // of the apex over the longest side
  int32_t shortA = 0, shortB = 0;  // the ends of the shortest side
  bool Problem() const { return tinyArea || tinyHeight || shortSided || thin; }
};
TriangleFindings InspectTriangle(const ZnTIN& tin, int32_t id, double threshold, bool force);
// The same for a triangle whose corners are known to close.
TriangleFindings InspectCorners(const ZnTIN& tin, const int32_t v[3], double threshold, bool force);

// The corners of triangles as TriangleCorners gives them, remembered for
// the most recent look-ups (one slot per id modulo the size, so it costs a
// fixed megabyte however large the surface). Valid while the surface does
// not change.
class TriangleCornerCache {
 public:
  explicit TriangleCornerCache(const ZnTIN& tin, int sizeBits = 16)
      : tin_(tin), entries_(std::size_t(1) << sizeBits), mask_((std::size_t(1) << sizeBits) - 1) {}
  // The three corners; nullptr where TriangleCorners fails.
  const int32_t* Get(int32_t tri) {
    Entry& e = entries_[std::size_t(tri) & mask_];
    if (e.tri != tri || !e.filled) {
      e.tri = tri;
      e.filled = true;
      e.closes = TriangleCorners(tin_, tri, e.v);
    }
    return e.closes ? e.v : nullptr;
  }

 private:
  struct Entry {
    int32_t tri = 0;
    bool filled = false, closes = false;
    int32_t v[3] = {0, 0, 0};
  };
  const ZnTIN& tin_;
  std::vector<Entry> entries_;
  std::size_t mask_;
};

// CheckPointFan(point, nullptr, 0, 0) with the triangles' corners taken
// from the cache: the same answer while the surface is as the cache saw it.
bool FanIsBroken(ZnTIN& tin, int32_t point, TriangleCornerCache& corners);

// Edges of the point that still exist and end there.
inline int LiveEdgeCount(const ZnTIN& tin, int32_t point) {
  const ZnPoint* p = tin.GetPoint(point);
  int count = 0;
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    const ZnBasicEdge* edge = tin.GetEdge(p->connect.Get(slot));
    if (edge && (edge->first == point || edge->second == point)) ++count;
  }
  return count;
}


// Of each pair of overlapping triangles among the suspects and their
// neighbours, removes the smaller and inserts its corners again when they
// are left without edges; returns how many went.
int RemoveOverlaps(ZnTIN& tin, const std::vector<int32_t>& suspects);
