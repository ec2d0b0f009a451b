// Utility operations over a surface and a selection of its triangles:
// contour lines.
//
// Calling it (the command-line tool does the same):
//
//   TinUtilities utilities(&surface);              // every triangle
//   TinUtilities some(&surface, {4, 7, 9});        // only these triangle ids
//   std::unique_ptr<ZnTIN> lines = utilities.SimpleContour(5.0);      // every 5 units
//   std::unique_ptr<ZnTIN> one = utilities.SimpleContour(0, 102.5, 1); // one level, quiet
//
// The result holds points and edges only: each contour segment is an edge,
// segments of neighbouring triangles share their end points (merged by the
// result's point index), so the edges chain into polylines. Each level's
// label ("Contouring elevation 105.0") goes to the surface's progress sink
// (`ZnTIN::SetProgressSink`) and, unless quiet, to the console.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "tin/zn_tin.h"
#include "tin/zn_topo_object.h"

class TinUtilities {
 public:
  // Every triangle of `surface`; the surface must outlive this object.
  explicit TinUtilities(ZnTIN* surface);
  // Only the listed triangle ids (ids that name no triangle are skipped).
  TinUtilities(ZnTIN* surface, std::vector<int32_t> selection);

  int CountTriangles() const;
  // The i-th selected triangle's id (0-based i), 0 when out of range.
  int32_t GetTriangleId(int i) const;
  ZnTri* GetTriangle(int i) const;

  // Contours every `interval` (normalised to one significant digit), or
  // only at `start` when it is given (not kNoValue). Null when there is
  // nothing to contour: no positive interval without a start, or a flat
  // selection.
  std::unique_ptr<ZnTIN> SimpleContour(double interval, double start = kNoValue, int quiet = 0);

  // The levels SimpleContour traces for this interval over [min, max], and
  // the power of ten of their step; empty when the interval is not positive.
  static std::vector<double> ContourLevels(double interval, double min, double max, double* power = nullptr);

 private:
  // Adds the segment of triangle `id` at `level` to `result`.
  void ContourTriangle(int32_t id, double level, ZnTIN* result);
  // True when the side a-b lies at `level` and the surface rises on both
  // of its sides, so the side is no contour.
  bool LevelSideIsTrough(int32_t a, int32_t b, double level);

  ZnTIN* surface_;
  bool all_;
  std::vector<int32_t> selection_;
};

