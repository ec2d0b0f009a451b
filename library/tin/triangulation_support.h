// Small topology helpers shared by the triangulation, legalisation,
// point-location and breakline code.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "tin/zn_point.h"
#include "tin/zn_tin.h"
#include "tin/zn_tri.h"
#include "tin/zn_uni_edge.h"

// Mark bits of points, edges and triangles while a surface is triangulated.
inline constexpr uint8_t kPointInserted = 0x04;
inline constexpr uint8_t kFramePoint = 2;
inline constexpr uint8_t kFrameEdge = 8;
inline constexpr uint8_t kEdgeForced = 0x20;

// Moves the point objects within their pool so that storage follows the
// point index's order: the pool's occupied slots, sorted by address, take
// the points leaf by leaf. Ids, list slots and every value stay; the list's
// and the index's pointers follow. Only pooled points that no one but the
// list holds move, and nothing is moved when a point's id differs from its
// list slot. Whoever keeps a ZnPoint* (a triangle's cached corners
// included) must not hold one across the call. Returns the number moved.
long RehomePointsInIndexOrder(ZnKdTree& points, const ZnAllocator* pool);

// The triangle's corners counter-clockwise, and edge i running from corner
// i to corner i + 1; false when the triangle is missing or broken.
inline bool CcwCorners(ZnTIN& tin, int32_t id, ZnPoint* p[3], int32_t e[3]) {
  ZnTri* tri = tin.GetTriangle(id);
  if (!tri || (!tri->IsResolved() && !tin.ResolveTriangle(tri))) return false;
  p[0] = tri->vertices[0];
  p[1] = tri->vertices[1];
  p[2] = tri->vertices[2];
  e[0] = std::abs(tri->edges[0]);
  e[1] = std::abs(tri->edges[1]);
  e[2] = std::abs(tri->edges[2]);
  double area = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x);
  if (area < 0) {
    // Corners 0, 2, 1: edges 0-2 (was 2), 2-1 (was 1), 1-0 (was 0).
    ZnPoint* t = p[1];
    p[1] = p[2];
    p[2] = t;
    int32_t e0 = e[0];
    e[0] = e[2];
    e[2] = e0;
  }
  return true;
}

// The triangle on the other side of the edge from `tri` (0 when none).
inline int32_t OtherSide(const ZnUniEdge* edge, int32_t tri) {
  if (edge->positive == tri) return -edge->negative;
  if (-edge->negative == tri) return edge->positive;
  return 0;
}

// The vertex of triangle `tri` that is neither a nor b (0 when none).
inline int32_t OppositeVertex(ZnTIN& tin, int32_t tri, int32_t a, int32_t b) {
  int32_t v[3];
  if (!tin.GetTriangleVertices(tri, &v[0], &v[1], &v[2])) return 0;
  for (int32_t x : v)
    if (x != a && x != b) return x;
  return 0;
}

// A walk across triangles toward q by exact orientation; the triangle
// holding q (on an edge counts), -1 off the triangulation or past `budget`
// steps.
int32_t WalkAcross(ZnTIN& tin, int32_t start, const ZnPoint3& q, int budget);

// The refusal of an operation on a true-3D surface; `line` names it.
void RefuseTrue3D(int line);
