/*
 * Builds the three coordinate planes from the unit points as unit-normal plane equations and keeps
 * them, with the three axes, in one static set made on the first call.
 */
#include "tin/geometry_constants.h"

#include <cmath>

// The normal is the cross product (q-p)×(r-p) scaled to unit length, and d puts p on the plane;
// for the origin, unit x and unit y this gives (0, 0, 1) with d = 0.
ZnPlaneEquation PlaneThroughPoints(const ZnPoint3& p, const ZnPoint3& q, const ZnPoint3& r) {
  double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
  double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
  double a = uy * vz - uz * vy, b = uz * vx - ux * vz, c = ux * vy - uy * vx;
  double length = std::sqrt(a * a + b * b + c * c);
  // Collinear or coincident points give a zero cross product, so the all-zero equation is returned
  // instead of dividing by zero.
  if (length == 0) return ZnPlaneEquation{0, 0, 0, 0};
  a /= length;
  b /= length;
  c /= length;
  return ZnPlaneEquation{a, b, c, -(a * p.x + b * p.y + c * p.z)};
}

const ZnPlaneAxisConstants& PlaneAxisConstants() {
  static const ZnPlaneAxisConstants constants{
      PlaneThroughPoints(kOriginPoint, kUnitXPoint, kUnitYPoint),
      PlaneThroughPoints(kOriginPoint, kUnitYPoint, kUnitZPoint),
      PlaneThroughPoints(kOriginPoint, kUnitZPoint, kUnitXPoint),
      ZnAxis{kOriginPoint, kUnitXPoint},
      ZnAxis{kOriginPoint, kUnitYPoint},
      ZnAxis{kOriginPoint, kUnitZPoint},
  };
  return constants;
}
