// An independent check of a triangulated surface against CGAL (exact
// predicates): every input point a vertex, the convex hull covered without
// overlap, Euler's count, and the empty-circle property up to the
// surface's own relative tolerance.
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tin/geometry_constants.h"
#include "tin/zn_tin.h"

namespace oracle {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point2 = Kernel::Point_2;

inline Point2 P(const ZnPoint* p) { return Point2(p->x, p->y); }

struct Report {
  int vertices = 0, triangles = 0, hullPoints = 0, delaunayViolations = 0, toleratedCircles = 0;
  double area = 0, hullArea = 0;
};

// Edges of a surface with a triangle on each side, hard ones excepted.
inline Report Check(ZnTIN& tin, const std::vector<ZnPoint3>& input) {
  Report r;
  // Every input location is a vertex of some triangle.
  std::vector<Point2> points;
  for (const ZnPoint3& q : input) {
    int32_t id = tin.FindPoint(q.x, q.y, q.z);
    EXPECT_GT(id, 0) << "input point " << q.x << "," << q.y << " lost";
    if (id <= 0) continue;
    bool hasTriangle = false;
    ZnPoint* p = tin.GetPoint(id);
    for (int s = p->connect.Next(0); s; s = p->connect.Next(s))
      if (ZnUniEdge* e = tin.GetUniEdge(p->connect.Get(s)); e && e->HasTriangle()) hasTriangle = true;
    EXPECT_TRUE(hasTriangle) << "point " << q.x << "," << q.y << " is no vertex";
  }
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) points.push_back(P(tin.GetPoint(id)));
  r.vertices = int(points.size());
  // Every triangle counter-clockwise by the exact predicate.
  for (int t = tin.Shapes().Next(0); t; t = tin.Shapes().Next(t)) {
    int32_t v[3];
    EXPECT_TRUE(tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]));
    Point2 a = P(tin.GetPoint(v[0])), b = P(tin.GetPoint(v[1])), c = P(tin.GetPoint(v[2]));
    auto o = CGAL::orientation(a, b, c);
    EXPECT_NE(o, CGAL::COLLINEAR) << "flat triangle " << t;
    if (o == CGAL::CLOCKWISE) std::swap(b, c);
    r.area += 0.5 * std::fabs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x()));
    ++r.triangles;
  }
  // Each edge with two triangles has them on opposite sides; empty circle.
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if (!e->positive || !e->negative) continue;
    int32_t c = 0, d = 0, v[3];
    tin.GetTriangleVertices(e->positive, &v[0], &v[1], &v[2]);
    for (int32_t x : v)
      if (x != e->first && x != e->second) c = x;
    tin.GetTriangleVertices(-e->negative, &v[0], &v[1], &v[2]);
    for (int32_t x : v)
      if (x != e->first && x != e->second) d = x;
    Point2 A = P(tin.GetPoint(e->first)), B = P(tin.GetPoint(e->second)), C = P(tin.GetPoint(c)),
           D = P(tin.GetPoint(d));
    EXPECT_NE(CGAL::orientation(A, B, C), CGAL::orientation(A, B, D)) << "overlap at edge " << id;
    if (e->IsHard()) continue;
    Point2 a = A, b = B, cc = C;
    if (CGAL::orientation(a, b, cc) == CGAL::CLOCKWISE) std::swap(a, b);
    if (CGAL::side_of_oriented_circle(a, b, cc, D) == CGAL::ON_POSITIVE_SIDE) {
      // Inside: allowed only within the relative tolerance of the swap test.
      double bx = B.x() - A.x(), by = B.y() - A.y(), cx = C.x() - A.x(), cy = C.y() - A.y(),
             dx = D.x() - A.x(), dy = D.y() - A.y();
      double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy, d2 = dx * dx + dy * dy;
      double det = std::fabs(bx * (cy * d2 - c2 * dy) - by * (cx * d2 - c2 * dx) + b2 * (cx * dy - cy * dx));
      double size = std::max(b2, std::max(c2, d2));
      if (det > 1.01e-6 * size * size)
        ++r.delaunayViolations;
      else
        ++r.toleratedCircles;
    }
  }
  // The convex hull (exact), its area, and the points on its boundary.
  std::vector<Point2> hull;
  CGAL::convex_hull_2(points.begin(), points.end(), std::back_inserter(hull));
  long double area = 0;
  for (std::size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++)
    area += (long double)(hull[j].x() - hull[0].x()) * (hull[i].y() - hull[0].y()) -
            (long double)(hull[i].x() - hull[0].x()) * (hull[j].y() - hull[0].y());
  r.hullArea = double(std::fabs(area) / 2);
  for (const Point2& p : points) {
    for (std::size_t i = 0, j = hull.size() - 1; i < hull.size(); j = i++) {
      if (p == hull[j] || (CGAL::orientation(hull[j], hull[i], p) == CGAL::COLLINEAR &&
                           CGAL::collinear_are_ordered_along_line(hull[j], p, hull[i]) && p != hull[i])) {
        ++r.hullPoints;
        break;
      }
    }
  }
  return r;
}

// The assertions every correct triangulation of the input must pass.
inline void ExpectSound(ZnTIN& tin, const std::vector<ZnPoint3>& input) {
  Report r = Check(tin, input);
  EXPECT_NEAR(r.area, r.hullArea, 1e-9 * r.hullArea) << "hull not covered exactly";
  EXPECT_EQ(r.triangles, 2 * r.vertices - r.hullPoints - 2) << "Euler's count";
  EXPECT_EQ(r.delaunayViolations, 0);
}

}  // namespace oracle
