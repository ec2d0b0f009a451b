// Plane geometry shared by the surface and model code. Every routine is a
// pure function; the tolerance conventions here decide how nearly
// degenerate configurations (touching segments, points on lines) behave,
// so callers must not re-derive them. Points are (x, y, z); unless a routine
// says otherwise it works in plan and carries z by linear interpolation.
#pragma once

#include <vector>

#include "tin/geometry_constants.h"

double PlanDistanceSquared(const ZnPoint3& p, const ZnPoint3& q);
double PlanDistance(const ZnPoint3& p, const ZnPoint3& q);
double SpaceDistance(const ZnPoint3& p, const ZnPoint3& q);

// Within t in x and in y and within t in plan distance; false when q is null.
bool PointsCoincide(const ZnPoint3& p, const ZnPoint3* q, double t);
// Within 1e-6 in every coordinate and 1e-6 in 3D distance.
bool PointsCoincide3D(const ZnPoint3& p, const ZnPoint3& q);

// Positive for a counter-clockwise triangle.
double SignedArea(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c);
// The plan area of a closed loop (last point joined to the first), positive
// when it runs counter-clockwise; 0 for fewer than three points.
double LoopArea(const std::vector<ZnPoint3>& points);

// The foot of p on the line AB (z along AB). True when the foot lies on the
// segment (parameter strictly between -1e-6 and 1.000001). `dimension` 3
// includes z in the projection.
bool ProjectOnSegment(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& p, int dimension,
                      ZnPoint3* foot);

// Mode 0: the plan lengths |AP| + |PB| match |AB| within t / 2.
// Mode 1: the foot of p lies on the segment and within t of p.
bool PointOnSegment(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& p, double t, int mode);

// As mode 0 of PointOnSegment, but never at (or within t of) either end.
bool PointInsideSegment(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& p, double t);

// Where segments AB and CD meet, within t: 0 (apart), 1 (one point, x) or 2
// (a shared stretch from x to y along AB). Points within t of A or B are
// reported as A or B themselves; z is interpolated along AB.
int SegmentIntersection(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c,
                        const ZnPoint3& d, double t, ZnPoint3* x, ZnPoint3* y);

// Angle of q - p in radians in [0, 2 pi], counter-clockwise from the x axis.
double DirectionAngle(const ZnPoint3& p, const ZnPoint3& q);

// Counter-clockwise angle in degrees, in [0, 360), from direction B->A to
// direction B->C.
double TurnAngle(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c);

// Unit normal (A - B) x (B - C); (0, 0, 1) for a degenerate triangle.
ZnPoint3 PlaneNormal(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c);

// a along and b to the left of the plan direction A->B, from A (z of A).
ZnPoint3 OffsetPoint(const ZnPoint3& a, const ZnPoint3& b, double along, double across);

// The circle of an arc from A to B with a bulge value: counter-clockwise for
// a positive bulge, clockwise for a negative one; |bulge| = 1 is a half
// circle.
struct ZnArc {
  ZnPoint3 centre{0, 0, 0};
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
  int side = 1;
  bool hasCentre = false;
};
ZnArc ArcOfBulge(const ZnPoint3& a, const ZnPoint3& b, double bulge);
