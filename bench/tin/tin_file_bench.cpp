// Loading and saving a 1M-point surface (a 1000 x 1000 grid: 1M points,
// about 3M edges, 2M triangles) in each native form, beside a plain read
// of the same file's bytes and beside the same points written with fprintf
// and read with strtod; a segment list of a quarter of the surface's edges
// beside a plain read of it. Throughput is in bytes of the file per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "fileutil/buffered_file.h"
#include "tin/zn_tin.h"

namespace {

constexpr int kSide = 1000;

// Files made for the run (hundreds of megabytes) are removed when it ends.
std::string BenchPath(const std::string& name) {
  static std::vector<std::string>* made = [] {
    static std::vector<std::string> paths;
    std::atexit([] {
      for (const std::string& path : paths) std::remove(path.c_str());
    });
    return &paths;
  }();
  made->push_back("/tmp/zn_bench_tin_" + std::to_string(getpid()) + name);
  return made->back();
}

ZnTIN& Surface() {
  static ZnTIN* tin = [] {
    auto* t = new ZnTIN;
    t->SetQuiet(true);
    std::vector<int32_t> id(std::size_t(kSide) * kSide);
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i)
        id[std::size_t(j) * kSide + i] = t->AddPoint(i, j, std::sin(i * 0.01) * std::cos(j * 0.013) * 50);
    auto at = [&](int i, int j) { return id[std::size_t(j) * kSide + i]; };
    for (int j = 0; j + 1 < kSide; ++j)
      for (int i = 0; i + 1 < kSide; ++i) {
        int32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
        int32_t ab = t->AddEdge(a, b), bc = t->AddEdge(b, c), ca = t->AddEdge(c, a);
        int32_t cd = t->AddEdge(c, d), da = t->AddEdge(d, a);
        if (int32_t tri = t->AddTriangle(ab, bc, ca, 0, 1)) t->GetTriangle(tri)->colour = int16_t((i + j) % 300);
        t->AddTriangle(ca, cd, da, 0, 1);
        if (i % 50 == 0) t->SetEdgeHard(ab);
      }
    return t;
  }();
  return *tin;
}

const char* kFormNames[] = {".txt.tin", ".full.tin", ".compact.tin"};

const std::string& FormFile(int form) {
  static std::string paths[3];
  if (paths[form].empty()) {
    paths[form] = BenchPath(kFormNames[form]);
    std::FILE* f = std::fopen(paths[form].c_str(), form ? "wb" : "w");
    {
      BufferedFile stream(f);
      Surface().WriteTIN(f, &stream, form, 0, 0);
      stream.Flush();
    }
    std::fclose(f);
  }
  return paths[form];
}

long FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  return size;
}

// The file's bytes into memory in one read: the speed a load is measured by.
void RawRead(benchmark::State& state, const std::string& path) {
  long size = FileSize(path);
  std::vector<char> buffer(std::size_t(size) + 1);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void Load(benchmark::State& state, const std::string& path) {
  long size = FileSize(path);
  for (auto _ : state) {
    auto* tin = new ZnTIN;
    tin->SetQuiet(true);
    if (!tin->LoadTIN(path.c_str(), 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(tin->CountEdges());
    state.PauseTiming();  // teardown is not loading
    delete tin;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_RawRead(benchmark::State& state) { RawRead(state, FormFile(int(state.range(0)))); }
void BM_Load(benchmark::State& state) { Load(state, FormFile(int(state.range(0)))); }

// A segment list (the fault file's form) of the edges among the surface's
// first 250 rows: about 750,000 segments, each end merged with the points
// of earlier segments.
const std::string& SegmentFile() {
  static const std::string path = [] {
    std::string p = BenchPath(".flt");
    std::FILE* f = std::fopen(p.c_str(), "w");
    std::fputs("#Tervox DTM 12.00 User defined fault file.\n", f);
    ZnTIN& t = Surface();
    for (int id = t.Edges().Next(0); id; id = t.Edges().Next(id)) {
      const ZnUniEdge* e = t.GetUniEdge(id);
      const ZnPoint *a = t.GetPoint(e->Lower()), *b = t.GetPoint(e->Higher());
      if (a->y >= 250 || b->y >= 250) continue;
      std::fprintf(f, "S%.6f %.6f %.6f tin\n", a->x, a->y, a->z);
      std::fprintf(f, " %.6f %.6f %.6f\n", b->x, b->y, b->z);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_RawReadSegments(benchmark::State& state) { RawRead(state, SegmentFile()); }
void BM_LoadSegments(benchmark::State& state) { Load(state, SegmentFile()); }

void BM_Save(benchmark::State& state) {
  int form = int(state.range(0));
  std::string path = BenchPath("save" + std::string(kFormNames[form]));
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), form ? "wb" : "w");
    {
      BufferedFile stream(f);
      Surface().WriteTIN(f, &stream, form, 0, 0);
      stream.Flush();
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  std::remove(path.c_str());
}

const std::string& PlainTextFile() {
  static const std::string path = [] {
    std::string p = BenchPath(".xyz");
    std::FILE* f = std::fopen(p.c_str(), "w");
    ZnTIN& t = Surface();
    for (int id = t.Points().Next(0); id; id = t.Points().Next(id)) {
      const ZnPoint* q = t.GetPoint(id);
      std::fprintf(f, "%.8f %.8f %.8f\n", q->x, q->y, q->z);
    }
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_PlainTextWrite(benchmark::State& state) {
  ZnTIN& t = Surface();
  std::string path = BenchPath("plain.xyz");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (int id = t.Points().Next(0); id; id = t.Points().Next(id)) {
      const ZnPoint* q = t.GetPoint(id);
      std::fprintf(f, "%.8f %.8f %.8f\n", q->x, q->y, q->z);
    }
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
  std::remove(path.c_str());
}

void BM_PlainTextRead(benchmark::State& state) {
  const std::string& path = PlainTextFile();
  long size = FileSize(path);
  std::vector<double> xyz;
  for (auto _ : state) {
    xyz.clear();
    std::FILE* f = std::fopen(path.c_str(), "r");
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      char* at = line;
      for (int k = 0; k < 3; ++k) xyz.push_back(std::strtod(at, &at));
    }
    std::fclose(f);
    benchmark::DoNotOptimize(xyz.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
}

// Arguments: 0 text, 1 full binary, 2 compact binary.
BENCHMARK(BM_RawRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RawReadSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSegments)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Save)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainTextWrite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainTextRead)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

// The floor under any load of this surface: the file's bytes read as
// BM_RawRead reads them, then the surface's elements written with nothing
// else done (element_floor.h). Bytes per second are of the file of the
// given form, as for the loads. Argument fresh: 1 writes the elements into
// memory new to the process each time (as a load into a new surface does),
// 0 into memory written before.
#include "element_floor.h"

namespace {

void BM_ElementFloor(benchmark::State& state) {
  const std::string& file = FormFile(int(state.range(0)));
  bool fresh = state.range(1) != 0;
  long size = FileSize(file);
  std::vector<char> buffer(std::size_t(size) + 1);
  ZnTIN& t = Surface();
  element_floor::SurfaceCounts counts{std::size_t(t.CountPoints()), std::size_t(t.CountEdges()),
                                      std::size_t(t.CountTriangles())};
  element_floor::TimeWrites(
      state, element_floor::SurfaceBytes(counts), fresh,
      [&] {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), f));
        std::fclose(f);
      },
      [&](std::byte* memory) { element_floor::WriteSurface(memory, counts); });
  state.SetBytesProcessed(state.iterations() * size);
}

// Arguments: form (1 full binary, 2 compact binary), fresh memory (0, 1).
BENCHMARK(BM_ElementFloor)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"form", "fresh"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
