// Surfaces triangulated from a regular grid of an elevation function, and
// the measures the contouring and simplification tests take of them.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "tin/zn_point.h"
#include "tin/zn_tin.h"

// nx by ny nodes at (x0 + i * cell, y0 + j * cell); each cell split by the
// diagonal from its lower left corner.
inline std::vector<int32_t> BuildGridSurface(ZnTIN& tin, int nx, int ny, double x0, double y0, double cell,
                                             const std::function<double(double, double)>& f) {
  std::vector<int32_t> ids(std::size_t(nx) * std::size_t(ny));
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      double x = x0 + i * cell, y = y0 + j * cell;
      ids[std::size_t(j * nx + i)] = tin.AddPoint(x, y, f(x, y));
    }
  auto id = [&](int i, int j) { return ids[std::size_t(j * nx + i)]; };
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      int32_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      int32_t ab = tin.AddEdge(a, b), bc = tin.AddEdge(b, c), cd = tin.AddEdge(c, d), da = tin.AddEdge(d, a),
              ac = tin.AddEdge(a, c);
      tin.AddTriangle(ab, bc, ac, 0, 1);
      tin.AddTriangle(ac, cd, da, 0, 1);
    }
  return ids;
}

// Elevation of the surface at (x, y) by a search of every triangle; false
// outside it.
inline bool SurfaceElevation(ZnTIN& tin, double x, double y, double* z) {
  for (int t = tin.Shapes().Next(0); t; t = tin.Shapes().Next(t)) {
    int32_t v[3];
    if (!tin.GetTriangleVertices(t, &v[0], &v[1], &v[2])) continue;
    const ZnPoint *a = tin.GetPoint(v[0]), *b = tin.GetPoint(v[1]), *c = tin.GetPoint(v[2]);
    double det = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
    if (det == 0) continue;
    double s = ((x - a->x) * (c->y - a->y) - (y - a->y) * (c->x - a->x)) / det;
    double u = ((b->x - a->x) * (y - a->y) - (b->y - a->y) * (x - a->x)) / det;
    const double slack = 1e-12;
    if (s < -slack || u < -slack || s + u > 1 + slack) continue;
    *z = a->z + s * (b->z - a->z) + u * (c->z - a->z);
    return true;
  }
  return false;
}

// The grid surface's elevation at (x, y), from the grid's own triangles.
struct GridFunction {
  int nx, ny;
  double x0, y0, cell;
  std::function<double(double, double)> f;

  double Node(int i, int j) const { return f(x0 + i * cell, y0 + j * cell); }
  double At(double x, double y) const {
    double gx = (x - x0) / cell, gy = (y - y0) / cell;
    int i = std::min(std::max(int(std::floor(gx)), 0), nx - 2);
    int j = std::min(std::max(int(std::floor(gy)), 0), ny - 2);
    double u = gx - i, v = gy - j;
    double a = Node(i, j), b = Node(i + 1, j), c = Node(i + 1, j + 1), d = Node(i, j + 1);
    return u >= v ? a + u * (b - a) + v * (c - b) : a + u * (c - d) + v * (d - a);
  }
};
