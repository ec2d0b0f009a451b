// Orientation with an exact fallback: the sign is always right, however
// close to collinear the points are and however large their coordinates.
#pragma once

#include "tin/geometry_constants.h"

// Twice the signed plan area of a, b, c (positive counter-clockwise); when
// the rounded value is too small to trust, a value of the exact sign.
double Orient2D(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c);
