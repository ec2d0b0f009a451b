// Constants of the geometry library: identity, all-ones and all-zero
// matrices, the unit points, and the coordinate planes and axes computed
// from those points.
#pragma once

#include <array>

struct ZnPoint3 {
  double x, y, z;
};

// a*x + b*y + c*z + d = 0, with (a, b, c) of unit length.
struct ZnPlaneEquation {
  double a, b, c, d;
};

// A line through two points.
struct ZnAxis {
  ZnPoint3 from, to;
};

using ZnMatrix3 = std::array<std::array<double, 3>, 3>;
using ZnMatrix4 = std::array<std::array<double, 4>, 4>;

inline constexpr ZnMatrix3 kIdentityMatrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr ZnMatrix3 kOnesMatrix3{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
inline constexpr ZnMatrix3 kZeroMatrix3{};
inline constexpr ZnMatrix4 kIdentityMatrix4{
    {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
inline constexpr ZnMatrix4 kOnesMatrix4{{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
inline constexpr ZnMatrix4 kZeroMatrix4{};

inline constexpr ZnPoint3 kOriginPoint{0, 0, 0};
inline constexpr ZnPoint3 kUnitXPoint{1, 0, 0};
inline constexpr ZnPoint3 kUnitYPoint{0, 1, 0};
inline constexpr ZnPoint3 kUnitZPoint{0, 0, 1};

struct ZnPlaneAxisConstants {
  ZnPlaneEquation xyPlane, yzPlane, zxPlane;
  ZnAxis xAxis, yAxis, zAxis;
};

// The plane and axis constants, computed once from the unit points on the
// first call (the start-up objects make that call).
const ZnPlaneAxisConstants& PlaneAxisConstants();

// The plane through three points (zero equation when they are collinear).
ZnPlaneEquation PlaneThroughPoints(const ZnPoint3& p, const ZnPoint3& q, const ZnPoint3& r);
