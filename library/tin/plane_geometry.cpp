/*
 * Plan and space distances, point and segment tests, angles, normals and arc circles, each a pure
 * function of its arguments. The distance routines build on PlanDistanceSquared, and the segment
 * tests build on PlanDistance and ProjectOnSegment. SegmentIntersection works in a frame laid
 * along AB, so its tolerance t is measured in plan units along and across that segment. ArcOfBulge
 * uses OffsetPoint and DirectionAngle to place the centre and order the end angles.
 */
#include "tin/plane_geometry.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double PlanDistanceSquared(const ZnPoint3& p, const ZnPoint3& q) {
  double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy;
}

double PlanDistance(const ZnPoint3& p, const ZnPoint3& q) {
  return std::sqrt(PlanDistanceSquared(p, q));
}

double SpaceDistance(const ZnPoint3& p, const ZnPoint3& q) {
  double dz = p.z - q.z;
  return std::sqrt(PlanDistanceSquared(p, q) + dz * dz);
}

bool PointsCoincide(const ZnPoint3& p, const ZnPoint3* q, double t) {
  if (!q) return false;
  double dx = p.x - q->x, dy = p.y - q->y;
  // The per-axis checks turn away far points before the squared distance is formed; the last test
  // is the circle of radius t.
  return std::fabs(dx) <= t && std::fabs(dy) <= t && dx * dx + dy * dy <= t * t;
}

bool PointsCoincide3D(const ZnPoint3& p, const ZnPoint3& q) {
  double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  // A squared distance of 1e-12 is the sphere of radius 1e-6, and the per-axis checks form the box
  // around it.
  return std::fabs(dx) <= 1e-6 && std::fabs(dy) <= 1e-6 && std::fabs(dz) <= 1e-6 &&
         dx * dx + dy * dy + dz * dz <= 1e-12;
}

double SignedArea(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c) {
  // Half the plan cross product of AB and AC: for a(0,0), b(1,0), c(0,1) it gives (1*1 - 0*0)/2 =
  // 0.5.
  return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

double LoopArea(const std::vector<ZnPoint3>& points) {
  if (points.size() < 3) return 0;
  double area = 0;
  // j trails i and starts at the last point, so the closing edge is included; for the square
  // (0,0),(1,0),(1,1),(0,1) only the edge from (1,1) to (0,1) adds (1-0)*(1+1) = 2, giving area 1.
  for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
    area += (points[j].x - points[i].x) * (points[j].y + points[i].y);
  return area / 2;
}

bool ProjectOnSegment(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& p, int dimension,
                      ZnPoint3* foot) {
  double bx = b.x - a.x, by = b.y - a.y, bz = dimension == 3 ? b.z - a.z : 0;
  double px = p.x - a.x, py = p.y - a.y, pz = dimension == 3 ? p.z - a.z : 0;
  double length2 = bx * bx + by * by + bz * bz;
  double s = px * bx + py * by + pz * bz;
  // When A and B coincide the parameter stays the raw dot product instead of being divided by a
  // near-zero length.
  if (length2 > 1e-12) s /= length2;
  // The foot's z always follows AB, even when dimension is 2.
  if (foot) *foot = ZnPoint3{a.x + s * bx, a.y + s * by, a.z + s * (b.z - a.z)};
  return s > -1e-6 && s < 1.000001;
}

bool PointOnSegment(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& p, double t, int mode) {
  if (mode == 0)
    return std::fabs(PlanDistance(a, b) - PlanDistance(a, p) - PlanDistance(p, b)) < t / 2;
  ZnPoint3 foot;
  return ProjectOnSegment(a, b, p, 2, &foot) && PlanDistance(foot, p) <= t;
}

bool PointInsideSegment(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& p, double t) {
  // Points within t of either end are never counted as inside.
  if (PointsCoincide(p, &a, t) || PointsCoincide(p, &b, t)) return false;
  if (PlanDistance(p, a) < t || PlanDistance(p, b) < t) return false;
  return std::fabs(PlanDistance(a, b) - PlanDistance(a, p) - PlanDistance(p, b)) < t / 2;
}

int SegmentIntersection(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c,
                        const ZnPoint3& d, double t, ZnPoint3* x, ZnPoint3* y) {
  double yhi = a.y > b.y ? a.y : b.y, ylo = a.y > b.y ? b.y : a.y;
  // Quick rejection when C and D both lie beyond AB's y range widened by t.
  if ((c.y < ylo - t && d.y < ylo - t) || (c.y > yhi + t && d.y > yhi + t)) return 0;
  double length = PlanDistance(a, b);
  double t2 = t * t;
  // The length itself, not its square, is held against t squared.
  if (t2 > length || t2 > PlanDistanceSquared(c, d)) return 0;
  // u is the unit direction of AB and v its left normal; cs and ds are the positions of C and D
  // along AB, cn and dn their signed offsets across it.
  double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
  double vx = -uy, vy = ux;
  double cs = (c.x - a.x) * ux + (c.y - a.y) * uy, ds = (d.x - a.x) * ux + (d.y - a.y) * uy;
  double cn = (c.x - a.x) * vx + (c.y - a.y) * vy, dn = (d.x - a.x) * vx + (d.y - a.y) * vy;
  double slope = (b.z - a.z) / length;
  // along(f) is the point f plan units from A, with z rising by slope per unit.
  auto along = [&](double f) { return ZnPoint3{a.x + f * ux, a.y + f * uy, a.z + f * slope}; };
  auto put = [](ZnPoint3* out, const ZnPoint3& value) {
    if (out) *out = value;
  };

  // At least one end of CD lies more than t off the line of AB, so the segments can meet only at a
  // single crossing.
  if (std::fabs(cn) > t || std::fabs(dn) > t) {
    if (std::fabs(cn - dn) < t) return 0;
    if (std::fabs(cn) > t && std::fabs(dn) > t && cn * dn > 0) return 0;
    // The crossing's position along AB, interpolated by where the offset reaches zero: cs=2, ds=4,
    // cn=1, dn=-1 gives f = 2 + 2*1/2 = 3.
    double f = cs + (ds - cs) * cn / (cn - dn);
    if (f < -t || f > length + t) return 0;
    double cd2 = PlanDistanceSquared(c, d);
    // rc and rd are the squared plan distances from the crossing to C and to D, each divided by
    // |CD| squared.
    double rc = ((cs - f) * (cs - f) + cn * cn) / cd2;
    double rd = ((ds - f) * (ds - f) + dn * dn) / cd2;
    if (rc >= t2 && rd >= t2 && cn * dn >= 0 && 2 * std::sqrt(rc * rd) + rc + rd - 1 >= t2)
      return 0;
    // A crossing within t of either end is reported as that end point itself.
    if (f < t) {
      put(x, a);
    } else if (f >= length - t) {
      put(x, b);
    } else {
      put(x, along(f));
    }
    return 1;
  }
  // Both ends lie within t of the line, so any contact is a shared stretch along AB.
  if (std::fabs(dn) < t && std::fabs(cn) < t) {
    double lo = cs < ds ? cs : ds, hi = cs < ds ? ds : cs;
    if (hi < 0 || lo > length) return 0;
    // Stretch ends within t of A or B, or beyond them, are clamped onto A or B.
    if (lo < t) lo = 0;
    if (hi + t > length) hi = length;
    put(x, along(lo));
    // A stretch no longer than t is reported as one point.
    if (std::fabs(hi - lo) <= t) return 1;
    put(y, along(hi));
    return 2;
  }
  return 0;
}

double DirectionAngle(const ZnPoint3& p, const ZnPoint3& q) {
  double dx = q.x - p.x, dy = q.y - p.y;
  if (std::sqrt(dx * dx + dy * dy) < 1e-12) return 0;
  double angle = std::atan2(dy, dx);
  // atan2 returns values in (-pi, pi]; negative angles are shifted up by 2 pi.
  return angle < 0 ? angle + 2 * kPi : angle;
}

namespace {
// Direction in degrees; near-vertical directions are exactly +-90.
double DirectionDegrees(double dx, double dy) {
  if (std::fabs(dx) < 1e-6) return dy < 0 ? -90.0 : 90.0;
  return std::atan2(dy, dx) * 180.0 / kPi;
}
}  // namespace

double TurnAngle(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c) {
  // For B at the origin, A at (1,0) and C at (0,1), the difference is 90 - 0 = 90.
  double angle = DirectionDegrees(c.x - b.x, c.y - b.y) - DirectionDegrees(a.x - b.x, a.y - b.y);
  while (angle < 0) angle += 360.0;
  while (angle >= 360.0) angle -= 360.0;
  // Rounding residue next to 0 or 360 becomes exactly 0.
  if (angle < 1e-12 || 360.0 - angle < 1e-12) angle = 0;
  return angle;
}

ZnPoint3 PlaneNormal(const ZnPoint3& a, const ZnPoint3& b, const ZnPoint3& c) {
  double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  double vx = b.x - c.x, vy = b.y - c.y, vz = b.z - c.z;
  ZnPoint3 n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
  double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A near-zero cross product marks a degenerate triangle, and the upward unit vector is returned.
  if (length <= 1e-6) return ZnPoint3{0, 0, 1};
  return ZnPoint3{n.x / length, n.y / length, n.z / length};
}

ZnPoint3 OffsetPoint(const ZnPoint3& a, const ZnPoint3& b, double along, double across) {
  double length = PlanDistance(a, b);
  if (length < 1e-6) return a;
  double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
  // (-uy, ux) is the left normal of u, so a positive across moves to the left of A->B.
  return ZnPoint3{a.x + along * ux - across * uy, a.y + along * uy + across * ux, a.z};
}

ZnArc ArcOfBulge(const ZnPoint3& a, const ZnPoint3& b, double bulge) {
  ZnArc arc;
  // A zero bulge is a straight segment, and the arc keeps hasCentre false.
  if (bulge == 0) return arc;
  double chord = PlanDistance(a, b);
  double sagitta = chord * bulge / 2;
  arc.side = sagitta < 0 ? 1 : -1;
  // For a chord of 2 and a bulge of 1, the sagitta is 1 and the radius is 2/4 + 1/2 = 1.
  double radius = chord / (4 * std::fabs(bulge)) + std::fabs(sagitta) / 2;
  if (radius < 1e-6) return arc;
  arc.radius = radius;
  // The centre lies across from the chord midpoint by (|sagitta| - radius) times side; for a half
  // circle that offset is 0, so the centre is the midpoint.
  arc.centre = OffsetPoint(a, b, chord / 2, (std::fabs(sagitta) - radius) * arc.side);
  arc.hasCentre = true;
  double toA = DirectionAngle(arc.centre, a), toB = DirectionAngle(arc.centre, b);
  // For side -1 the arc starts at A's angle; otherwise it starts at B's.
  arc.startAngle = arc.side == -1 ? toA : toB;
  arc.endAngle = arc.side == -1 ? toB : toA;
  return arc;
}
