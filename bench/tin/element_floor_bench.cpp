// The floor under any triangulation of 1M points that builds the surface's
// elements: their least memory and the time to write them into memory new
// to the process, with nothing else done (element_floor.h). A planar
// triangulation of n points with h on the hull has 2n - 2 - h triangles and
// 3n - 3 - h edges; h is taken at 1000, far above what uniform random points
// give (a few dozen), so the counts are below any real run's.
#include <benchmark/benchmark.h>

#include <memory>

#include "element_floor.h"

namespace {

void BM_TriangulationElementFloor(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0)), hull = 1000;
  element_floor::SurfaceCounts counts{n, 3 * n - 3 - hull, 2 * n - 2 - hull};
  std::size_t bytes = element_floor::SurfaceBytes(counts);
  for (auto _ : state) {
    std::unique_ptr<std::byte[]> memory(new std::byte[bytes]);
    element_floor::WriteSurface(memory.get(), counts);
    benchmark::DoNotOptimize(memory.get());
    benchmark::ClobberMemory();
    state.PauseTiming();
    memory.reset();
    state.ResumeTiming();
  }
  state.counters["element_MB"] = double(bytes) / 1e6;
}

BENCHMARK(BM_TriangulationElementFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
