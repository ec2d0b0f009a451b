// A face's box takes in the arcs of its bulged edges; a line's does not.
#include <gtest/gtest.h>

#include <cmath>

#include "tin/zn_model.h"

namespace {

struct ArcCase {
  const char* name;
  bool storedReversed;  // the edge stored from its higher point id to its lower
  double bulge;         // as stored
  uint8_t kind;
  double minY, maxY, minX, maxX;
};

// A 2 x 2 square whose bottom side, from point 1 at (0, 0) to point 2 at
// (2, 0), carries the bulge. Seen from the lower point id, a positive bulge
// turns anticlockwise, so its arc swells below the square.
TEST(ArcBox, FaceBoxTakesTheArcOfABulgedSide) {
  const double quarter = std::tan(M_PI / 8);  // a 90-degree arc
  const ArcCase cases[] = {
      {"half_circle_out", false, 1, 0, -1, 2, 0, 2},
      {"half_circle_in", false, -1, 0, 0, 2, 0, 2},
      {"stored_reversed_out", true, -1, 0, -1, 2, 0, 2},
      {"quarter_circle_out", false, quarter, 0, 1 - std::sqrt(2.0), 2, 0, 2},
      // Three quarters of a circle of radius sqrt(2) round (1, -1).
      {"three_quarters_out", false, std::tan(3 * M_PI / 8), 0, -1 - std::sqrt(2.0), 2,
       1 - std::sqrt(2.0), 1 + std::sqrt(2.0)},
      {"line_keeps_its_ends", false, 1, ZnShape::kLine, 0, 0, 0, 2},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZnModel m;
    int32_t p[4] = {m.AddPoint(0, 0, 0), m.AddPoint(2, 0, 1), m.AddPoint(2, 2, 0),
                    m.AddPoint(0, 2, 0)};
    ZnShape* shape = m.CreateShape();
    shape->kind = c.kind;
    shape->edges.Add(c.storedReversed ? m.AddEdge(p[1], p[0], c.bulge) : m.AddEdge(p[0], p[1], c.bulge));
    if (c.kind != ZnShape::kLine)
      for (int i = 1; i < 4; ++i) shape->edges.Add(m.AddEdge(p[i], p[(i + 1) % 4]));
    m.AddShape(shape);
    ZnPoint3 lo, hi;
    ASSERT_EQ(m.GetBoundingBox(lo, hi), 1);
    EXPECT_NEAR(lo.y, c.minY, 1e-12);
    EXPECT_NEAR(hi.y, c.maxY, 1e-12);
    EXPECT_NEAR(lo.x, c.minX, 1e-12);
    EXPECT_NEAR(hi.x, c.maxX, 1e-12);
    // The arc's height runs between its ends.
    EXPECT_EQ(lo.z, 0);
    EXPECT_EQ(hi.z, 1);
  }
}

}  // namespace
