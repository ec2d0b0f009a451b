// Contouring a surface of one million triangles at 100 levels.
#include <benchmark/benchmark.h>

#include <memory>

#include "terrain.h"
#include "tin/tin_utilities.h"
#include "tin/zn_point.h"
#include "tin/zn_tin.h"

namespace {

ZnTIN& TerrainSurface() {
  // The static lambda builds the surface on the first call only, so every iteration and the
  // counters share it.
  static ZnTIN* surface = [] {
    auto* tin = new ZnTIN();
    tin->SetQuiet(true);
    Terrain terrain = MakeTerrain(708);
    std::vector<int32_t> ids(terrain.z.size());
    for (int j = 0; j < terrain.side; ++j)
      for (int i = 0; i < terrain.side; ++i) ids[std::size_t(j * terrain.side + i)] = tin->AddPoint(i, j, terrain.At(i, j));
    // Each terrain triangle becomes three edges, a-b, b-c and c-a, which are then joined into one
    // triangle.
    terrain.ForEachTriangle([&](int32_t a, int32_t b, int32_t c) {
      int32_t e1 = tin->AddEdge(ids[std::size_t(a)], ids[std::size_t(b)]);
      int32_t e2 = tin->AddEdge(ids[std::size_t(b)], ids[std::size_t(c)]);
      int32_t e3 = tin->AddEdge(ids[std::size_t(c)], ids[std::size_t(a)]);
      tin->AddTriangle(e1, e2, e3, 0, 1);
    });
    return tin;
  }();
  return *surface;
}

// The terrain spans about 10 to 90: an interval of 0.8 gives 100 levels.
void BM_Contour1MTriangles100Levels(benchmark::State& state) {
  ZnTIN& surface = TerrainSurface();
  std::size_t segments = 0, points = 0;
  for (auto _ : state) {
    // The interval is 0.8: a span of about 80 divided by 0.8 gives about 100 levels.
    std::unique_ptr<ZnTIN> lines = TinUtilities(&surface).SimpleContour(0.8, kNoValue, 1);
    segments = std::size_t(lines->CountEdges());
    points = std::size_t(lines->CountPoints());
    benchmark::DoNotOptimize(lines.get());
  }
  // The elevation range is scanned after the timed loop, so it costs nothing in the figures.
  double min = 1e300, max = -1e300;
  // Next(0) gives the first point id, and a returned 0 ends the walk.
  for (int p = surface.Points().Next(0); p; p = surface.Points().Next(p)) {
    min = std::min(min, surface.GetPoint(p)->z);
    max = std::max(max, surface.GetPoint(p)->z);
  }
  state.counters["triangles"] = surface.CountTriangles();
  // The level count comes from the same interval and the measured range, so it matches what
  // SimpleContour was asked for.
  state.counters["levels"] = double(TinUtilities::ContourLevels(0.8, min, max).size());
  state.counters["segments"] = double(segments);
  state.counters["points"] = double(points);
}
BENCHMARK(BM_Contour1MTriangles100Levels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
