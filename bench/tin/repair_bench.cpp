// Crossing edges and compaction at size. Run from a Release build:
// build/bench/bin/bench_tin_repair
//
// IntersectEdges on random short segments (10k and 100k, to read the
// scaling) and on 10k long segments, beside the plain walk over all later
// edges (IntersectEdge edge by edge, no grid) and an all-pairs crossing
// test on the small cases; Compact of a 1M-point grid surface with 10% of
// its points removed; the small-triangle and fan check that ends every
// triangulation, against the same check walked fan by fan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <cstdint>
#include <random>
#include <vector>

#include "tin/exact_predicates.h"
#include "tin/zn_tin.h"

namespace {

struct Segment {
  ZnPoint3 a, b;
};

// n segments in a 1000 x 1000 square; `length` their plan length.
std::vector<Segment> Segments(int n, double length, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> xy(0, 1000), angle(0, 2 * M_PI), z(0, 100);
  std::vector<Segment> out;
  out.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    double x = xy(rng), y = xy(rng), t = angle(rng);
    out.push_back({{x, y, z(rng)}, {x + length * std::cos(t), y + length * std::sin(t), z(rng)}});
  }
  return out;
}

// Short: about the mean spacing of n points over the square; long: 50.
double ShortLength(int n) { return 1000 / std::sqrt(double(n)); }

void Fill(ZnTIN& tin, const std::vector<Segment>& segments) {
  tin.SetQuiet(true);
  for (const Segment& s : segments)
    tin.AddEdge(tin.AddPoint(s.a.x, s.a.y, s.a.z), tin.AddPoint(s.b.x, s.b.y, s.b.z));
}

void Report(benchmark::State& state, ZnTIN& tin, int inputEdges) {
  state.counters["edges_in"] = inputEdges;
  state.counters["edges_out"] = tin.CountEdges();
  state.counters["new_points"] = tin.CountPoints() - 2 * inputEdges;
}

void BM_IntersectEdges(benchmark::State& state, bool longSegments) {
  int n = int(state.range(0));
  std::vector<Segment> segments = Segments(n, longSegments ? 50 : ShortLength(n), 7);
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN tin;
    Fill(tin, segments);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tin.IntersectEdges());
    state.PauseTiming();
    Report(state, tin, n);
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_IntersectEdges, short, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IntersectEdges, long, true)->Arg(10000)->Unit(benchmark::kMillisecond);

// The walk over all later edges for every edge, as one IntersectEdge call
// after another does it.
void BM_PlainWalk(benchmark::State& state, bool longSegments) {
  int n = int(state.range(0));
  std::vector<Segment> segments = Segments(n, longSegments ? 50 : ShortLength(n), 7);
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN tin;
    Fill(tin, segments);
    state.ResumeTiming();
    for (int i = 1; i <= tin.Edges().GetCount(); ++i) tin.IntersectEdge(i, 1, 0);
    state.PauseTiming();
    Report(state, tin, n);
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_PlainWalk, short, false)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainWalk, long, true)->Arg(10000)->Unit(benchmark::kMillisecond);

// Only the crossing test of every pair (no splitting): the floor of any
// method that looks at all pairs.
void BM_AllPairsCrossingTest(benchmark::State& state) {
  int n = int(state.range(0));
  std::vector<Segment> s = Segments(n, ShortLength(n), 7);
  for (auto _ : state) {
    long crossings = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        double o1 = Orient2D(s[i].a, s[i].b, s[j].a), o2 = Orient2D(s[i].a, s[i].b, s[j].b);
        if ((o1 > 0) == (o2 > 0)) continue;
        double o3 = Orient2D(s[j].a, s[j].b, s[i].a), o4 = Orient2D(s[j].a, s[j].b, s[i].b);
        crossings += (o3 > 0) != (o4 > 0);
      }
    state.counters["crossings"] = double(crossings);
  }
}
BENCHMARK(BM_AllPairsCrossingTest)->Arg(10000)->Unit(benchmark::kMillisecond);

// ---- Compact --------------------------------------------------------------

// A side x side grid surface, two triangles per cell.
void GridSurface(ZnTIN& tin, int side) {
  tin.SetQuiet(true);
  std::vector<int32_t> id(std::size_t(side) * side);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) id[std::size_t(i) * side + j] = tin.AddPoint(i, j, (i * 7 + j * 3) % 11);
  auto at = [&](int i, int j) { return id[std::size_t(i) * side + j]; };
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      int32_t ab = tin.AddEdge(a, b), bc = tin.AddEdge(b, c), cd = tin.AddEdge(c, d), da = tin.AddEdge(d, a),
              ac = tin.AddEdge(a, c);
      tin.AddTriangle(ab, bc, ac, 0, 1);
      tin.AddTriangle(ac, cd, da, 0, 1);
    }
}

void BM_Compact(benchmark::State& state) {
  const int side = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN tin;
    GridSurface(tin, side);
    // 10% of the points go, and with them their edges and triangles.
    std::mt19937 rng(3);
    std::bernoulli_distribution drop(0.1);
    for (int id = 1; id <= side * side; ++id)
      if (drop(rng)) tin.RemovePoint(id);
    state.counters["points"] = tin.CountPoints();
    state.counters["point_slots"] = tin.Points().GetCount();
    state.counters["edges"] = tin.CountEdges();
    state.counters["triangles"] = tin.CountShapes();
    state.ResumeTiming();
    tin.Compact();
    state.PauseTiming();
    if (tin.Points().GetCount() != tin.CountPoints() || tin.Edges().GetCount() != tin.CountEdges() ||
        tin.Shapes().GetCount() != tin.CountShapes())
      state.SkipWithError("ids still have holes");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Compact)->Iterations(2)->Unit(benchmark::kMillisecond);

// ---- the check after triangulation -------------------------------------------

// A triangulated surface of n points: scattered (ids random in space) or a
// grid read row by row (ids follow space). Left unrepaired.
void TriangulatedSurface(ZnTIN& tin, int n, bool grid) {
  tin.SetQuiet(true);
  tin.mergeSwitch = 0;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> xy(0, 1000), z(0, 100);
  int side = int(std::lround(std::sqrt(double(n))));
  for (int i = 0; i < n; ++i) {
    if (grid) tin.AddPoint(i / side, i % side, z(rng));
    else tin.AddPoint(xy(rng), xy(rng), z(rng));
  }
  tin.triangulate(1, 0, 0, 0, 0);
  tin.mergeSwitch = 1;
}

// CheckRepairTinyHeightTriangles as triangulate calls it (on these
// surfaces it only checks), beside the same check made through the single
// checks: each fan on its own in the point index's order, then each
// triangle. The two alternate on one surface, so that both see the same
// load; their process CPU times are the counters (ms per run).
void BM_SurfaceCheck(benchmark::State& state, bool grid) {
  ZnTIN tin;
  TriangulatedSurface(tin, int(state.range(0)), grid);
  int found = 0, fans = 0, singleFound = 0, singleFans = 0;
  double sharedMs = 0, singleMs = 0;
  auto cpuMs = [] { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; };
  for (auto _ : state) {
    double start = cpuMs();
    found = tin.CheckRepairTinyHeightTriangles(5.0);
    fans = tin.fanProblems;
    double middle = cpuMs();
    singleFound = singleFans = 0;
    ZnListLong order;
    tin.Points().ListInTreeOrder(order);
    for (int slot = order.Next(0); slot; slot = order.Next(slot))
      singleFans += tin.CheckPointFan(order.Get(slot), nullptr, 0, 0);
    for (int id = tin.Shapes().Next(0); id; id = tin.Shapes().Next(id))
      singleFound += tin.CheckTinyTriangle(id, nullptr, 1, 0, 5.0);
    sharedMs += middle - start;
    singleMs += cpuMs() - middle;
  }
  if (found != singleFound || fans != singleFans) state.SkipWithError("the two checks disagree");
  state.counters["shared_cpu_ms"] = sharedMs / double(state.iterations());
  state.counters["single_cpu_ms"] = singleMs / double(state.iterations());
  state.counters["small_triangles"] = found;
  state.counters["broken_fans"] = fans;
  state.counters["triangles"] = tin.CountShapes();
}
BENCHMARK_CAPTURE(BM_SurfaceCheck, scattered, false)->Arg(1000000)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SurfaceCheck, grid, true)->Arg(1000000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
