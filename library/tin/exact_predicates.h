// Orientation with an exact fallback: the sign is always right, however
// close to collinear the points are and however large their coordinates.
#pragma once

#include <cmath>

#include "tin/geometry_constants.h"

// Twice the signed plan area of a, b, c (positive counter-clockwise); when
// the rounded value is too small to trust, a value of the exact sign.
// Orient2D past its rounding filter; `rounded` is the rounded value.
double Orient2DExact(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c, double rounded);

// The rounded value settles nearly every call, so that test is inline; the
// exact evaluation is not.
inline double Orient2D(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c) {
  double left = (b.x - a.x) * (c.y - a.y);
  double right = (b.y - a.y) * (c.x - a.x);
  double det = left - right;
  // Bound of the rounding error of the expression above.
  const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
  if (std::fabs(det) > bound) return det;
  return Orient2DExact(a, b, c, det);
}
