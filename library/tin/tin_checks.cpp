// Checks of a surface's structure: the area balance and grid checks that
// decide whether a loaded surface is rebuilt, the fan check of a point, the
// small-triangle check, and the whole-surface validation that reports each
// defect as a short text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tin/plane_geometry.h"
#include "tin/tin_repair_support.h"
#include "tin/zn_tin.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

std::string Text(const char* format, long a, long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}
}  // namespace

// ---- shared helpers ---------------------------------------------------------

bool TriangleCorners(const ZnTIN& tin, int32_t id, int32_t v[3]) {
  const ZnTri* tri = tin.GetTriangle(id);
  if (!tri) return false;
  int32_t ends[6];
  for (int i = 0; i < 3; ++i) {
    const ZnBasicEdge* edge = tin.GetEdge(std::abs(tri->edges[i]));
    if (!edge) return false;
    ends[2 * i] = edge->first;
    ends[2 * i + 1] = edge->second;
  }
  // Three distinct points, each the end of exactly two of the edges.
  int n = 0;
  for (int32_t p : ends) {
    int count = int(std::count(ends, ends + 6, p));
    if (count != 2) return false;
    if (std::find(v, v + n, p) == v + n) {
      if (n == 3) return false;
      v[n++] = p;
    }
  }
  if (n != 3) return false;
  for (int i = 0; i < 3; ++i)
    if (!tin.GetPoint(v[i])) return false;
  return true;
}

bool TriangleOnEdge(const ZnUniEdge* edge, int32_t tri) {
  return edge && tri > 0 && (edge->positive == tri || edge->negative == -tri);
}

// ---- structure checks -------------------------------------------------------

namespace {

// The two sides of the area balance: the triangles' plan area and the area
// inside the outline loops. Tracing the outline takes overlapping triangles
// out, so `traceRemoved` says whether the surface changed on the way.
struct AreaBalance {
  double sum = 0, inside = 0;
  bool traceRemoved = false;
};

AreaBalance MeasureAreaBalance(ZnTIN& tin) {
  AreaBalance balance;
  for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id)) {
    int32_t v[3];
    if (!TriangleCorners(tin, id, v)) continue;
    balance.sum += std::fabs(SignedArea(tin.GetPoint(v[0])->Location(), tin.GetPoint(v[1])->Location(),
                                        tin.GetPoint(v[2])->Location()));
  }
  // A surface without area passes without a trace.
  if (balance.sum <= 1e-6) return balance;
  int shapesBefore = tin.CountShapes();
  for (const ZnLoop& loop : tin.ComputeOutlineLoops(1, 0, 1)) {
    double area = std::fabs(LoopArea(loop.points));
    balance.inside += loop.outer ? area : -area;
  }
  balance.traceRemoved = tin.CountShapes() != shapesBefore;
  return balance;
}

bool Balanced(const AreaBalance& balance, int absolute) {
  if (balance.sum <= 1e-6) return true;
  double difference = std::fabs(balance.inside - balance.sum);
  return absolute ? difference <= 1e-6 : difference / balance.sum <= 1e-6;
}

// The absolute balance (only for data on the tolerance grid), then the
// relative one. One trace serves both unless it took triangles out: the
// second balance must then see the surface as the first left it.
bool PassesBothAreaBalances(ZnTIN& tin, bool offGrid) {
  if (offGrid) return Balanced(MeasureAreaBalance(tin), 0);
  AreaBalance balance = MeasureAreaBalance(tin);
  if (!Balanced(balance, 1)) return false;
  return balance.traceRemoved ? Balanced(MeasureAreaBalance(tin), 0) : Balanced(balance, 0);
}

}  // namespace

bool ZnTIN::CheckAreaBalance(int absolute) { return Balanced(MeasureAreaBalance(*this), absolute); }

bool OffToleranceGrid(const ZnTIN& tin) {
  double grid = std::round(1.0 / tin.GetTolerance());
  for (int id = tin.Points().Next(0); id; id = tin.Points().Next(id)) {
    const ZnPoint* p = tin.GetPoint(id);
    for (double c : {p->x, p->y}) {
      // Distance to the nearest grid line: a value on the grid may land a
      // hair below an integer after the product.
      double scaled = c * grid;
      if (std::fabs(scaled - std::round(scaled)) > 1e-6) return true;
    }
  }
  return false;
}

bool ZnTIN::CheckGridAndArea() {
  // Data off the grid did not come from a surface saved on it: the area
  // balance would only measure rounding.
  if (OffToleranceGrid(*this)) return true;
  return CheckAreaBalance(1);
}

bool ZnTIN::PassesStructureChecks() { return PassesBothAreaBalances(*this, OffToleranceGrid(*this)); }

// ---- the fan of a point -----------------------------------------------------

namespace {
struct Spoke {
  int32_t edge;
  int32_t other;
  double angle;
  double length;
};

std::vector<Spoke> Spokes(ZnTIN& tin, int32_t point, int allEdges) {
  std::vector<Spoke> spokes;
  ZnPoint* p = tin.GetPoint(point);
  spokes.reserve(std::size_t(p->connect.GetCount()));  // one allocation per fan
  for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
    int32_t id = p->connect.Get(slot);
    ZnUniEdge* edge = tin.GetUniEdge(id);
    if (!edge || (edge->first != point && edge->second != point)) continue;
    if (!allEdges && !edge->HasTriangle()) continue;
    ZnPoint* q = tin.GetPoint(edge->Other(point));
    if (!q) continue;
    spokes.push_back({id, q->GetId(), DirectionAngle(p->Location(), q->Location()),
                      PlanDistance(p->Location(), q->Location())});
  }
  std::sort(spokes.begin(), spokes.end(), [](const Spoke& a, const Spoke& b) {
    return a.angle < b.angle || (a.angle == b.angle && a.length < b.length);
  });
  return spokes;
}

// Counter-clockwise angle from spoke i to spoke j.
double Wedge(const std::vector<Spoke>& s, std::size_t i, std::size_t j) {
  double w = s[j].angle - s[i].angle;
  if (w <= 0) w += 2 * kPi;
  return w;
}

void Collect(std::vector<int32_t>* collected, int32_t tri) {
  if (collected && tri > 0 && std::find(collected->begin(), collected->end(), tri) == collected->end())
    collected->push_back(tri);
}
}  // namespace

namespace {
// The fan check; `cache`, when given, remembers triangles' corners across
// fans (the read-only pass meets each triangle from its three corners).
bool CheckFan(ZnTIN& tin, int32_t point, std::vector<int32_t>* collected, int repair, int allEdges,
              TriangleCornerCache* cache) {
  auto GetPoint = [&](int32_t id) { return tin.GetPoint(id); };
  auto GetUniEdge = [&](int32_t id) { return tin.GetUniEdge(id); };
  auto GetTriangle = [&](int32_t id) { return tin.GetTriangle(id); };
  if (!GetPoint(point)) return false;
  bool problem = false;
  std::vector<Spoke> spokes = Spokes(tin, point, allEdges);
  // Two edges leaving in one direction overlap: the longer one goes and
  // its far end is joined to the near end of the shorter one. With a
  // triangle between them they do not overlap: that triangle is merely flat,
  // which the small-triangle check deals with.
  auto shareTriangle = [&](const Spoke& a, const Spoke& b) {
    ZnUniEdge* ea = GetUniEdge(a.edge);
    ZnUniEdge* eb = GetUniEdge(b.edge);
    for (int32_t t : {ea->positive, -ea->negative})
      if (t > 0 && GetTriangle(t) && TriangleOnEdge(eb, t)) return true;
    return false;
  };
  for (int round = 0; round < 64 && spokes.size() >= 2; ++round) {
    std::size_t n = spokes.size(), at = n;
    for (std::size_t i = 0; i < n && at == n; ++i) {
      double w = Wedge(spokes, i, (i + 1) % n);
      if ((w < 1e-6 || w > 2 * kPi - 1e-6) && !shareTriangle(spokes[i], spokes[(i + 1) % n])) at = i;
    }
    if (at == n) break;
    problem = true;
    const Spoke& a = spokes[at];
    const Spoke& b = spokes[(at + 1) % n];
    const Spoke& longer = a.length >= b.length ? a : b;
    const Spoke& shorter = a.length >= b.length ? b : a;
    ZnUniEdge* edge = GetUniEdge(longer.edge);
    if (!repair) {
      Collect(collected, edge->positive);
      Collect(collected, -edge->negative);
      break;
    }
    uint8_t keep = edge->flags & (ZnUniEdge::kHard | ZnUniEdge::kHeld);
    int32_t far = longer.other, near = shorter.other;
    tin.RemoveEdge(longer.edge);
    if (ZnUniEdge* joined = GetUniEdge(tin.AddEdge(near, far)); joined && near != far) joined->flags |= keep;
    spokes = Spokes(tin, point, allEdges);
  }

  std::size_t n = spokes.size();
  // The triangle found in each wedge (between spoke i and spoke i + 1).
  std::vector<int32_t> owner(n, 0);
  auto indexOf = [&](int32_t other) {
    for (std::size_t k = 0; k < n; ++k)
      if (spokes[k].other == other) return k;
    return n;
  };
  // Each triangle of the fan is met from both of its spokes: its corners
  // are worked out once (nothing below changes them).
  struct Corners {
    int32_t tri;
    bool closes;
    int32_t v[3];
  };
  std::vector<Corners> known;
  if (!cache) known.reserve(n);
  auto cornersOf = [&](int32_t t, int32_t v[3]) {
    if (cache) {
      const int32_t* c = cache->Get(t);
      if (c) std::copy(c, c + 3, v);
      return c != nullptr;
    }
    for (const Corners& c : known)
      if (c.tri == t) {
        std::copy(c.v, c.v + 3, v);
        return c.closes;
      }
    Corners c{t, false, {0, 0, 0}};
    c.closes = TriangleCorners(tin, t, c.v);
    known.push_back(c);
    std::copy(c.v, c.v + 3, v);
    return c.closes;
  };
  for (std::size_t i = 0; i < n; ++i) {
    ZnUniEdge* edge = GetUniEdge(spokes[i].edge);
    for (int32_t* slot : {&edge->positive, &edge->negative}) {
      int32_t t = std::abs(*slot);
      if (!t) continue;
      if (!GetTriangle(t)) {
        // A side that names no triangle.
        problem = true;
        if (repair) *slot = 0;
        continue;
      }
      int32_t v[3];
      bool fits = cornersOf(t, v) && std::count(v, v + 3, point) == 1 &&
                  std::count(v, v + 3, spokes[i].other) == 1;
      std::size_t k = n;
      if (fits) {
        int32_t third = v[0] != point && v[0] != spokes[i].other ? v[0]
                        : v[1] != point && v[1] != spokes[i].other ? v[1]
                                                                    : v[2];
        k = indexOf(third);
        fits = k < n && TriangleOnEdge(GetUniEdge(spokes[k].edge), t) &&
               TriangleOnEdge(edge, t);
      }
      // The triangle must fill the wedge between two neighbouring edges,
      // and the wedge must be convex.
      std::size_t wedge = n;
      if (fits) {
        if (k == (i + 1) % n && Wedge(spokes, i, k) < kPi) wedge = i;
        else if (i == (k + 1) % n && Wedge(spokes, k, i) < kPi) wedge = k;
        fits = wedge < n && (!owner[wedge] || owner[wedge] == t);
      }
      if (!fits) {
        problem = true;
        Collect(collected, t);
        continue;
      }
      owner[wedge] = t;
    }
  }
  // A convex wedge without a triangle whose closing edge exists is a
  // missing triangle.
  for (std::size_t i = 0; n >= 2 && i < n; ++i) {
    std::size_t j = (i + 1) % n;
    if (owner[i] || Wedge(spokes, i, j) >= kPi) continue;
    int32_t closing = tin.FindEdge(spokes[i].other, spokes[j].other);
    ZnUniEdge* c = GetUniEdge(closing);
    ZnUniEdge* a = GetUniEdge(spokes[i].edge);
    ZnUniEdge* b = GetUniEdge(spokes[j].edge);
    if (!c || !a || !b) continue;
    auto full = [](const ZnUniEdge* e) { return e->positive && e->negative; };
    if (full(a) || full(b) || full(c)) continue;
    problem = true;
    if (repair) tin.AddTriangle(spokes[i].edge, closing, spokes[j].edge, 0, 1);
  }
  return problem;
}
}  // namespace

bool ZnTIN::CheckPointFan(int32_t point, std::vector<int32_t>* collected, int repair, int allEdges) {
  return CheckFan(*this, point, collected, repair, allEdges, nullptr);
}

bool FanIsBroken(ZnTIN& tin, int32_t point, TriangleCornerCache& corners) {
  return CheckFan(tin, point, nullptr, 0, 0, &corners);
}

// ---- small triangles --------------------------------------------------------

TriangleFindings InspectTriangle(const ZnTIN& tin, int32_t id, double threshold, bool force) {
  TriangleFindings f;
  int32_t v[3];
  if (!TriangleCorners(tin, id, v)) return f;
  return InspectCorners(tin, v, threshold, force);
}

TriangleFindings InspectCorners(const ZnTIN& tin, const int32_t v[3], double threshold, bool force) {
  TriangleFindings f;
  f.resolved = true;
  ZnPoint3 p[3] = {tin.GetPoint(v[0])->Location(), tin.GetPoint(v[1])->Location(),
                   tin.GetPoint(v[2])->Location()};
  double area = SignedArea(p[0], p[1], p[2]);
  double side[3];
  for (int i = 0; i < 3; ++i) side[i] = PlanDistance(p[i], p[(i + 1) % 3]);
  int longest = 0, shortest = 0;
  for (int i = 1; i < 3; ++i) {
    if (side[i] > side[longest]) longest = i;
    if (side[i] < side[shortest]) shortest = i;
  }
  f.apex = v[(longest + 2) % 3];
  f.shortA = v[shortest];
  f.shortB = v[(shortest + 1) % 3];
  double l = side[longest];
  f.height = l > 0 ? 2 * std::fabs(area) / l : 0;
  if (l > 1e-12) {
    if (std::fabs(area) < threshold || force) {
      f.tinyArea = true;
      if (2 * std::fabs(area) / l < threshold) f.tinyHeight = true;
    }
    if (side[shortest] < threshold || force) f.shortSided = true;
    else if (side[shortest] / l < threshold) f.thin = true;
  } else {
    // All three corners within 1e-12: as small as a triangle gets.
    f.tinyArea = f.shortSided = true;
  }
  return f;
}

// ---- validation -------------------------------------------------------------

bool ZnTIN::ValidateSurface(std::vector<std::string>* defects) {
  std::vector<std::string> found;
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    int32_t v[3];
    if (!TriangleCorners(*this, id, v)) {
      found.push_back(Text("triangle %ld: its edges do not close", id));
      continue;
    }
    for (int32_t ref : GetTriangle(id)->edges) {
      ZnUniEdge* edge = GetUniEdge(std::abs(ref));
      if ((ref > 0 ? edge->positive : -edge->negative) != id)
        found.push_back(Text("triangle %ld: edge %ld does not record it", id, std::abs(ref)));
    }
  }
  for (int id = edges_.Next(0); id; id = edges_.Next(id)) {
    ZnUniEdge* edge = GetUniEdge(id);
    for (int32_t end : {edge->first, edge->second})
      if (!GetPoint(end)) found.push_back(Text("edge %ld: end point %ld is missing", id, end));
    for (int32_t t : {edge->positive, -edge->negative}) {
      if (!t) continue;
      ZnTri* tri = GetTriangle(std::abs(t));
      if (!tri) {
        found.push_back(Text("edge %ld: side triangle %ld is missing", id, std::abs(t)));
        continue;
      }
      bool uses = false;
      for (int32_t ref : tri->edges) uses = uses || std::abs(ref) == id;
      if (!uses) found.push_back(Text("edge %ld: side triangle %ld does not use it", id, std::abs(t)));
    }
  }
  for (int id = points_.Next(0); id; id = points_.Next(id)) {
    ZnPoint* p = GetPoint(id);
    for (int slot = p->connect.Next(0); slot; slot = p->connect.Next(slot)) {
      int32_t e = p->connect.Get(slot);
      ZnUniEdge* edge = GetUniEdge(e);
      if (!edge || (edge->first != id && edge->second != id))
        found.push_back(Text("point %ld: edge %ld does not end here", id, e));
    }
  }
  const double threshold = tolerance_ * 5.0;
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) {
    TriangleFindings f = InspectTriangle(*this, id, threshold, false);
    // Only what the repair removes is a defect: a triangle that is merely
    // small, thin or flat is sound data (fine spacing, clusters, points a
    // few tolerances apart).
    if (f.tinyHeight && f.height <= tolerance_) found.push_back(Text("triangle %ld: tiny height", id));
    else if (f.shortSided) found.push_back(Text("triangle %ld: short side", id));
  }
  for (int id = points_.Next(0); id; id = points_.Next(id))
    if (CheckPointFan(id, nullptr, 0, 0)) found.push_back(Text("point %ld: broken fan", id));
  if (CountShapes() > 0) {
    for (int id = edges_.Next(0); id; id = edges_.Next(id))
      if (!GetUniEdge(id)->HasTriangle()) found.push_back(Text("edge %ld: no triangle on either side", id));
    for (int id = points_.Next(0); id; id = points_.Next(id))
      if (LiveEdgeCount(*this, id) < 2) found.push_back(Text("point %ld: isolated", id));
  }
  // The structure checks trace the outline, which takes overlapping
  // triangles out: they run on a copy so that validation changes nothing.
  std::unique_ptr<ZnTIN> copy(CopySurface());
  copy->SetQuiet(true);
  bool offGrid = OffToleranceGrid(*this);
  if (!PassesBothAreaBalances(*copy, offGrid)) {
    std::unique_ptr<ZnTIN> again(CopySurface());
    again->SetQuiet(true);
    double sum = 0, inside = 0;
    for (int id = again->Shapes().Next(0); id; id = again->Shapes().Next(id)) {
      int32_t v[3];
      if (TriangleCorners(*again, id, v))
        sum += std::fabs(SignedArea(again->GetPoint(v[0])->Location(), again->GetPoint(v[1])->Location(),
                                    again->GetPoint(v[2])->Location()));
    }
    for (const ZnLoop& loop : again->ComputeOutlineLoops(1, 0, 1))
      inside += (loop.outer ? 1 : -1) * std::fabs(LoopArea(loop.points));
    char text[160];
    std::snprintf(text, sizeof text,
                  "structure: triangle area %.6f differs from area inside the outline %.6f", sum, inside);
    found.push_back(text);
  }
  bool clean = found.empty();
  if (defects) defects->insert(defects->end(), found.begin(), found.end());
  return clean;
}
