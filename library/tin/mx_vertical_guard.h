// Keeps a simplified terrain within a vertical distance of the original:
// the original vertices and faces in plan grids, and the test of a set of
// replacement triangles against them. The difference of two surfaces that
// are linear on triangles is linear on every cell of their overlay, so its
// largest value lies at an overlay vertex: an original vertex, a new
// vertex, or a crossing of a new edge with an original edge. All three
// kinds are checked.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tin/mx_model.h"

struct MxPoint {
  double x, y, z;
};
using MxTriangle = std::array<MxPoint, 3>;

class MxVerticalGuard {
 public:
  // Takes the model's current vertices and valid faces as the original.
  explicit MxVerticalGuard(const MxBlockModel& original);

  // True when every triangle stays within `bound` of the original in
  // elevation over its whole plan area.
  bool Within(const std::vector<MxTriangle>& triangles, double bound);
  // The same for the fan a collapse leaves around its new vertex `centre`,
  // on a surface already within the bound: only what the collapse changed
  // is checked (the centre, the original vertices under the fan, the edges
  // from the centre); the fan's outer edges and corners are as they were.
  bool StarWithin(const std::vector<MxTriangle>& triangles, const MxPoint& centre, double bound);
  // The original face under (x, y), -1 when none.
  int32_t FaceAt(double x, double y) const;
  // The original surface's elevation at (x, y); false outside it.
  bool ElevationAt(double x, double y, double* z) const;

 private:
  int64_t Cell(double x, double y) const;
  void CellRange(double x0, double y0, double x1, double y1, int* cx0, int* cy0, int* cx1, int* cy1) const;
  bool VerticesUnderWithin(const MxTriangle& t, double bound) const;
  bool EdgeWithin(const MxPoint& p, const MxPoint& q, double bound);
  // EdgeWithin in steps: the faces the edge may cross are appended to
  // `candidates_` (each once), their corners read ahead, then tested.
  void GatherFaces(const MxPoint& p, const MxPoint& q);
  void PrefetchCorners(std::size_t begin) const;
  bool CrossingsWithin(const MxPoint& p, const MxPoint& q, std::size_t begin, std::size_t end, double bound) const;
  // The original faces listed in the cells from (x0, y0) to (x1, y1).
  template <class Visit>
  bool ForCells(int cx0, int cy0, int cx1, int cy1, Visit visit) const;

  std::vector<MxPoint> vertices_;
  std::vector<std::array<int32_t, 3>> faces_;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 1, ny_ = 1;
  // Cell lists as offsets into one array each.
  std::vector<int32_t> vertexStart_, vertexItems_, faceStart_, faceItems_;
  std::vector<uint32_t> faceStamp_;
  uint32_t stamp_ = 0;
  std::vector<MxPoint> checked_;
  std::vector<int32_t> candidates_;
  // The edges StarWithin checks, with their ranges in `candidates_`.
  struct EdgeCheck {
    MxPoint p, q;
    std::size_t begin, end;
  };
  std::vector<EdgeCheck> edges_;
};
