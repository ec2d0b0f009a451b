/*
 * Copies the valid faces of a model and their corners, buckets both in a uniform grid of square
 * cells, and answers whether new triangles stay within a vertical bound of that copied surface. A
 * triangle passes when its corners lie within the bound of the surface below them, the copied
 * vertices under it lie within the bound of its plane, and each of its edges lies within the bound
 * wherever it crosses a copied side in plan. The grid is built once in the constructor.
 * GatherFaces fills the shared scratch lists (candidates_, with faceStamp_ and stamp_ against
 * repeats) that CrossingsWithin then reads, so a gather must come before its test.
 */
#include "tin/mx_vertical_guard.h"

#include <algorithm>
#include <cmath>

namespace {

// Twice the signed area of a, b and the point: positive when (x, y) lies left of the line from a
// to b.
double Cross(const MxPoint& a, const MxPoint& b, double x, double y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The three signs agree, all non-negative or all non-positive, exactly when the point lies inside
// or on the triangle, whichever way it winds.
bool Contains(const MxPoint& a, const MxPoint& b, const MxPoint& c, double x, double y) {
  double d0 = Cross(a, b, x, y), d1 = Cross(b, c, x, y), d2 = Cross(c, a, x, y);
  return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

// Solves for s along a to b and t along a to c. For a = (0,0,0), b = (1,0,3), c = (0,1,6) and the
// point (0.5, 0.5): det = 1, s = t = 0.5, so z = 1.5 + 3 = 4.5. A triangle with no plan area takes
// the mean of its heights.
double PlaneAt(const MxPoint& a, const MxPoint& b, const MxPoint& c, double x, double y) {
  double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  double det = ux * vy - uy * vx;
  if (det == 0) return (a.z + b.z + c.z) / 3;
  double px = x - a.x, py = y - a.y;
  double s = (px * vy - py * vx) / det, t = (ux * py - uy * px) / det;
  return a.z + s * (b.z - a.z) + t * (c.z - a.z);
}

}  // namespace

MxVerticalGuard::MxVerticalGuard(const MxBlockModel& original) {
  // Maps a model vertex to its copy, -1 until a valid face first uses it, so only corners of valid
  // faces are copied and each only once.
  std::vector<int32_t> index(std::size_t(original.VertexCount()), -1);
  double x1 = 0, y1 = 0;
  bool first = true;
  for (int32_t f = 0; f < original.FaceCount(); ++f) {
    const MxFace& face = original.Face(f);
    if (!face.valid) continue;
    std::array<int32_t, 3> corners;
    for (int k = 0; k < 3; ++k) {
      int32_t v = face.v[k];
      if (index[std::size_t(v)] < 0) {
        const MxVertex& p = original.Vertex(v);
        index[std::size_t(v)] = int32_t(vertices_.size());
        vertices_.push_back({p.x, p.y, p.z});
        // The first copied corner seeds the plan bounds.
        if (first) x0_ = x1 = p.x, y0_ = y1 = p.y, first = false;
        x0_ = std::min(x0_, p.x), x1 = std::max(x1, p.x);
        y0_ = std::min(y0_, p.y), y1 = std::max(y1, p.y);
      }
      corners[std::size_t(k)] = index[std::size_t(v)];
    }
    faces_.push_back(corners);
  }
  // About two faces a cell.
  double w = std::max(x1 - x0_, 1e-9), h = std::max(y1 - y0_, 1e-9);
  double cells = std::max(1.0, double(faces_.size()) / 2);
  // Square cells, their count half the face count: 200 faces over 100 by 50 give 100 cells of side
  // about 7.07, so 15 by 8 cells.
  cell_ = std::sqrt(w * h / cells);
  // A non-finite or zero size falls back to one cell spanning the larger side.
  if (!(cell_ > 0) || !std::isfinite(cell_)) cell_ = std::max(w, h);
  // The extra cell holds the far edge, whose offset divides to exactly the cell count; each side
  // is capped near a million cells.
  nx_ = int(std::min(w / cell_, 1e6)) + 1;
  ny_ = int(std::min(h / cell_, 1e6)) + 1;
  std::size_t total = std::size_t(nx_) * std::size_t(ny_);

  vertexStart_.assign(total + 1, 0);
  // Counting sort: counts are stored one place to the right, and the prefix sum then makes
  // vertexStart_[c] up to vertexStart_[c + 1] the range of cell c in vertexItems_.
  for (const MxPoint& p : vertices_) ++vertexStart_[std::size_t(Cell(p.x, p.y)) + 1];
  for (std::size_t i = 0; i < total; ++i) vertexStart_[i + 1] += vertexStart_[i];
  vertexItems_.resize(vertices_.size());
  // The next free place of each cell while the items are written.
  std::vector<int32_t> fill(vertexStart_.begin(), vertexStart_.end() - 1);
  for (std::size_t i = 0; i < vertices_.size(); ++i)
    vertexItems_[std::size_t(fill[std::size_t(Cell(vertices_[i].x, vertices_[i].y))]++)] = int32_t(i);

  faceStart_.assign(total + 1, 0);
  // The first pass counts each face once for every cell its plan bounding box touches, and the
  // second, after the prefix sum, writes its index there, so one face is listed in several cells.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      for (std::size_t i = 0; i < total; ++i) faceStart_[i + 1] += faceStart_[i];
      faceItems_.resize(std::size_t(faceStart_[total]));
      fill.assign(faceStart_.begin(), faceStart_.end() - 1);
    }
    for (std::size_t f = 0; f < faces_.size(); ++f) {
      const MxPoint &a = vertices_[std::size_t(faces_[f][0])], &b = vertices_[std::size_t(faces_[f][1])],
                    &c = vertices_[std::size_t(faces_[f][2])];
      int cx0, cy0, cx1, cy1;
      CellRange(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                std::max({a.y, b.y, c.y}), &cx0, &cy0, &cx1, &cy1);
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
          std::size_t cell = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
          if (pass == 0)
            ++faceStart_[cell + 1];
          else
            faceItems_[std::size_t(fill[cell]++)] = int32_t(f);
        }
    }
  }
  // One stamp per face, compared with stamp_ so that GatherFaces takes a face listed in several
  // cells only once per edge.
  faceStamp_.assign(faces_.size(), 0);
}

int64_t MxVerticalGuard::Cell(double x, double y) const {
  // A point outside the bounds maps to the nearest border cell, so every point has a cell.
  int cx = std::clamp(int(std::floor((x - x0_) / cell_)), 0, nx_ - 1);
  int cy = std::clamp(int(std::floor((y - y0_) / cell_)), 0, ny_ - 1);
  return int64_t(cy) * nx_ + cx;
}

void MxVerticalGuard::CellRange(double x0, double y0, double x1, double y1, int* cx0, int* cy0, int* cx1,
                                int* cy1) const {
  // The scaled offset is clamped before it becomes an int, so far or infinite coordinates cannot
  // overflow the conversion; it is then clamped to the grid.
  auto clampX = [&](double v) { return std::clamp(int(std::floor(std::clamp((v - x0_) / cell_, -1.0, 1e7))), 0, nx_ - 1); };
  auto clampY = [&](double v) { return std::clamp(int(std::floor(std::clamp((v - y0_) / cell_, -1.0, 1e7))), 0, ny_ - 1); };
  *cx0 = clampX(x0), *cx1 = clampX(x1), *cy0 = clampY(y0), *cy1 = clampY(y1);
}

// The first face listed in the point's cell that holds it in plan, or -1 when none does.
int32_t MxVerticalGuard::FaceAt(double x, double y) const {
  std::size_t cell = std::size_t(Cell(x, y));
  for (int32_t i = faceStart_[cell]; i < faceStart_[cell + 1]; ++i) {
    int32_t f = faceItems_[std::size_t(i)];
    const auto& c = faces_[std::size_t(f)];
    if (Contains(vertices_[std::size_t(c[0])], vertices_[std::size_t(c[1])], vertices_[std::size_t(c[2])], x, y))
      return f;
  }
  return -1;
}

bool MxVerticalGuard::ElevationAt(double x, double y, double* z) const {
  int32_t f = FaceAt(x, y);
  // Outside the copied surface there is no height to compare, and callers let the point pass.
  if (f < 0) return false;
  const auto& c = faces_[std::size_t(f)];
  *z = PlaneAt(vertices_[std::size_t(c[0])], vertices_[std::size_t(c[1])], vertices_[std::size_t(c[2])], x, y);
  return true;
}

// Every copied vertex inside t in plan must lie within the bound of t's plane; only the cells
// under t's bounding box are searched.
bool MxVerticalGuard::VerticesUnderWithin(const MxTriangle& t, double bound) const {
  int cx0, cy0, cx1, cy1;
  CellRange(std::min({t[0].x, t[1].x, t[2].x}), std::min({t[0].y, t[1].y, t[2].y}),
            std::max({t[0].x, t[1].x, t[2].x}), std::max({t[0].y, t[1].y, t[2].y}), &cx0, &cy0, &cx1, &cy1);
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx) {
      std::size_t cell = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
      for (int32_t i = vertexStart_[cell]; i < vertexStart_[cell + 1]; ++i) {
        const MxPoint& v = vertices_[std::size_t(vertexItems_[std::size_t(i)])];
        if (Contains(t[0], t[1], t[2], v.x, v.y) && std::abs(PlaneAt(t[0], t[1], t[2], v.x, v.y) - v.z) > bound)
          return false;
      }
    }
  return true;
}

// Any corner, vertex under a triangle or edge crossing out of bound ends the check with false.
bool MxVerticalGuard::Within(const std::vector<MxTriangle>& triangles, double bound) {
  for (const MxTriangle& t : triangles) {
    // The new corners over the original surface.
    for (const MxPoint& p : t) {
      double z;
      if (ElevationAt(p.x, p.y, &z) && std::abs(z - p.z) > bound) return false;
    }
    // The original vertices under the triangle.
    if (!VerticesUnderWithin(t, bound)) return false;
    for (int k = 0; k < 3; ++k)
      if (!EdgeWithin(t[std::size_t(k)], t[std::size_t((k + 1) % 3)], bound)) return false;
  }
  return true;
}

bool MxVerticalGuard::StarWithin(const std::vector<MxTriangle>& triangles, const MxPoint& centre, double bound) {
  // Exact comparison: every triangle of the fan holds the same centre point.
  auto isCentre = [&](const MxPoint& p) { return p.x == centre.x && p.y == centre.y && p.z == centre.z; };
  // The edges to check, each edge from the centre once though two
  // triangles share it. All their faces are gathered before any is
  // tested, so the reads of the whole fan overlap. The answer is the same
  // in any order: the fan is within only when every check passes.
  checked_.clear();
  edges_.clear();
  candidates_.clear();
  for (const MxTriangle& t : triangles)
    for (int k = 0; k < 3; ++k) {
      const MxPoint &p = t[std::size_t(k)], &q = t[std::size_t((k + 1) % 3)];
      bool fromCentre = isCentre(p), toCentre = isCentre(q);
      // An edge with both ends at the centre, or one facing a centre corner (the fan's outline),
      // is skipped; in a triangle with no centre corner every edge is checked.
      if (fromCentre == toCentre) {
        // An outer edge, unless the fan is not a fan (no corner at the
        // centre): then nothing is known about it.
        if (fromCentre || isCentre(t[std::size_t((k + 2) % 3)])) continue;
      } else {
        // A spoke from the centre is known by its far end; two neighbouring triangles share it, so
        // the second meets it in checked_ and skips it.
        const MxPoint& far = fromCentre ? q : p;
        bool seen = false;
        for (const MxPoint& c : checked_) seen = seen || (c.x == far.x && c.y == far.y && c.z == far.z);
        if (seen) continue;
        checked_.push_back(far);
      }
      // Each edge keeps its own range of candidates_. A face crossed by two edges appears in both
      // ranges, since GatherFaces starts a new stamp for each edge.
      std::size_t begin = candidates_.size();
      GatherFaces(p, q);
      edges_.push_back({p, q, begin, candidates_.size()});
    }
  PrefetchCorners(0);
  double z;
  // The centre first, then the vertices under each triangle, then the crossings of each gathered
  // edge.
  if (ElevationAt(centre.x, centre.y, &z) && std::abs(z - centre.z) > bound) return false;
  for (const MxTriangle& t : triangles)
    if (!VerticesUnderWithin(t, bound)) return false;
  for (const EdgeCheck& edge : edges_)
    if (!CrossingsWithin(edge.p, edge.q, edge.begin, edge.end, bound)) return false;
  return true;
}

// Visits the face lists of a rectangle of cells, stopping with false as soon as visit returns
// false.
template <class Visit>
bool MxVerticalGuard::ForCells(int cx0, int cy0, int cx1, int cy1, Visit visit) const {
  for (int cy = cy0; cy <= cy1; ++cy)
    for (int cx = cx0; cx <= cx1; ++cx) {
      std::size_t cell = std::size_t(cy) * std::size_t(nx_) + std::size_t(cx);
      for (int32_t i = faceStart_[cell]; i < faceStart_[cell + 1]; ++i)
        if (!visit(faceItems_[std::size_t(i)])) return false;
    }
  return true;
}

bool MxVerticalGuard::EdgeWithin(const MxPoint& p, const MxPoint& q, double bound) {
  // The list starts empty here, so the crossing test reads only this edge's faces.
  candidates_.clear();
  GatherFaces(p, q);
  PrefetchCorners(0);
  return CrossingsWithin(p, q, 0, candidates_.size(), bound);
}

void MxVerticalGuard::PrefetchCorners(std::size_t begin) const {
  for (std::size_t i = begin; i < candidates_.size(); ++i)
    for (int32_t corner : faces_[std::size_t(candidates_[i])]) __builtin_prefetch(&vertices_[std::size_t(corner)]);
}

// Solves p + a (q - p) = u + b (v - u) in plan. For p = (0,0), q = (2,0), u = (1,-1), v = (1,1):
// den = 4 and a = b = 0.5, the crossing at (1, 0), where the two heights are compared. Sides
// parallel in plan have den 0 and are passed over.
bool MxVerticalGuard::CrossingsWithin(const MxPoint& p, const MxPoint& q, std::size_t begin, std::size_t end,
                                      double bound) const {
  double dx = q.x - p.x, dy = q.y - p.y;
  for (std::size_t i = begin; i < end; ++i) {
    const auto& c = faces_[std::size_t(candidates_[i])];
    for (int k = 0; k < 3; ++k) {
      const MxPoint& u = vertices_[std::size_t(c[std::size_t(k)])];
      const MxPoint& v = vertices_[std::size_t(c[std::size_t((k + 1) % 3)])];
      double ex = v.x - u.x, ey = v.y - u.y;
      double den = dx * ey - dy * ex;
      if (den == 0) continue;
      double wx = u.x - p.x, wy = u.y - p.y;
      double a = (wx * ey - wy * ex) / den;  // along the new edge
      double b = (wx * dy - wy * dx) / den;  // along the original side
      if (a < 0 || a > 1 || b < 0 || b > 1) continue;
      double zn = p.z + a * (q.z - p.z), zo = u.z + b * (v.z - u.z);
      if (std::abs(zn - zo) > bound) return false;
    }
  }
  return true;
}

void MxVerticalGuard::GatherFaces(const MxPoint& p, const MxPoint& q) {
  // When the stamp wraps to 0 all face stamps are cleared and counting restarts at 1, so an old
  // stamp never matches a new one.
  if (++stamp_ == 0) {
    std::fill(faceStamp_.begin(), faceStamp_.end(), 0);
    stamp_ = 1;
  }
  double dx = q.x - p.x, dy = q.y - p.y;
  // The faces are gathered first and tested after: their records and
  // corners are then read many at a time instead of one miss after another.
  auto gather = [&](int32_t f) {
    if (faceStamp_[std::size_t(f)] == stamp_) return true;
    faceStamp_[std::size_t(f)] = stamp_;
    __builtin_prefetch(&faces_[std::size_t(f)]);
    candidates_.push_back(f);
    return true;
  };
  // A crossing lies in the cell of its row that the edge passes through
  // there, and its face is listed in that cell. So row by row: the part of
  // the edge within the row (widened a little against rounding), and the
  // cells under that part.
  int r0, c0, r1, c1;
  CellRange(std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y), &c0, &r0, &c1, &r1);
  // An edge within one row, or parallel to the rows, takes every cell of its bounding box.
  if (r0 == r1 || dy == 0) {
    ForCells(c0, r0, c1, r1, gather);
    return;
  }
  // A millionth of a cell, plus a term that grows with the size of the coordinates, covering
  // rounding in the row bounds and in the solved x.
  double margin = 1e-6 * cell_ + 1e-12 * (std::abs(x0_) + std::abs(y0_) + std::abs(p.x) + std::abs(p.y));
  for (int row = r0; row <= r1; ++row) {
    // A middle row spans its whole height, widened by the margin; the end rows stop at the edge's
    // own ends.
    double yLow = row == r0 ? std::min(p.y, q.y) : y0_ + row * cell_ - margin;
    double yHigh = row == r1 ? std::max(p.y, q.y) : y0_ + (row + 1) * cell_ + margin;
    // The x where the edge meets the row's bounds, clipped to the edge's own x range. For p =
    // (0,0), q = (10,20), cells of 5 and a grid starting at the origin, row 1 gives x from 2.5 to
    // 5, so cells 0 to 1.
    double xa = p.x + (yLow - p.y) / dy * dx, xb = p.x + (yHigh - p.y) / dy * dx;
    double xLow = std::max(std::min(xa, xb) - margin, std::min(p.x, q.x));
    double xHigh = std::min(std::max(xa, xb) + margin, std::max(p.x, q.x));
    int cx0, cx1, unused0, unused1;
    CellRange(xLow, yLow, xHigh, yHigh, &cx0, &unused0, &cx1, &unused1);
    ForCells(cx0, row, cx1, row, gather);
  }
}
