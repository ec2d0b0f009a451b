// Triangulation of 100k and 1M points beside CGAL's Delaunay_triangulation_2
// (exact predicates, inexact constructions) on the same points: time and
// peak resident memory of each; also 1M points with 10k breaklines.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tin/zn_tin.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel>;

struct P3 {
  double x, y, z;
};

std::vector<P3> Uniform(int n) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<P3> pts(static_cast<std::size_t>(n));
  for (auto& p : pts) p = {500000 + u(rng), 4000000 + u(rng), u(rng) / 10};
  return pts;
}

// A square grid, every point moved by at most a millimetre: rows that
// are almost collinear and quadrilaterals that are almost cocircular.
std::vector<P3> PerturbedGrid(int side) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-0.001, 0.001);
  std::vector<P3> pts;
  pts.reserve(std::size_t(side) * side);
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) pts.push_back({500000 + j + u(rng), 4000000 + i + u(rng), 0});
  return pts;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

// Resets the process's peak resident size to the current one where the
// system allows it; run one case per process (--benchmark_filter) for a
// peak of that case alone.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

long sinkTexts = 0;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Peak above the resident size before the case, and the resident growth
// while the result is still alive.
void Report(benchmark::State& state, long rssBefore, double seconds) {
  state.counters["peak_MB"] = double(StatusKb("VmHWM:") - rssBefore) / 1024.0;
  state.counters["live_MB"] = double(StatusKb("VmRSS:") - rssBefore) / 1024.0;
  state.counters["seconds"] = seconds;
}

void BM_Zn(benchmark::State& state, const std::vector<P3>& pts, int breaklines) {
  for (auto _ : state) {
    ResetPeak();
    long before = StatusKb("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    auto* tin = new ZnTIN;
    tin->SetQuiet(false);
    tin->SetProgressSink([](const char*) { ++sinkTexts; });
    for (const P3& p : pts) tin->AddPoint(p.x, p.y, p.z);
    if (breaklines) {
      // Breaklines of ten segments each, from a random point through its
      // successive nearest new neighbours: short segments, as surveyed.
      std::mt19937 rng(3);
      std::uniform_int_distribution<int> pick(1, int(pts.size()));
      for (int made = 0; made < breaklines;) {
        int32_t a = pick(rng);
        for (int k = 0; k < 10 && made < breaklines; ++k) {
          int32_t b = tin->Points().FindClosest(a);
          if (!b || tin->FindEdge(a, b)) break;
          tin->SetEdgeHard(tin->AddEdge(a, b));
          ++made;
          a = b;
        }
      }
    }
    auto added = std::chrono::steady_clock::now();
    double cpuBefore = ThreadCpuSeconds();
    int ok = tin->triangulate(1, 0, 0, 0, 0);
    double cpuAfter = ThreadCpuSeconds();
    auto end = std::chrono::steady_clock::now();
    // The triangulation alone, in CPU time: on a shared machine the wall
    // clock and the point loading around it vary more than this does.
    state.counters["tri_cpu_s"] = cpuAfter - cpuBefore;
    state.counters["triangles"] = tin->CountTriangles();
    state.counters["add_s"] = std::chrono::duration<double>(added - start).count();
    state.counters["failed_breaklines"] = tin->failedBreaklines;
    Report(state, before, std::chrono::duration<double>(end - start).count());
    if (!ok) state.SkipWithError("triangulate failed");
    delete tin;
  }
  state.counters["sink_texts"] = double(sinkTexts);
}

void BM_Cgal(benchmark::State& state, const std::vector<P3>& pts) {
  std::vector<Kernel::Point_2> input;
  input.reserve(pts.size());
  for (const P3& p : pts) input.emplace_back(p.x, p.y);
  for (auto _ : state) {
    ResetPeak();
    long before = StatusKb("VmRSS:");
    auto start = std::chrono::steady_clock::now();
    double cpuBefore = ThreadCpuSeconds();
    auto* dt = new Delaunay;
    dt->insert(input.begin(), input.end());
    state.counters["tri_cpu_s"] = ThreadCpuSeconds() - cpuBefore;
    auto end = std::chrono::steady_clock::now();
    state.counters["triangles"] = double(dt->number_of_faces());
    Report(state, before, std::chrono::duration<double>(end - start).count());
    delete dt;
  }
}

const std::vector<P3>& Uniform100k() {
  static const auto pts = Uniform(100000);
  return pts;
}
const std::vector<P3>& Uniform1M() {
  static const auto pts = Uniform(1000000);
  return pts;
}
const std::vector<P3>& Grid100k() {
  static const auto pts = PerturbedGrid(316);
  return pts;
}
const std::vector<P3>& Grid250k() {
  static const auto pts = PerturbedGrid(500);
  return pts;
}
const std::vector<P3>& Grid1M() {
  static const auto pts = PerturbedGrid(1000);
  return pts;
}

void ZnUniform100k(benchmark::State& s) { BM_Zn(s, Uniform100k(), 0); }
void CgalUniform100k(benchmark::State& s) { BM_Cgal(s, Uniform100k()); }
void ZnUniform1M(benchmark::State& s) { BM_Zn(s, Uniform1M(), 0); }
void CgalUniform1M(benchmark::State& s) { BM_Cgal(s, Uniform1M()); }
void ZnGrid100k(benchmark::State& s) { BM_Zn(s, Grid100k(), 0); }
void CgalGrid100k(benchmark::State& s) { BM_Cgal(s, Grid100k()); }
void ZnGrid250k(benchmark::State& s) { BM_Zn(s, Grid250k(), 0); }
void CgalGrid250k(benchmark::State& s) { BM_Cgal(s, Grid250k()); }
void ZnGrid1M(benchmark::State& s) { BM_Zn(s, Grid1M(), 0); }
void CgalGrid1M(benchmark::State& s) { BM_Cgal(s, Grid1M()); }
void ZnUniform1MBreaklines10k(benchmark::State& s) { BM_Zn(s, Uniform1M(), 10000); }

}  // namespace

BENCHMARK(ZnUniform100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CgalUniform100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ZnUniform1M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CgalUniform1M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ZnGrid100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CgalGrid100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ZnGrid250k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CgalGrid250k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ZnGrid1M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(CgalGrid1M)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ZnUniform1MBreaklines10k)->Unit(benchmark::kMillisecond)->Iterations(1);
