/*
 * Hand-worked cases check the plane-geometry functions: segment intersection under a tolerance,
 * coincidence, signed area and distances, turn and direction angles, normals, offsets, projection
 * and on-segment tests, and arcs built from a bulge. Each test compares the results with values
 * worked by hand, mostly in table-driven loops.
 */
#include "tin/plane_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// a and b are the first segment and c and d the second. t is the tolerance, count is the number of
// meeting points expected, and x and y are those points.
struct IntersectionCase {
  const char* what;
  ZnPoint3 a, b, c, d;
  double t;
  int count;
  ZnPoint3 x, y;
};

// In the first case AB climbs from z 0 to z 10, so the crossing at x 5 takes z 5 from AB and
// ignores CD's z 99. A crossing 0.5e-6 from an end, within t 1e-6, returns that end with its own
// z.
TEST(SegmentIntersection, Cases) {
  const double t = 1e-6;
  const IntersectionCase cases[] = {
      {"crossing, z along AB", {0, 0, 0}, {10, 0, 10}, {5, -1, 99}, {5, 1, 99}, t, 1, {5, 0, 5}, {}},
      {"parallel apart", {0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {10, 5, 0}, t, 0, {}, {}},
      {"collinear overlap", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {15, 0, 0}, t, 2, {5, 0, 0}, {10, 0, 0}},
      {"collinear touching at B", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}, t, 1, {10, 0, 0}, {}},
      {"collinear beyond B", {0, 0, 0}, {10, 0, 0}, {11, 0, 0}, {20, 0, 0}, t, 0, {}, {}},
      {"crossing 0.5 t from A snaps to A", {0, 0, 1}, {10, 0, 2}, {0.5e-6, -1, 0}, {0.5e-6, 1, 0}, t, 1, {0, 0, 1}, {}},
      {"crossing near B snaps to B", {0, 0, 1}, {10, 0, 2}, {10 - 0.5e-6, -1, 0}, {10 - 0.5e-6, 1, 0}, t, 1, {10, 0, 2}, {}},
      {"same side", {0, 0, 0}, {10, 0, 0}, {5, 1, 0}, {6, 2, 0}, t, 0, {}, {}},
      {"CD ends short of AB", {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 1, 0}, t, 0, {}, {}},
      {"T: end of CD on AB", {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 4, 0}, t, 1, {5, 0, 0}, {}},
      {"crossing beyond the end of AB", {0, 0, 0}, {10, 0, 0}, {12, -1, 0}, {12, 1, 0}, t, 0, {}, {}},
      {"above the y range", {0, 0, 0}, {10, 0, 0}, {5, 2, 0}, {6, 3, 0}, t, 0, {}, {}},
      {"zero-length AB", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 2, 0}, t, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The outputs start at -1 so a point that was never written is noticed.
    ZnPoint3 x{-1, -1, -1}, y{-1, -1, -1};
    int n = SegmentIntersection(c.a, c.b, c.c, c.d, c.t, &x, &y);
    ASSERT_EQ(n, c.count);
    // Only the first point's z is checked; for the second point only x and y are compared.
    if (n >= 1) {
      EXPECT_NEAR(x.x, c.x.x, 1e-9);
      EXPECT_NEAR(x.y, c.x.y, 1e-9);
      EXPECT_NEAR(x.z, c.x.z, 1e-9);
    }
    if (n == 2) {
      EXPECT_NEAR(y.x, c.y.x, 1e-9);
      EXPECT_NEAR(y.y, c.y.y, 1e-9);
    }
  }
}

TEST(PlaneGeometry, CoincidenceAndArea) {
  ZnPoint3 o{0, 0, 0};
  ZnPoint3 half{0.5e-6, 0.5e-6, 0}, full{1e-6, 1e-6, 0};
  // The squared plan distance of half is 0.5e-12, which is within the squared tolerance of 1e-12.
  EXPECT_TRUE(PointsCoincide(o, &half, 1e-6));
  EXPECT_FALSE(PointsCoincide(o, &full, 1e-6));  // 2e-12 > 1e-12
  EXPECT_FALSE(PointsCoincide(o, nullptr, 1));
  // The default tolerance accepts an offset of 0.5e-6 in both x and z, but not an offset of 2e-6
  // in z alone.
  EXPECT_TRUE(PointsCoincide3D(o, ZnPoint3{0.5e-6, 0, 0.5e-6}));
  EXPECT_FALSE(PointsCoincide3D(o, ZnPoint3{0, 0, 2e-6}));

  // Counter-clockwise order gives a positive half cross product. The distances follow 3-4-5 in
  // plan and sqrt(9 + 16 + 144) = 13 in space.
  EXPECT_DOUBLE_EQ(SignedArea(o, {1, 0, 0}, {0, 1, 0}), 0.5);
  EXPECT_DOUBLE_EQ(SignedArea(o, {0, 1, 0}, {1, 0, 0}), -0.5);
  EXPECT_DOUBLE_EQ(PlanDistance(o, {3, 4, 12}), 5);
  EXPECT_DOUBLE_EQ(SpaceDistance(o, {3, 4, 12}), 13);
}

TEST(PlaneGeometry, Angles) {
  const struct {
    ZnPoint3 c;
    double degrees;
  } turns[] = {{{0, 1, 0}, 90}, {{-1, 0, 0}, 180}, {{2, 0, 0}, 0}, {{0, -1, 0}, 270},
               {{1e-9, 1, 0}, 90}};
  for (const auto& turn : turns)
    EXPECT_NEAR(TurnAngle({1, 0, 0}, {0, 0, 0}, turn.c), turn.degrees, 1e-9) << turn.c.x;
  // The result is in radians. Points that differ only in z give 0.
  EXPECT_DOUBLE_EQ(DirectionAngle({0, 0, 0}, {0, -1, 0}), 1.5 * M_PI);
  EXPECT_EQ(DirectionAngle({1, 1, 0}, {1, 1, 5}), 0);
}

TEST(PlaneGeometry, NormalOffsetProjection) {
  ZnPoint3 n = PlaneNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(n.z, 1);
  // Collinear points still give a normal with x 0 and z 1.
  n = PlaneNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.z, 1);

  ZnPoint3 p = OffsetPoint({1, 1, 7}, {1, 3, 0}, 2, 1);  // north, then 1 to the left (west)
  EXPECT_DOUBLE_EQ(p.x, 0);
  EXPECT_DOUBLE_EQ(p.y, 3);
  EXPECT_EQ(p.z, 7);
  // When B equals A there is no direction, so x stays at 1.
  p = OffsetPoint({1, 1, 7}, {1, 1, 0}, 2, 1);
  EXPECT_EQ(p.x, 1);

  ZnPoint3 foot;
  // The foot lies at x 5, and its z of 5 is interpolated along AB. A point beyond B gives false.
  EXPECT_TRUE(ProjectOnSegment({0, 0, 0}, {10, 0, 10}, {5, 3, 0}, 2, &foot));
  EXPECT_DOUBLE_EQ(foot.x, 5);
  EXPECT_DOUBLE_EQ(foot.y, 0);
  EXPECT_DOUBLE_EQ(foot.z, 5);
  EXPECT_FALSE(ProjectOnSegment({0, 0, 0}, {10, 0, 0}, {11, 0, 0}, 2, &foot));

  // With a last argument of 1, an offset of 0.5e-6 passes and 2e-6 fails. With 0, a point on the
  // line passes and an offset of 1 fails.
  EXPECT_TRUE(PointOnSegment({0, 0, 0}, {10, 0, 0}, {5, 0.5e-6, 0}, 1e-6, 1));
  EXPECT_FALSE(PointOnSegment({0, 0, 0}, {10, 0, 0}, {5, 2e-6, 0}, 1e-6, 1));
  EXPECT_TRUE(PointOnSegment({0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 1e-6, 0));
  EXPECT_FALSE(PointOnSegment({0, 0, 0}, {10, 0, 0}, {5, 1, 0}, 1e-6, 0));
  EXPECT_TRUE(PointInsideSegment({0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 1e-6));
  // Points within the tolerance of either end do not count as inside.
  EXPECT_FALSE(PointInsideSegment({0, 0, 0}, {10, 0, 0}, {0.5e-6, 0, 0}, 1e-6));
  EXPECT_FALSE(PointInsideSegment({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 1e-6));
}

TEST(PlaneGeometry, ArcOfBulge) {
  // A bulge of 1 over the chord of length 2 is a half circle, radius 1, centred on the chord's
  // midpoint.
  ZnArc ccw = ArcOfBulge({0, 0, 0}, {2, 0, 0}, 1);
  ASSERT_TRUE(ccw.hasCentre);
  EXPECT_DOUBLE_EQ(ccw.radius, 1);
  EXPECT_NEAR(ccw.centre.x, 1, 1e-12);
  EXPECT_NEAR(ccw.centre.y, 0, 1e-12);
  EXPECT_EQ(ccw.side, -1);
  EXPECT_NEAR(ccw.startAngle, M_PI, 1e-12);  // from A
  EXPECT_NEAR(ccw.endAngle, 0, 1e-12);       // to B

  ZnArc cw = ArcOfBulge({0, 0, 0}, {2, 0, 0}, -1);
  EXPECT_DOUBLE_EQ(cw.radius, 1);
  EXPECT_NEAR(cw.centre.x, 1, 1e-12);
  EXPECT_EQ(cw.side, 1);
  EXPECT_NEAR(cw.startAngle, 0, 1e-12);  // the same circle, the angles reversed
  EXPECT_NEAR(cw.endAngle, M_PI, 1e-12);

  // A shallow positive bulge puts the centre left of A->B, on the far side
  // of the chord from the arc.
  ZnArc shallow = ArcOfBulge({0, 0, 0}, {2, 0, 0}, 0.5);
  // Half the chord is 1, so the rise is 0.5 × 1 = 0.5. The radius is (1 + 0.25) / (2 × 0.5) =
  // 1.25, and the centre lies 1.25 - 0.5 = 0.75 from the chord.
  EXPECT_DOUBLE_EQ(shallow.radius, 1.25);
  EXPECT_NEAR(shallow.centre.y, 0.75, 1e-12);

  ZnArc straight = ArcOfBulge({0, 0, 0}, {2, 0, 0}, 0);
  EXPECT_FALSE(straight.hasCentre);
  EXPECT_EQ(straight.radius, 0);
  // A chord of 1e-9 is too short to carry a centre even with bulge 1.
  EXPECT_FALSE(ArcOfBulge({0, 0, 0}, {1e-9, 0, 0}, 1).hasCentre);
}

}  // namespace
