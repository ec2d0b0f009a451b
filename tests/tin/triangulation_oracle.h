// An independent check of a triangulated surface against CGAL (exact
// predicates): every input point a vertex, the convex hull covered without
// overlap (points within the surface's tolerance of a side count as on
// it), Euler's count, and the empty-circle property up to the surface's
// own relative tolerance.
#pragma once

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "tin/geometry_constants.h"
#include "tin/zn_tin.h"

namespace oracle {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point2 = Kernel::Point_2;

inline Point2 P(const ZnPoint* p) { return Point2(p->x, p->y); }

struct Report {
  int vertices = 0, triangles = 0, hullPoints = 0, delaunayViolations = 0, toleratedCircles = 0;
  int outlineOffHull = 0;  // outline points neither on the hull nor within the tolerance of it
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
  // The convex hull (exact). A point within the surface's tolerance of a
  // side counts as lying on it: the surface may leave the flat triangle
  // between them out (its repair removes flat triangles). The expected
  // outline is the hull with the points of the surface's own outline that
  // lie within the tolerance of a side taken onto it; every other outline
  // point must be on the hull.
  std::set<std::pair<double, double>> outlinePoints;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if ((e->positive != 0) == (e->negative != 0)) continue;
    for (int32_t end : {e->first, e->second}) outlinePoints.insert({tin.GetPoint(end)->x, tin.GetPoint(end)->y});
  }
  std::vector<Point2> hull;
  CGAL::convex_hull_2(points.begin(), points.end(), std::back_inserter(hull));
  const double tol = tin.GetTolerance();
  std::vector<Point2> outline;
  for (std::size_t j = 0; j < hull.size(); ++j) {
    const Point2 &a = hull[j], &b = hull[(j + 1) % hull.size()];
    double dx = b.x() - a.x(), dy = b.y() - a.y(), length2 = dx * dx + dy * dy;
    std::vector<std::pair<double, Point2>> onSide;
    for (const Point2& p : points) {
      if (p == a || p == b) continue;
      bool exactly = CGAL::orientation(a, b, p) == CGAL::COLLINEAR && CGAL::collinear_are_ordered_along_line(a, p, b);
      double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / length2;
      double fx = a.x() + t * dx - p.x(), fy = a.y() + t * dy - p.y();
      bool within = t > 0 && t < 1 && fx * fx + fy * fy <= tol * tol && outlinePoints.count({p.x(), p.y()});
      if (exactly || within) onSide.push_back({t, p});
    }
    std::sort(onSide.begin(), onSide.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    outline.push_back(a);
    for (const auto& n : onSide) outline.push_back(n.second);
  }
  long double area = 0;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
    area += (long double)(outline[j].x() - outline[0].x()) * (outline[i].y() - outline[0].y()) -
            (long double)(outline[i].x() - outline[0].x()) * (outline[j].y() - outline[0].y());
  r.hullArea = double(std::fabs(area) / 2);
  std::set<std::pair<double, double>> expected;
  for (const Point2& p : outline) expected.insert({p.x(), p.y()});
  r.hullPoints = int(expected.size());
  for (const auto& p : outlinePoints) r.outlineOffHull += !expected.count(p);
  return r;
}

// The assertions every correct triangulation of the input must pass.
inline void ExpectSound(ZnTIN& tin, const std::vector<ZnPoint3>& input) {
  Report r = Check(tin, input);
  EXPECT_NEAR(r.area, r.hullArea, 1e-9 * r.hullArea) << "hull not covered exactly";
  EXPECT_EQ(r.triangles, 2 * r.vertices - r.hullPoints - 2) << "Euler's count";
  EXPECT_EQ(r.delaunayViolations, 0);
  EXPECT_EQ(r.outlineOffHull, 0) << "outline points inside the hull";
}

}  // namespace oracle
