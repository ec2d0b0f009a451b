// The cost of closing the convex hull beside the whole triangulation of the
// same points: on a surface that already covers its hull (what follows
// every triangulation) and on one with the gaps the frame leaves when it
// goes without the hull's sides forced (four far corners as data, then
// removed).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "tin/zn_tin.h"

namespace {

void AddUniform(ZnTIN& tin, int n) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0, 1000);
  for (int i = 0; i < n; ++i) tin.AddPoint(500000 + u(rng), 4000000 + u(rng), u(rng) / 10);
}

void Triangulate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto tin = std::make_unique<ZnTIN>();
    tin->SetQuiet(true);
    AddUniform(*tin, int(state.range(0)));
    state.ResumeTiming();
    benchmark::DoNotOptimize(tin->triangulate(1, 0, 0, 0, 0));
    state.PauseTiming();
    tin.reset();
    state.ResumeTiming();
  }
}

void CloseCoveredHull(benchmark::State& state) {
  ZnTIN tin;
  tin.SetQuiet(true);
  AddUniform(tin, int(state.range(0)));
  tin.triangulate(1, 0, 0, 0, 0);
  int filled = 0;
  for (auto _ : state) filled = tin.CloseConvexHull();
  state.counters["filled"] = filled;
}

void CloseHullAfterFrame(benchmark::State& state) {
  int filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto tin = std::make_unique<ZnTIN>();
    tin->SetQuiet(true);
    int32_t corners[4] = {tin->AddPoint(500000 - 10000, 4000000 - 10000, 0), tin->AddPoint(500000 + 11000, 4000000 - 10000, 0),
                          tin->AddPoint(500000 + 11000, 4000000 + 11000, 0), tin->AddPoint(500000 - 10000, 4000000 + 11000, 0)};
    AddUniform(*tin, int(state.range(0)));
    tin->triangulate(1, 0, 0, 0, 0);
    for (int32_t id : corners) tin->RemovePoint(id);
    state.ResumeTiming();
    filled = tin->CloseConvexHull();
    state.PauseTiming();
    tin.reset();
    state.ResumeTiming();
  }
  state.counters["filled"] = filled;
}

}  // namespace

BENCHMARK(Triangulate)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CloseCoveredHull)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(CloseHullAfterFrame)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
