/*
 * Contour lines are built from a whole surface or from a chosen list of triangle ids.
 * SimpleContour takes either a single given level or the levels ContourLevels spaces over the
 * vertices' elevation range. It records each triangle's elevation span and passes every triangle a
 * level can cross to ContourTriangle. ContourTriangle adds the crossing points and segments to a
 * new surface. LevelSideIsTrough decides when a side lying on the level is a valley floor that
 * must yield no line.
 */
#include "tin/tin_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "qs_string/localisation.h"
#include "tin/console.h"
#include "tin/interval_timer.h"
#include "tin/zn_point.h"

namespace {

// Vertices this close to a level count as on it, and spans are widened by the same amount.
constexpr double kLevelTolerance = 1e-6;
// Caps the level count, so a tiny interval over a wide range stays bounded.
constexpr int kMaximumLevels = 1000;

// Elevation of the triangle's plane at (x, y); NaN for a triangle without
// plan area.
double PlaneElevation(const ZnPoint* const v[3], double x, double y) {
  // Solves p = v0 + s·a + t·b by Cramer's rule, and z follows the same weights. Example:
  // v0=(0,0,0), v1=(1,0,1), v2=(0,1,2) at (0.5,0.5) gives det 1, s=t=0.5 and z=1.5.
  double ax = v[1]->x - v[0]->x, ay = v[1]->y - v[0]->y;
  double bx = v[2]->x - v[0]->x, by = v[2]->y - v[0]->y;
  double det = ax * by - ay * bx;
  if (det == 0) return NAN;
  double px = x - v[0]->x, py = y - v[0]->y;
  double s = (px * by - py * bx) / det, t = (ax * py - ay * px) / det;
  return v[0]->z + s * (v[1]->z - v[0]->z) + t * (v[2]->z - v[0]->z);
}

bool ContainsInPlan(const ZnPoint* const v[3], double x, double y) {
  double d[3];
  for (int i = 0; i < 3; ++i) {
    const ZnPoint* p = v[i];
    const ZnPoint* q = v[(i + 1) % 3];
    d[i] = (q->x - p->x) * (y - p->y) - (q->y - p->y) * (x - p->x);
  }
  // All three cross products share a sign whichever way the corners wind. Points on a side count
  // as inside.
  return (d[0] >= 0 && d[1] >= 0 && d[2] >= 0) || (d[0] <= 0 && d[1] <= 0 && d[2] <= 0);
}

}  // namespace

TinUtilities::TinUtilities(ZnTIN* surface) : surface_(surface), all_(true) {}

TinUtilities::TinUtilities(ZnTIN* surface, std::vector<int32_t> selection)
    : surface_(surface), all_(false), selection_(std::move(selection)) {}

int TinUtilities::CountTriangles() const {
  return all_ ? surface_->Shapes().GetCount() : int(selection_.size());
}

int32_t TinUtilities::GetTriangleId(int i) const {
  if (i < 0 || i >= CountTriangles()) return 0;
  // With every triangle, the i-th slot of the list (holes give 0).
  if (all_) return surface_->GetTriangle(i + 1) ? i + 1 : 0;
  return selection_[std::size_t(i)];
}

ZnTri* TinUtilities::GetTriangle(int i) const {
  int32_t id = GetTriangleId(i);
  return id ? surface_->GetTriangle(id) : nullptr;
}

std::vector<double> TinUtilities::ContourLevels(double interval, double min, double max, double* power) {
  std::vector<double> levels;
  // A NaN, infinite or non-positive interval, or max below min, gives no levels.
  if (!(interval > 0) || !std::isfinite(interval) || !(max >= min)) return levels;
  // The step keeps one significant digit: digit × 10^exponent.
  int exponent = 0;
  while (interval / std::pow(10.0, exponent) > 10) ++exponent;
  while (interval / std::pow(10.0, exponent) < 1) --exponent;
  // 0.3 / 0.1 is 2.9999999999999996 in doubles: the small allowance keeps
  // the digit the user wrote.
  double digit = std::floor(interval / std::pow(10.0, exponent) + 1e-9);
  // The step is built from a whole power of ten, multiplied or divided, rather than from an
  // inexact 10^-n. Example: interval 0.25 gives exponent -1, digit 2 and step 2/10.
  double scale = std::pow(10.0, std::abs(exponent));
  double step = exponent >= 0 ? digit * scale : digit / scale;
  if (power) *power = std::pow(10.0, exponent);
  // Example: step 2, min 3, max 9 gives j from 1 to 4 and the levels 2, 4, 6, 8.
  double first = std::floor(min / step), end = std::ceil(max / step);
  for (double j = first; j < end && levels.size() < std::size_t(kMaximumLevels); ++j)
    // Dividing whole numbers by an exact power of ten gives the double
    // nearest the decimal level, so a vertex stored as 0.6 meets level 0.6.
    levels.push_back(exponent >= 0 ? j * digit * scale : (j * digit) / scale);
  return levels;
}

std::unique_ptr<ZnTIN> TinUtilities::SimpleContour(double interval, double start, int quiet) {
  std::vector<double> levels;
  double power = 1;
  // A given start yields that one level. ContourLevels is then called on an empty range only to
  // set power for the label; without a positive interval, power stays 1.
  if (start != kNoValue) {
    if (!std::isfinite(start)) return nullptr;
    levels.push_back(start);
    if (interval > 0) ContourLevels(interval, 0, 0, &power);
  } else {
    if (!(interval > 0)) return nullptr;
    double min = INFINITY, max = -INFINITY;
    for (int i = 0, n = CountTriangles(); i < n; ++i) {
      int32_t id = GetTriangleId(i), v[3];
      if (!id || !surface_->GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
      for (int32_t p : v) {
        double z = surface_->GetPoint(p)->z;
        min = std::min(min, z);
        max = std::max(max, z);
      }
    }
    // Also true when no triangle gave vertices: min stays infinite and max−min is −infinity.
    if (!(max - min >= kLevelTolerance)) return nullptr;
    levels = ContourLevels(interval, min, max, &power);
  }

  // Timed once there is something to contour; nothing to contour prints
  // nothing.
  IntervalTimer timer("TinUtilities::SimpleContour", quiet != 0 || surface_->IsQuiet());
  // Each triangle's elevation range, in selection order: a level then
  // visits only the triangles it can cross, in the same order as a visit
  // of them all would.
  struct Span {
    int32_t id;
    double low, high;
  };
  std::vector<Span> spans;
  spans.reserve(std::size_t(CountTriangles()));
  for (int i = 0, n = CountTriangles(); i < n; ++i) {
    int32_t id = GetTriangleId(i), v[3];
    if (!id || !surface_->GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
    double z[3] = {surface_->GetPoint(v[0])->z, surface_->GetPoint(v[1])->z, surface_->GetPoint(v[2])->z};
    spans.push_back({id, std::min({z[0], z[1], z[2]}), std::max({z[0], z[1], z[2]})});
  }

  auto result = std::make_unique<ZnTIN>();
  // Decimals of the label follow the step: 0.2 shows one, 20 none.
  double scale = 1 / power;
  // Example: power 0.1 gives scale 10, which is not over 10, so "%.1f". Power 1 or more gives
  // "%.0f".
  const char* format = scale > 100 ? "%s %.5f" : scale > 10 ? "%s %.2f" : scale > 1 ? "%s %.1f" : "%s %.0f";
  for (double level : levels) {
    char label[128];
    std::snprintf(label, sizeof label, format, Translate("Contouring elevation"), level);
    if (!quiet) ZnConsolePrint("\r%s", label);
    // The label reaches the surface's progress sink even when console output is quiet.
    if (ZnTIN::ProgressSink sink = surface_->GetProgressSink()) sink(label);
    for (const Span& span : spans)
      if (span.low - kLevelTolerance <= level && level <= span.high + kLevelTolerance)
        ContourTriangle(span.id, level, result.get());
  }
  if (!quiet) ZnConsolePrint("\n");
  return result;
}

void TinUtilities::ContourTriangle(int32_t id, double level, ZnTIN* result) {
  int32_t v[3];
  if (!surface_->GetTriangleVertices(id, &v[0], &v[1], &v[2])) return;
  const ZnPoint* p[3] = {surface_->GetPoint(v[0]), surface_->GetPoint(v[1]), surface_->GetPoint(v[2])};
  bool near[3];
  // A triangle lying flat on the level yields nothing. So does one with a side on the level when
  // that side is a trough, so a valley floor is not drawn as a line.
  for (int i = 0; i < 3; ++i) near[i] = std::abs(p[i]->z - level) <= kLevelTolerance;
  if (near[0] && near[1] && near[2]) return;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    if (near[i] && near[j] && LevelSideIsTrough(v[i], v[j], level)) return;
  }

  int32_t collected[6];
  int n = 0;
  for (int i = 0; i < 3; ++i)
    if (p[i]->z == level) collected[n++] = result->AddPoint(p[i]->x, p[i]->y, level);
  for (int i = 0; i < 3; ++i) {
    const ZnPoint* lo = p[i];
    const ZnPoint* hi = p[(i + 1) % 3];
    if (lo->z > hi->z) std::swap(lo, hi);
    // A side spanning no more than the tolerance adds nothing, and so does one whose ends do not
    // strictly straddle the level.
    if (hi->z - lo->z <= kLevelTolerance || !(lo->z < level && level < hi->z)) continue;
    // Always from the lower end, so both triangles of a side find the same
    // point.
    double t = (level - lo->z) / (hi->z - lo->z);
    collected[n++] = result->AddPoint(lo->x + t * (hi->x - lo->x), lo->y + t * (hi->y - lo->y), level);
  }
  // Each later point is joined to the first. Example: z 0, 1, 2 at level 1 collects the middle
  // vertex and the crossing halfway along the 0–2 side, which gives one segment.
  for (int k = 1; k < n; ++k)
    if (collected[0] > 0 && collected[k] > 0 && collected[k] != collected[0])
      result->AddEdge(collected[0], collected[k]);
}

// True when side a–b lies between two triangles and both planes rise above the level, within
// tolerance, just off the side's midpoint. False when the edge is missing, has only one triangle,
// or the probe lies in neither triangle.
bool TinUtilities::LevelSideIsTrough(int32_t a, int32_t b, double level) {
  ZnUniEdge* edge = surface_->GetUniEdge(surface_->FindEdge(a, b));
  if (!edge || !edge->positive || !edge->negative) return false;
  const ZnPoint* pa = surface_->GetPoint(a);
  const ZnPoint* pb = surface_->GetPoint(b);
  double mx = (pa->x + pb->x) / 2, my = (pa->y + pb->y) / 2;
  // A fiftieth of the side's length, at right angles.
  double ox = -(pb->y - pa->y) / 50, oy = (pb->x - pa->x) / 50;
  const ZnPoint* first[3];
  const ZnPoint* second[3];
  int32_t sides[2] = {std::abs(edge->positive), std::abs(edge->negative)};
  const ZnPoint* corners[2][3];
  for (int s = 0; s < 2; ++s) {
    int32_t w[3];
    if (!surface_->GetTriangleVertices(sides[s], &w[0], &w[1], &w[2])) return false;
    for (int i = 0; i < 3; ++i) corners[s][i] = surface_->GetPoint(w[i]);
  }
  // The triangle holding the probe on the positive offset is sampled there. The other triangle is
  // sampled at the mirrored point.
  if (ContainsInPlan(corners[0], mx + ox, my + oy)) {
    std::copy(corners[0], corners[0] + 3, first);
    std::copy(corners[1], corners[1] + 3, second);
  } else if (ContainsInPlan(corners[1], mx + ox, my + oy)) {
    std::copy(corners[1], corners[1] + 3, first);
    std::copy(corners[0], corners[0] + 3, second);
  } else {
    return false;
  }
  double z1 = PlaneElevation(first, mx + ox, my + oy);
  double z2 = PlaneElevation(second, mx - ox, my - oy);
  // A triangle without plan area gives NaN, which fails both comparisons and returns false.
  return z1 > level - kLevelTolerance && z2 > level - kLevelTolerance;
}
