// Simplifying a terrain of one million triangles to 1% and 10% of its
// triangles: the quadric-error edge collapse here beside meshoptimizer's
// meshopt_simplify (when its header is installed) on the same mesh, at the
// same triangle count. Reported: time, the triangles reached, and the
// largest vertical distance between the result and the original, sampled
// on a 1500 x 1500 lattice. Also the surface entry point (Simplify) on
// a quarter of the terrain within a vertical bound.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "terrain.h"
#include "tin/mx_qslim.h"
#include "tin/mx_vertical_guard.h"
#include "tin/zn_point.h"
#include "tin/zn_tin.h"

#if __has_include(<meshoptimizer.h>) && defined(ZN_HAVE_MESHOPTIMIZER)
#include <meshoptimizer.h>
#define ZN_WITH_MESHOPT 1
#endif

namespace {

constexpr int kSide = 708;

const Terrain& TheTerrain() {
  static Terrain terrain = MakeTerrain(kSide);
  return terrain;
}

// Largest |result - original| in elevation over the lattice.
double SampledError(const std::vector<double>& xyz, const std::vector<uint32_t>& triangles) {
  const Terrain& terrain = TheTerrain();
  MxStdModel model(int(xyz.size() / 3), int(triangles.size() / 3));
  for (std::size_t v = 0; v < xyz.size(); v += 3) model.AddVertex(xyz[v], xyz[v + 1], xyz[v + 2]);
  for (std::size_t t = 0; t < triangles.size(); t += 3)
    model.AddFace(int32_t(triangles[t]), int32_t(triangles[t + 1]), int32_t(triangles[t + 2]));
  MxVerticalGuard result(model);
  const int n = 1500;
  const double extent = kSide - 1;
  double largest = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double x = extent * (i + 0.37) / n, y = extent * (j + 0.61) / n, z;
      if (!result.ElevationAt(x, y, &z)) return INFINITY;  // a hole in the result
      largest = std::max(largest, std::abs(z - terrain.Elevation(x, y)));
    }
  return largest;
}

// Triangle counts meshoptimizer reached, by percentage, so the simplifier
// here is asked for the same count.
std::map<int, std::size_t>& Reached() {
  static std::map<int, std::size_t> reached;
  return reached;
}

std::size_t TargetTriangles(int percent) {
  auto at = Reached().find(percent);
  return at != Reached().end() ? at->second : std::size_t(999698) * std::size_t(percent) / 100;
}

#ifdef ZN_WITH_MESHOPT
void BM_MeshoptSimplify(benchmark::State& state) {
  int percent = int(state.range(0));
  const Terrain& terrain = TheTerrain();
  std::vector<float> positions;
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) {
      positions.push_back(float(i));
      positions.push_back(float(j));
      positions.push_back(float(terrain.At(i, j)));
    }
  std::vector<uint32_t> indices;
  terrain.ForEachTriangle([&](int32_t a, int32_t b, int32_t c) {
    indices.insert(indices.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
  });
  std::vector<uint32_t> out(indices.size());
  std::size_t count = 0;
  for (auto _ : state) {
    // The border stays, as it does here, so both results cover the
    // terrain's plan; no error limit, only the count.
    count = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), positions.size() / 3,
                             sizeof(float) * 3, indices.size() * std::size_t(percent) / 100, 1.0f,
                             meshopt_SimplifyLockBorder, nullptr);
  }
  out.resize(count);
  Reached()[percent] = count / 3;
  std::vector<double> xyz(positions.begin(), positions.end());
  // Vertical error measured from the original double elevations.
  for (std::size_t v = 0; v < xyz.size(); v += 3) xyz[v + 2] = terrain.At(int(xyz[v]), int(xyz[v + 1]));
  state.counters["triangles"] = double(count / 3);
  state.counters["max_vertical_error"] = SampledError(xyz, out);
}
BENCHMARK(BM_MeshoptSimplify)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

void BM_EdgeQSlim(benchmark::State& state) {
  int percent = int(state.range(0));
  const Terrain& terrain = TheTerrain();
  std::size_t target = TargetTriangles(percent);
  std::vector<double> xyz;
  std::vector<uint32_t> triangles;
  long popped = 0, refused = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<MxStdModel>(kSide * kSide, 2 * kSide * kSide);
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) model->AddVertex(i, j, terrain.At(i, j));
    terrain.ForEachTriangle([&](int32_t a, int32_t b, int32_t c) { model->AddFace(a, b, c); });
    state.ResumeTiming();
    MxEdgeQSlim slim(model.get());
    slim.weightingPolicy = 0;
    slim.Initialize();
    slim.Decimate(int(target));
    state.PauseTiming();
    popped = slim.popped;
    refused = slim.refusedFold + slim.refusedDegree + slim.refusedArea;
    xyz.clear();
    triangles.clear();
    for (int v = 0; v < model->VertexCount(); ++v) {
      const MxVertex& p = model->Vertex(v);
      xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
    for (int f = 0; f < model->FaceCount(); ++f)
      if (model->Face(f).valid)
        triangles.insert(triangles.end(), {uint32_t(model->Face(f).v[0]), uint32_t(model->Face(f).v[1]),
                                           uint32_t(model->Face(f).v[2])});
    state.ResumeTiming();
  }
  state.counters["triangles"] = double(triangles.size() / 3);
  state.counters["max_vertical_error"] = SampledError(xyz, triangles);
  state.counters["popped"] = double(popped);
  state.counters["refused"] = double(refused);
}
BENCHMARK(BM_EdgeQSlim)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// The surface entry point: into the model, decimation with the vertical
// guard, and back into the surface, on a 354 x 354 part (250k triangles).
void BM_SurfaceSimplify(benchmark::State& state) {
  double bound = double(state.range(0)) / 10;
  const Terrain& terrain = TheTerrain();
  const int side = 354;
  int before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN tin;
    tin.SetQuiet(true);
    std::vector<int32_t> ids(std::size_t(side) * side);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) ids[std::size_t(j * side + i)] = tin.AddPoint(i, j, terrain.At(i, j));
    Terrain part{side, {}};
    part.ForEachTriangle([&](int32_t a, int32_t b, int32_t c) {
      tin.AddTriangle(tin.AddEdge(ids[std::size_t(a)], ids[std::size_t(b)]),
                      tin.AddEdge(ids[std::size_t(b)], ids[std::size_t(c)]),
                      tin.AddEdge(ids[std::size_t(c)], ids[std::size_t(a)]), 0, 1);
    });
    before = tin.CountTriangles();
    state.ResumeTiming();
    tin.Simplify(bound);
    after = tin.CountTriangles();
  }
  state.counters["bound"] = bound;
  state.counters["triangles_before"] = before;
  state.counters["triangles"] = after;
}
BENCHMARK(BM_SurfaceSimplify)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
