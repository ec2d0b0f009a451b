// The floor under any triangulation of 1M points that builds the surface's
// elements: their least memory and the time to write them into memory new
// to the process, with nothing else done (element_floor.h). A planar
// triangulation of n points with h on the hull has 2n - 2 - h triangles and
// 3n - 3 - h edges; h is taken at 1000, far above what uniform random points
// give (a few dozen), so the counts are below any real run's.
#include <benchmark/benchmark.h>

#include "element_floor.h"

namespace {

void BM_TriangulationElementFloor(benchmark::State& state) {
  const std::size_t n = std::size_t(state.range(0)), hull = 1000;
  element_floor::SurfaceCounts counts{n, 3 * n - 3 - hull, 2 * n - 2 - hull};
  element_floor::TimeWrites(
      state, element_floor::SurfaceBytes(counts), true, [] {},
      [&](std::byte* memory) { element_floor::WriteSurface(memory, counts); });
}

BENCHMARK(BM_TriangulationElementFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
