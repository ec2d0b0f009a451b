#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tin/exact_predicates.h"
#include "tin/triangulation_support.h"
#include "tin/zn_tin.h"
#include "tin_fixture.h"
#include "triangulation_oracle.h"

namespace {

using Points = std::vector<ZnPoint3>;

Points Random(int n, double x0, double y0, double size, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, size);
  Points pts;
  for (int i = 0; i < n; ++i) pts.push_back({x0 + u(rng), y0 + u(rng), u(rng) / size * 10});
  return pts;
}

Points Grid(int n, double x0, double y0, double step) {
  Points pts;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) pts.push_back({x0 + i * step, y0 + j * step, double((i * 7 + j * 3) % 11)});
  return pts;
}

Points Circles() {
  Points pts;
  for (int ring = 1; ring <= 3; ++ring)
    for (int k = 0; k < 60; ++k) {
      double a = 2 * M_PI * k / 60;
      pts.push_back({100 + 10 * ring * std::cos(a), 200 + 10 * ring * std::sin(a), double(ring)});
    }
  pts.push_back({100, 200, 0});
  return pts;
}

Points Clusters() {
  Points pts;
  std::mt19937 rng(7);
  std::normal_distribution<double> g(0, 0.05);
  const double centres[4][2] = {{0, 0}, {50, 3}, {20, 40}, {49, 41}};
  for (const auto& c : centres)
    for (int i = 0; i < 300; ++i) pts.push_back({c[0] + g(rng), c[1] + g(rng), 1});
  return pts;
}

// A long, nearly straight boundary: hull points the frame's circles can hold.
Points FlatArc() {
  Points pts;
  for (int i = 0; i <= 200; ++i) {
    double x = i * 5.0;
    pts.push_back({x, 1e-4 * (x - 500) * (x - 500) / 500, 0});
  }
  for (int i = 0; i < 200; ++i) pts.push_back({2.5 + i * 5.0, 300.0 + (i % 3), 1});
  return pts;
}

// Two long sides lined with points a few micrometres to a millimetre
// inside them (some within the surface's tolerance), and points between.
Points NearStraightSides(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  Points pts;
  int n = 30 + int(u(rng) * 200);
  for (int i = 0; i < n; ++i) {
    double t = u(rng);
    pts.push_back({t * 1000, 0.001 * u(rng) * u(rng), 0});
    pts.push_back({t * 1000, 300 - 0.001 * u(rng), 0});
  }
  for (int i = 0; i < n; ++i) pts.push_back({u(rng) * 1000, u(rng) * 300, 1});
  return pts;
}

// A strip far longer than it is wide: its long sides have points within
// the tolerance of the hull.
Points ThinStrip(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1);
  Points pts;
  int n = 100 + int(u(rng) * 500);
  double h = std::pow(10, -3 * u(rng));
  for (int i = 0; i < n; ++i) pts.push_back({u(rng) * 1000, u(rng) * h, 0});
  return pts;
}

struct Built {
  ZnTIN tin;
  Points input;  // after merging: the locations the surface keeps
};

void Build(Built& b, const Points& pts) {
  b.tin.SetQuiet(true);
  for (const ZnPoint3& p : pts) b.tin.AddPoint(p.x, p.y, p.z);
  for (int id = b.tin.Points().Next(0); id; id = b.tin.Points().Next(id))
    b.input.push_back(b.tin.GetPoint(id)->Location());
  ASSERT_EQ(b.tin.triangulate(1, 0, 0, 0, 0), 1);
}

int HardEdges(ZnTIN& tin) {
  int hard = 0;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) hard += tin.GetUniEdge(id)->IsHard();
  return hard;
}

TEST(Triangulate, PointSetsAgainstTheExactOracle) {
  Points duplicates = Random(400, 0, 0, 10, 3);
  Points beyond = duplicates;
  for (int i = 0; i < 100; ++i) {
    duplicates.push_back({duplicates[i].x + 3e-7, duplicates[i].y, duplicates[i].z});  // merged
    beyond.push_back({beyond[i].x + 5e-6, beyond[i].y - 4e-6, beyond[i].z});          // kept
  }
  Points mm = Random(1500, 500000, 4000000, 1.0, 11);  // millimetre spacing, survey coordinates
  Points mmGrid = Grid(30, 500000.0005, 4000000.0005, 0.001);
  Points km = Random(800, 0, 0, 5e6, 13);
  const struct {
    const char* what;
    Points pts;
    int expectedPoints;
  } cases[] = {
      {"uniform random", Random(2000, 0, 0, 100, 1), 2000},
      {"grid with collinear rows", Grid(40, 0, 0, 1), 1600},
      {"rotated-free grid at survey coordinates", Grid(25, 500000, 4000000, 2.5), 625},
      {"points on circles", Circles(), 181},
      {"clusters", Clusters(), 1200},
      {"duplicates within the tolerance merge", duplicates, 400},
      {"duplicates beyond the tolerance stay", beyond, 500},
      {"millimetre spacing at 500000/4000000", mm, 1500},
      {"millimetre grid at 500000/4000000", mmGrid, 900},
      {"kilometre spacing", km, 800},
      {"long nearly straight boundary", FlatArc(), 401},
      {"near-straight sides", NearStraightSides(51), 285},
      {"near-straight sides, another draw", NearStraightSides(479), 594},
      {"thin strip", ThinStrip(554), 520},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Built b;
    Build(b, c.pts);
    EXPECT_EQ(b.tin.CountPoints(), c.expectedPoints);
    oracle::ExpectSound(b.tin, b.input);
    EXPECT_EQ(HardEdges(b.tin), 0) << "no breakline was asked for";
  }
}

TEST(Triangulate, NotchesInTheHullAreClosed) {
  // A boundary triangle whose apex lies inside, taken out, leaves a notch;
  // closing the hull fills it again.
  Built b;
  Build(b, FlatArc());
  auto interior = [&](int32_t point) {
    ZnPoint* p = b.tin.GetPoint(point);
    for (int s = p->connect.Next(0); s; s = p->connect.Next(s)) {
      ZnUniEdge* e = b.tin.GetUniEdge(p->connect.Get(s));
      if (!e->positive || !e->negative) return false;
    }
    return true;
  };
  int32_t notch = 0;
  for (int t = b.tin.Shapes().Next(0); t && !notch; t = b.tin.Shapes().Next(t)) {
    int32_t v[3];
    b.tin.GetTriangleVertices(t, &v[0], &v[1], &v[2]);
    int boundary = 0;
    for (int32_t ref : b.tin.GetTriangle(t)->edges) {
      ZnUniEdge* e = b.tin.GetUniEdge(std::abs(ref));
      if (!e->positive || !e->negative) ++boundary;
    }
    if (boundary == 1 && (interior(v[0]) || interior(v[1]) || interior(v[2]))) notch = t;
  }
  ASSERT_GT(notch, 0);
  b.tin.RemoveShape(notch, true);
  oracle::Report raw = oracle::Check(b.tin, b.input);
  EXPECT_LT(raw.area, raw.hullArea * (1 - 1e-9));
  EXPECT_EQ(b.tin.CloseConvexHull(), 1);
  oracle::ExpectSound(b.tin, b.input);
}

// Boundary edges leave a vertex more than once where the area touches
// itself there.
bool OutlineTouchesItself(ZnTIN& tin) {
  std::map<int32_t, int> leaving;
  for (int id = tin.Edges().Next(0); id; id = tin.Edges().Next(id)) {
    ZnUniEdge* e = tin.GetUniEdge(id);
    if ((e->positive != 0) == (e->negative != 0)) continue;
    if (++leaving[e->positive ? e->Lower() : e->Higher()] > 1) return true;
  }
  return false;
}

TEST(Triangulate, AnOutlineThatTouchesItselfIsClosed) {
  // Clustered points (found by a seeded search): once four corners at ten
  // times the extent go, as the frame does, the clusters hang together at
  // single vertices and some lie apart. The corners are data here, so the
  // hull's sides are theirs and nothing else is forced.
  const Points clusters = {
      {72.746170654322569, 16.411239518624161, 1},
      {72.23270488303649, 16.005950864195594, 1},
      {72.297700336158513, 16.261707114547463, 1},
      {72.391086797035399, 16.878056714376118, 1},
      {80.409732011309117, 64.512254977345123, 1},
      {80.744512600939984, 64.51927124338296, 1},
      {80.412722577612428, 64.519128723278016, 1},
      {80.367343781298402, 64.41211027663563, 1},
      {81.124178601368342, 64.064146442173268, 1},
      {80.455167442579324, 64.484543269452118, 1},
      {80.787697805175625, 64.339222798640165, 1},
      {80.731182066913576, 64.338459287213496, 1},
      {80.69533269529984, 64.296723693247046, 1},
      {80.446912205258457, 64.579175776144126, 1},
      {80.309019308982741, 64.517360335995804, 1},
      {80.606709663502642, 64.363200443761656, 1},
      {80.606559278164028, 64.359198337128632, 1},
      {80.343507031171882, 64.062846861602523, 1},
      {80.963691614090138, 64.062672412185222, 1},
      {80.701637059980371, 64.521497564423925, 1},
      {80.534028424681424, 64.396827261981855, 1},
      {80.811483221974214, 64.198847875277153, 1},
      {80.420012748952786, 64.587676244161756, 1},
      {80.884151521818382, 64.323469800736504, 1},
      {80.501709215815993, 64.314141863361968, 1},
      {80.498106473688168, 64.368464701544099, 1},
      {80.774577280114073, 64.404500225245812, 1},
      {80.853680353511365, 64.423965190657327, 1},
      {80.575820348832437, 64.583130108134469, 1},
      {80.704957482403628, 64.255152184471811, 1},
      {80.707169266143126, 64.14184791150177, 1},
      {80.839989992650217, 64.09054505355634, 1},
      {81.008223037261658, 64.371576371949715, 1},
      {80.785315953457911, 64.195768909702053, 1},
      {80.495404142834673, 64.067486169886806, 1},
      {80.605918556542235, 64.219171334957849, 1},
      {80.912137439530497, 64.270662365684402, 1},
      {80.464438007141638, 64.426508501406815, 1},
      {80.561751975379465, 64.153027757267211, 1},
  };
  ZnTIN tin;
  tin.SetQuiet(true);
  for (const ZnPoint3& p : clusters) tin.AddPoint(p.x, p.y, p.z);
  Points input;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) input.push_back(tin.GetPoint(id)->Location());
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const ZnPoint3& p : input)
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  const double w = x1 - x0, h = y1 - y0;
  int32_t corners[4] = {tin.AddPoint(x0 - 10 * w, y0 - 10 * h, 0), tin.AddPoint(x1 + 10 * w, y0 - 10 * h, 0),
                        tin.AddPoint(x1 + 10 * w, y1 + 10 * h, 0), tin.AddPoint(x0 - 10 * w, y1 + 10 * h, 0)};
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  for (int32_t id : corners) tin.RemovePoint(id);
  ASSERT_TRUE(OutlineTouchesItself(tin));
  EXPECT_GT(tin.CloseConvexHull(), 0);
  oracle::ExpectSound(tin, input);
  EXPECT_FALSE(OutlineTouchesItself(tin));
  EXPECT_EQ(tin.CloseConvexHull(), 0);  // nothing left to fill
}

TEST(Triangulate, HullSideSplitWithinTheToleranceIsNoBreakline) {
  // A point 1e-7 inside the bottom side of a square: the side is forced in
  // two pieces, which must not stay hard, unless the side was a breakline.
  Points square;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) square.push_back({2.5 * i, 2.5 * j, double(i + j)});
  square.push_back({5.3, 1e-7, 1});
  square.push_back({6.1, 4e-7, 1});
  for (bool breakline : {false, true}) {
    SCOPED_TRACE(breakline ? "bottom side a breakline" : "no breakline");
    Built b;
    b.tin.SetQuiet(true);
    for (const ZnPoint3& p : square) b.tin.AddPoint(p.x, p.y, p.z);
    for (int id = b.tin.Points().Next(0); id; id = b.tin.Points().Next(id))
      b.input.push_back(b.tin.GetPoint(id)->Location());
    if (breakline) b.tin.SetEdgeHard(b.tin.AddEdge(b.tin.FindPoint(0, 0, 0), b.tin.FindPoint(10, 0, 4)));
    ASSERT_EQ(b.tin.triangulate(1, 0, 0, 0, 0), 1);
    oracle::ExpectSound(b.tin, b.input);
    int hardOnBottom = 0, hardElsewhere = 0;
    for (int id = b.tin.Edges().Next(0); id; id = b.tin.Edges().Next(id)) {
      ZnUniEdge* e = b.tin.GetUniEdge(id);
      if (!e->IsHard()) continue;
      bool bottom = b.tin.GetPoint(e->first)->y < 1e-6 && b.tin.GetPoint(e->second)->y < 1e-6;
      ++(bottom ? hardOnBottom : hardElsewhere);
    }
    EXPECT_EQ(hardElsewhere, 0);
    if (breakline)
      EXPECT_GE(hardOnBottom, 4);  // the corners, 2.5, 5, 5.3, 6.1, 7.5: pieces of the breakline
    else
      EXPECT_EQ(hardOnBottom, 0);
  }
}

TEST(Triangulate, DegenerateAndRefusedInputs) {
  {
    ConsoleCapture console;
    ZnTIN tin;
    for (int i = 0; i < 10; ++i) tin.AddPoint(i, 2 * i, 0);
    tin.AddPoint(3, 3, 0);  // still under 1e-6 in neither width nor height? no: a real box
    ZnTIN line;
    for (int i = 0; i < 10; ++i) line.AddPoint(i, 5, 0);
    EXPECT_EQ(line.triangulate(1, 0, 0, 0, 0), 0);
    EXPECT_EQ(line.CountTriangles(), 0);
    EXPECT_NE(console.Text().find("The data can not be triagulated"), std::string::npos);
  }
  {
    ZnTIN one;
    one.AddPoint(1, 1, 1);
    EXPECT_EQ(one.triangulate(1, 0, 0, 0, 0), 0);
  }
  {
    ConsoleCapture console;
    ZnTIN solid(1);
    solid.AddPoint(0, 0, 0);
    solid.AddPoint(1, 0, 0);
    solid.AddPoint(0, 1, 0);
    EXPECT_EQ(solid.triangulate(1, 0, 0, 0, 0), 0);
    EXPECT_NE(console.Text().find("This TIN method is specific to non-3D TINs - line "), std::string::npos);
  }
}

TEST(Triangulate, KeepFrameWarningsAndProgress) {
  static std::vector<std::string> sink;
  sink.clear();
  ConsoleCapture console;
  ZnTIN tin;
  tin.SetProgressSink([](const char* text) { sink.push_back(text); });
  for (const ZnPoint3& p : Random(60, 10, 20, 4, 5)) tin.AddPoint(p.x, p.y, p.z);
  ASSERT_EQ(tin.triangulate(1, 1, 0, 0, 0), 1);
  EXPECT_EQ(tin.frame, 1);
  int framePoints = 0;
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
    ZnPoint* p = tin.GetPoint(id);
    if (p->outputMark != 2) continue;
    ++framePoints;
    EXPECT_TRUE(p->x < 10 - 30 || p->x > 14 + 30);  // ten widths beyond the data
  }
  EXPECT_EQ(framePoints, 4);
  EXPECT_NE(console.Text().find("Inserting points..."), std::string::npos);
  EXPECT_NE(console.Text().find("Inserted 60 points"), std::string::npos);
  ASSERT_FALSE(sink.empty());
  EXPECT_EQ(sink.back(), "Inserted 60 points");
  ConsoleCapture again;
  tin.triangulate(1, 0, 0, 0, 0);
  EXPECT_NE(again.Text().find("Warning: triangulate called on a non-empty triangulation!"), std::string::npos);
}

TEST(InCircle, FixedThresholdRegimes) {
  ZnTIN tin;
  // Unit size: a determinant below 1e-6 leaves the diagonal, as does an
  // exactly cocircular quadrilateral.
  ZnPoint3 a{0, 0, 0}, b{1, 1, 0}, c{1, 0, 0}, d{0, 1, 0};
  EXPECT_FALSE(tin.InCircle(a, c, b, d));
  EXPECT_FALSE(tin.InCircle(a, c, b, {-1e-7, 1, 0}));
  EXPECT_TRUE(tin.InCircle(a, c, b, {0.1, 0.9, 0}));
  // Millimetre size at survey coordinates: a fixed 1e-6 would never fire.
  const double x = 500000, y = 4000000, s = 0.001;
  EXPECT_TRUE(tin.InCircle({x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x + 0.1 * s, y + 0.9 * s, 0}));
  EXPECT_FALSE(tin.InCircle({x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}));
  // Kilometre size: rounding noise far above 1e-6 must not swap.
  const double k = 1000;
  EXPECT_FALSE(tin.InCircle({0, 0, 0}, {k, 0, 0}, {k, k, 0}, {1e-9, k, 0}));
  EXPECT_TRUE(tin.InCircle({0, 0, 0}, {k, 0, 0}, {k, k, 0}, {0.1 * k, 0.9 * k, 0}));
  // Concave quadrilateral: never.
  EXPECT_FALSE(tin.InCircle({0, 0, 0}, {1, 0, 0}, {0.6, 0.1, 0}, {0, 1, 0}));
}

TEST(Orient2D, ExactSignNearCollinear) {
  // Nearly collinear triples at survey coordinates, against CGAL's exact
  // orientation.
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> step(-3, 3);
  const double x = 500000.0, y = 4000000.0;
  int collinear = 0;
  for (int i = 0; i < 20000; ++i) {
    ZnPoint3 a{x, y, 0}, b{x + 0.003, y + 0.003, 0};
    double t = 0.001 * (1 + i % 2);
    ZnPoint3 c{x + t, y + t, 0};
    for (int k = step(rng); k > 0; --k) c.x = std::nextafter(c.x, 1e9);
    for (int k = step(rng); k < 0; ++k) c.y = std::nextafter(c.y, -1e9);
    double o = Orient2D(a, b, c);
    auto exact = CGAL::orientation(oracle::Point2(a.x, a.y), oracle::Point2(b.x, b.y),
                                   oracle::Point2(c.x, c.y));
    ASSERT_EQ(o > 0, exact == CGAL::LEFT_TURN) << i;
    ASSERT_EQ(o < 0, exact == CGAL::RIGHT_TURN) << i;
    collinear += exact == CGAL::COLLINEAR;
  }
  EXPECT_GT(collinear, 0);
}

TEST(InsertPoint, OnAnEdgeSplitsBothSidesAndKeepsHardBits) {
  ZnTIN tin;
  tin.SetQuiet(true);
  SquareSurface sq(tin);
  for (int32_t p : sq.p) tin.GetPoint(p)->outputMark = 0x04;
  tin.SetEdgeHard(sq.diagonal);
  int32_t p = tin.AddPoint(0.5, 0.5, 7);
  ASSERT_EQ(tin.InsertPoint(p, 0, 0, 0), 1);
  EXPECT_EQ(tin.CountTriangles(), 4);
  int32_t halves[2] = {tin.FindEdge(sq.p[0], p), tin.FindEdge(p, sq.p[2])};
  for (int32_t h : halves) {
    ASSERT_GT(h, 0);
    EXPECT_TRUE(tin.GetUniEdge(h)->IsHard());
    EXPECT_TRUE(tin.GetUniEdge(h)->positive && tin.GetUniEdge(h)->negative);
  }
  EXPECT_EQ(tin.FindEdge(sq.p[0], sq.p[2]), 0);
  // Inside a triangle: three from one, the point a vertex of each.
  int32_t q = tin.AddPoint(0.7, 0.2, 1);
  ASSERT_EQ(tin.InsertPoint(q, 1, 0, 0), 1);
  EXPECT_EQ(tin.CountTriangles(), 6);
  EXPECT_EQ(tin.InsertPoint(q, 0, 0, 0), 1);  // already there
  EXPECT_EQ(tin.CountTriangles(), 6);
}

TEST(Outline, LoopsOfATriangulatedSurface) {
  Built b;
  Build(b, Grid(6, 0, 0, 2));
  std::vector<ZnLoop> loops = b.tin.ComputeOutlineLoops(1, 0, 1);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0].outer);
  EXPECT_EQ(loops[0].points.size(), 20u);  // every boundary grid point
  EXPECT_TRUE(b.tin.HasOutline());
  EXPECT_EQ(b.tin.GetBoundsMax().x, 10);
  // Outside the outline no triangle is found; inside one is.
  EXPECT_EQ(b.tin.FindTriangle({11, 5, 0}, 0), -1);
  EXPECT_GT(b.tin.FindTriangle({3.3, 7.1, 0}, 0), 0);
  ZnSurfaceStatistics s;
  b.tin.SurfaceStatistics(&s);
  EXPECT_NEAR(s.planArea, 100, 1e-9);
  EXPECT_GT(s.surfaceArea, s.planArea);
}

TEST(Outline, FlatTrianglesOnTheOutlineAreKept) {
  // Flat triangles over the side AB of triangle A B D: A B Q, A Q P and
  // Q B P, with Q and P 5e-8 and 1e-7 above AB. At A the edges to B, Q
  // and P differ in direction by about 1e-7 degrees, less than the
  // tracing's tie; the outline must still go from A to P, not take the
  // others for an overlap (in whatever order A lists its edges).
  for (bool nearestLast : {true, false}) {
    SCOPED_TRACE(nearestLast ? "A lists B, P, Q" : "A lists Q, P, B");
    ZnTIN tin;
    tin.SetQuiet(true);
    int32_t a = tin.AddPoint(0, 0, 0), b = tin.AddPoint(100, 0, 0), p = tin.AddPoint(50, 1e-7, 0),
            q = tin.AddPoint(30, 5e-8, 0), d = tin.AddPoint(50, -30, 0);
    int32_t ad = tin.AddEdge(a, d), ab = 0, ap = 0, aq = 0;
    if (nearestLast) {
      ab = tin.AddEdge(a, b), ap = tin.AddEdge(a, p), aq = tin.AddEdge(a, q);
    } else {
      aq = tin.AddEdge(a, q), ap = tin.AddEdge(a, p), ab = tin.AddEdge(a, b);
    }
    int32_t bd = tin.AddEdge(b, d), bq = tin.AddEdge(b, q), bp = tin.AddEdge(b, p), pq = tin.AddEdge(p, q);
    for (auto [e1, e2, e3] : {std::tuple{ab, bd, ad}, {ab, bq, aq}, {aq, pq, ap}, {bq, bp, pq}})
      ASSERT_GT(tin.AddTriangle(e1, e2, e3, 0, 1), 0);
    std::vector<ZnLoop> loops = tin.ComputeOutlineLoops(1, 0, 1);
    EXPECT_EQ(tin.CountTriangles(), 4);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_TRUE(loops[0].outer);
    EXPECT_EQ(loops[0].points.size(), 4u);  // A, D, B, P
  }
}

// The storage move before insertion: every point keeps its id, values,
// marks and edges (one with more edges than fit inline), the index still
// finds each, storage follows the index, and a point someone else holds
// stays where it is.
TEST(PointStorage, FollowsTheIndexAndKeepsEveryPoint) {
  ZnTIN tin;
  tin.SetQuiet(true);
  Points pts = Random(3000, 500000, 4000000, 100, 11);
  std::vector<int32_t> ids;
  for (const ZnPoint3& q : pts) ids.push_back(tin.AddPoint(q.x, q.y, q.z));
  int32_t hub = ids[5];
  for (int k = 1; k <= 12; ++k) tin.SetEdgeHard(tin.AddEdge(hub, ids[5 + 97 * k]));
  for (std::size_t i = 0; i < ids.size(); i += 7) {
    ZnPoint* p = tin.GetPoint(ids[i]);
    p->category = uint8_t(i % 5);
    p->work = int32_t(i);
    p->SetLink(int32_t(i * 3));
  }
  ZnPoint* held = tin.GetPoint(ids[1234]);
  held->AddRef();

  struct Seen {
    double x, y, z;
    uint8_t category, outputMark;
    int32_t work, link, closest;
    std::vector<int32_t> edges;
  };
  auto look = [&](int32_t id) {
    ZnPoint* p = tin.GetPoint(id);
    Seen s{p->x, p->y, p->z, p->category, p->outputMark, p->work, p->GetLink(), tin.Points().FindClosest(id), {}};
    for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) s.edges.push_back(p->connect.Get(slot));
    return s;
  };
  std::map<int32_t, Seen> before;
  for (int32_t id : ids) before[id] = look(id);
  ASSERT_EQ(before[hub].edges.size(), 12u);

  EXPECT_GT(RehomePointsInIndexOrder(tin.Points(), tin.PointPool()), 1000);
  EXPECT_EQ(tin.GetPoint(ids[1234]), held);
  for (int32_t id : ids) {
    ZnPoint* p = tin.GetPoint(id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetId(), id);
    EXPECT_EQ(p->GetRefCount(), id == ids[1234] ? 2 : 1);
    Seen now = look(id), was = before[id];
    EXPECT_EQ(std::tie(now.x, now.y, now.z, now.category, now.outputMark, now.work, now.link, now.closest, now.edges),
              std::tie(was.x, was.y, was.z, was.category, was.outputMark, was.work, was.link, was.closest, was.edges))
        << "point " << id;
    EXPECT_EQ(tin.Points().FindWithin(now.x, now.y, now.z, 1e-9), id);
  }
  std::vector<ZnPoint*> stored;
  tin.Points().VisitLeafPoints([&](ZnPoint*& p) {
    if (p != held) stored.push_back(p);
  });
  EXPECT_EQ(stored.size(), ids.size() - 1);
  EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end(), std::less<ZnPoint*>()));
  held->DropRef();
  // The surface made from the moved points is whole.
  ASSERT_EQ(tin.triangulate(1, 0, 0, 0, 0), 1);
  EXPECT_EQ(tin.CountPoints(), int(ids.size()));
  EXPECT_TRUE(tin.GetUniEdge(tin.FindEdge(hub, ids[5 + 97]))->IsHard());
}

}  // namespace
