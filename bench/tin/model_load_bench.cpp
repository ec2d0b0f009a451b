// Loading solid models against a plain read of the same file's bytes: a
// 1M-facet binary STL (a torus of 1000 x 500 quads) and the same solid as a
// 1M-triangle model file (compact form, and full form with every edge and
// shape-edge record).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tin/zn_model.h"

namespace {

constexpr int kU = 1000, kV = 500;

// The files are large: each is removed when the program ends.
std::vector<std::string>& MadeFiles() {
  static std::vector<std::string> files;
  return files;
}

std::string BenchPath(const char* ext) {
  std::string path = "/tmp/zn_bench_torus_" + std::to_string(getpid()) + ext;
  if (MadeFiles().empty())
    std::atexit([] {
      for (const std::string& file : MadeFiles()) std::remove(file.c_str());
    });
  MadeFiles().push_back(path);
  return path;
}

void Put(std::vector<uint8_t>& out, float v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

const std::string& StlFile() {
  static const std::string path = [] {
    std::string p = BenchPath(".stl");
    auto vertex = [](int i, int j, float* xyz) {
      double u = 2 * M_PI * (i % kU) / kU, v = 2 * M_PI * (j % kV) / kV;
      xyz[0] = float((3 + std::cos(v)) * std::cos(u));
      xyz[1] = float((3 + std::cos(v)) * std::sin(u));
      xyz[2] = float(std::sin(v));
    };
    std::vector<uint8_t> bytes(80, ' ');
    uint32_t count = 2u * kU * kV;
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(count >> (8 * i)));
    bytes.reserve(84 + 50 * std::size_t(count));
    for (int i = 0; i < kU; ++i)
      for (int j = 0; j < kV; ++j) {
        float a[3], b[3], c[3], d[3];
        vertex(i, j, a), vertex(i + 1, j, b), vertex(i + 1, j + 1, c), vertex(i, j + 1, d);
        const float* facets[2][3] = {{a, b, c}, {a, c, d}};
        for (const auto& f : facets) {
          for (int k = 0; k < 3; ++k) Put(bytes, 0);
          for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 3; ++m) Put(bytes, f[k][m]);
          bytes.push_back(0), bytes.push_back(0);
        }
      }
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

const std::string& ModelFile() {
  static const std::string path = [] {
    std::string p = BenchPath(".mdl");
    ZnModel model;
    model.LoadModel(StlFile().c_str(), 1, 0, true, 0);
    model.SaveModel(p.c_str(), true);
    return p;
  }();
  return path;
}

const std::string& FullModelFile() {
  static const std::string path = [] {
    std::string p = BenchPath("_full.mdl");
    ZnModel model;
    model.LoadModel(StlFile().c_str(), 1, 0, true, 0);
    model.SaveModel(p.c_str(), false);
    return p;
  }();
  return path;
}

// Bytes the heap holds: the model's share is what a load adds.
double HeapBytes() {
  struct mallinfo2 info = mallinfo2();
  return double(info.uordblks) + double(info.hblkhd);
}

// The first 100 000 facets of the torus as ASCII STL (ASCII files are
// about five times the size of binary ones).
constexpr int kAsciiFacets = 100000;
const std::string& AsciiStlFile() {
  static const std::string path = [] {
    std::string p = BenchPath("_ascii.stl");
    std::vector<uint8_t> binary;
    {
      std::FILE* f = std::fopen(StlFile().c_str(), "rb");
      binary.resize(84 + 50 * std::size_t(kAsciiFacets));
      std::size_t got = std::fread(binary.data(), 1, binary.size(), f);
      binary.resize(got);
      std::fclose(f);
    }
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fprintf(f, "solid torus\n");
    for (std::size_t at = 84; at + 50 <= binary.size(); at += 50) {
      float c[12];
      std::memcpy(c, binary.data() + at, sizeof c);
      std::fprintf(f, "  facet normal %e %e %e\n    outer loop\n", c[0], c[1], c[2]);
      for (int k = 1; k <= 3; ++k)
        std::fprintf(f, "      vertex %.9e %.9e %.9e\n", c[3 * k], c[3 * k + 1], c[3 * k + 2]);
      std::fprintf(f, "    endloop\n  endfacet\n");
    }
    std::fprintf(f, "endsolid torus\n");
    std::fclose(f);
    return p;
  }();
  return path;
}

// A fan of facets round one apex: the apex carries an edge per facet.
constexpr int kFanFacets = 20000;
const std::string& FanFile() {
  static const std::string path = [] {
    std::string p = BenchPath("_fan.stl");
    std::vector<uint8_t> bytes(80, ' ');
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(kFanFacets) >> (8 * i)));
    for (int i = 0; i < kFanFacets; ++i) {
      double a = 2 * M_PI * i / kFanFacets, b = 2 * M_PI * (i + 1) / kFanFacets;
      const float v[3][3] = {{0, 0, 1},
                             {float(std::cos(a)), float(std::sin(a)), 0},
                             {float(std::cos(b)), float(std::sin(b)), 0}};
      for (int k = 0; k < 3; ++k) Put(bytes, 0);
      for (const auto& corner : v)
        for (float c : corner) Put(bytes, c);
      bytes.push_back(0), bytes.push_back(0);
    }
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

long FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void RawRead(benchmark::State& state, const std::string& path) {
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t total = 0, n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += n;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(path));
}

void Load(benchmark::State& state, const std::string& path, bool thenSearch = false) {
  double heap = 0;
  for (auto _ : state) {
    const double heapBefore = HeapBytes();
    ZnModel model;
    model.SetLoadLookups(state.range(1) != 0);
    model.LoadModel(path.c_str(), 1, 0, true, int(state.range(0)));
    benchmark::DoNotOptimize(model.CountShapes());
    // A load may leave the point tree to be built by the first search.
    if (thenSearch) benchmark::DoNotOptimize(model.FindPoint(3, 0, 0));
    state.PauseTiming();  // teardown is not loading
    heap = HeapBytes() - heapBefore;
    model.~ZnModel();
    new (&model) ZnModel();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(path));
  state.counters["facets"] = 2.0 * kU * kV;
  state.counters["heap_per_facet"] = heap / (2.0 * kU * kV);
}

// Destroying a loaded model: the process pays it at the end of every use.
void BM_DestroyModel(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto* model = new ZnModel();
    model->LoadModel(StlFile().c_str(), 1, 0, true, 0);
    state.ResumeTiming();
    delete model;
  }
  state.counters["facets"] = 2.0 * kU * kV;
}

void BM_RawReadStl(benchmark::State& state) { RawRead(state, StlFile()); }
void BM_LoadBinaryStl(benchmark::State& state) { Load(state, StlFile()); }
void BM_LoadBinaryStlThenSearch(benchmark::State& state) { Load(state, StlFile(), true); }
void BM_LoadFan(benchmark::State& state) {
  for (auto _ : state) {
    ZnModel model;
    model.SetLoadLookups(state.range(0) != 0);
    model.LoadModel(FanFile().c_str(), 1, 0, true, 0);
    benchmark::DoNotOptimize(model.CountEdges());
  }
  state.counters["facets"] = kFanFacets;
}
void BM_RawReadAsciiStl(benchmark::State& state) { RawRead(state, AsciiStlFile()); }
void BM_LoadAsciiStl(benchmark::State& state) {
  for (auto _ : state) {
    ZnModel model;
    model.SetLoadLookups(state.range(0) != 0);
    model.LoadModel(AsciiStlFile().c_str(), 1, 0, true, 0);
    benchmark::DoNotOptimize(model.CountShapes());
    state.PauseTiming();
    model.~ZnModel();
    new (&model) ZnModel();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(AsciiStlFile()));
  state.counters["facets"] = kAsciiFacets;
}
void BM_RawReadModelFile(benchmark::State& state) { RawRead(state, ModelFile()); }
void BM_LoadModelFile(benchmark::State& state) { Load(state, ModelFile()); }
void BM_RawReadFullModelFile(benchmark::State& state) { RawRead(state, FullModelFile()); }
void BM_LoadFullModelFile(benchmark::State& state) { Load(state, FullModelFile()); }

}  // namespace

BENCHMARK(BM_RawReadStl)->Unit(benchmark::kMillisecond);
// Arguments: the inside-out test off (0) or on (1); the load's own look-ups
// off (0: every vertex through the full merge search and edge scan, as
// before they existed) or on (1).
BENCHMARK(BM_LoadBinaryStl)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"inside_out", "lookups"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// The same with one point search after the load, which builds the point
// tree if the load left it to be built.
BENCHMARK(BM_LoadBinaryStlThenSearch)
    ->Args({0, 1})
    ->ArgNames({"inside_out", "lookups"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// A point with very many edges; argument: the load's own look-ups off or on.
BENCHMARK(BM_LoadFan)->Arg(0)->Arg(1)->ArgNames({"lookups"})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawReadAsciiStl)->Unit(benchmark::kMillisecond);
// Argument: the load's own look-ups off or on.
BENCHMARK(BM_LoadAsciiStl)->Arg(0)->Arg(1)->ArgNames({"lookups"})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RawReadModelFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadModelFile)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"inside_out", "lookups"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// One load only: run alone (--benchmark_filter), it is the first load of
// the process, which touches every page of the model for the first time; a
// later iteration may reuse pages the heap kept from the one before.
BENCHMARK(BM_LoadBinaryStl)
    ->Name("BM_FirstLoadBinaryStl")
    ->Args({0, 1})
    ->ArgNames({"inside_out", "lookups"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RawReadFullModelFile)->Unit(benchmark::kMillisecond);
// Arguments as above; the full search without look-ups is left out (slow).
BENCHMARK(BM_LoadFullModelFile)
    ->Args({0, 1})
    ->ArgNames({"inside_out", "lookups"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_DestroyModel)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor under any load of this solid: the file's bytes read as
// BM_RawReadStl reads them, then the elements of the model the load builds
// written with nothing else done (element_floor.h). Bytes per second are
// of the binary STL file.
// Argument fresh: 1 writes into memory new to the process each time (as a
// load into a new model does), 0 into memory written before.
#include "element_floor.h"
#include "tin/zn_edge.h"
#include "tin/zn_shape.h"

namespace {

element_floor::ModelCounts LoadedStlCounts() {
  ZnModel model;
  model.LoadModel(StlFile().c_str(), 1, 0, true, 0);
  element_floor::ModelCounts counts{std::size_t(model.CountPoints()), std::size_t(model.CountEdges()), 0,
                                    std::size_t(model.CountShapes()), 0};
  for (int32_t id = model.Edges().Next(0); id; id = model.Edges().Next(id))
    counts.shapeItems += std::size_t(static_cast<ZnEdge*>(model.GetEdge(id))->shapes.CountItems());
  for (int32_t id = model.Shapes().Next(0); id; id = model.Shapes().Next(id))
    counts.edgeRefs += std::size_t(static_cast<ZnShape*>(model.GetShape(id))->edges.CountItems());
  return counts;
}

void BM_ModelElementFloor(benchmark::State& state) {
  static const element_floor::ModelCounts counts = LoadedStlCounts();
  bool fresh = state.range(0) != 0;
  std::vector<char> buffer(1 << 20);
  element_floor::TimeWrites(
      state, element_floor::ModelBytes(counts), fresh,
      [&] {
        std::FILE* f = std::fopen(StlFile().c_str(), "rb");
        std::size_t total = 0, n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
      },
      [&](std::byte* memory) { element_floor::WriteModel(memory, counts); });
  state.SetBytesProcessed(int64_t(state.iterations()) * FileSize(StlFile()));
  state.counters["points"] = double(counts.points);
  state.counters["edges"] = double(counts.edges);
  state.counters["shape_items"] = double(counts.shapeItems);
}

BENCHMARK(BM_ModelElementFloor)->Arg(0)->Arg(1)->ArgNames({"fresh"})->Unit(benchmark::kMillisecond);

}  // namespace
