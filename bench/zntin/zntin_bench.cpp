// zntin triangulate of a 1M-point point list: the parse, triangulate and
// write phases apart, and the whole command end to end. The point file is
// generated once per run in the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "zntin/command_line.h"
#include "zntin/commands.h"
#include "zntin/output_file.h"
#include "zntin/point_list.h"
#include "zntin/surface_input.h"
#include "zntin/surface_output.h"

namespace {

// Point count for the generated file; every benchmark below reads the same one-million-line file.
constexpr int kPoints = 1000000;

// Owns the benchmark's temporary folder: the constructor writes the point file and records its
// size, and the destructor removes the folder together with every output the Write and EndToEnd
// benchmarks left in it.
struct Files {
  std::filesystem::path folder;
  std::string points;
  uint64_t bytes = 0;
  Files() {
    folder = std::filesystem::temp_directory_path() / ("zntin-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    points = (folder / "survey.xyz").string();
    std::ofstream out(points, std::ios::binary);
    // A fixed seed gives the same points on every run, so timings of different runs compare.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> coordinate(0, 5000);
    char line[96];
    std::string block;
    for (int i = 0; i < kPoints; ++i) {
      // x falls in [480000, 485000) and y in [6200000, 6205000); z follows a smooth sine-cosine
      // surface and always stays between 90 and 150.
      double x = 480000 + coordinate(random), y = 6200000 + coordinate(random);
      double z = 120 + 30 * std::sin(x / 700) * std::cos(y / 900);
      int n = std::snprintf(line, sizeof line, "%.3f %.3f %.3f\n", x, y, z);
      block.append(line, std::size_t(n));
      if (block.size() > (1 << 20)) out << block, block.clear();
    }
    out << block;
    out.close();
    bytes = std::filesystem::file_size(points);
  }
  ~Files() { std::filesystem::remove_all(folder); }
};

// Built on the first call, which each benchmark makes before its timed loop, so generating the
// file is never timed; destroyed at program exit.
Files& TheFiles() {
  static Files files;
  return files;
}

void Parse(benchmark::State& state) {
  Files& files = TheFiles();
  for (auto _ : state) {
    std::vector<ZnPoint3> points = zntin::ReadPointList(files.points);
    benchmark::DoNotOptimize(points.data());
  }
  // Throughput counts the whole file once per iteration: 3 iterations of a file of B bytes report
  // 3·B bytes.
  state.SetBytesProcessed(int64_t(state.iterations() * files.bytes));
  state.counters["file_MB"] = double(files.bytes) / 1e6;
}
BENCHMARK(Parse)->Unit(benchmark::kMillisecond)->Iterations(3);

void Triangulate(benchmark::State& state) {
  // Points are parsed once outside the loop, so only building the surface is timed; each iteration
  // starts from a new empty surface.
  std::vector<ZnPoint3> points = zntin::ReadPointList(TheFiles().points);
  for (auto _ : state) {
    std::unique_ptr<ZnTIN> surface = zntin::NewSurface();
    zntin::TriangulatePoints(*surface, points, {}, false);
    state.counters["triangles"] = surface->CountTriangles();
  }
}
BENCHMARK(Triangulate)->Unit(benchmark::kMillisecond)->Iterations(1);

void Write(benchmark::State& state, const char* extension) {
  Files& files = TheFiles();
  std::vector<ZnPoint3> points = zntin::ReadPointList(files.points);
  std::unique_ptr<ZnTIN> surface = zntin::NewSurface();
  zntin::TriangulatePoints(*surface, points, {}, false);
  std::string output = (files.folder / (std::string("out.") + extension)).string();
  // WriteSurface takes its options from a parsed command line, here a convert from the point file
  // to the output path.
  zntin::CommandLine line = zntin::ParseCommandLine({"convert", files.points, output});
  for (auto _ : state) {
    zntin::OutputFile file(output, {files.points});
    zntin::WriteSurface(file, *surface, line);
  }
  // Read after the loop, so it reports the size of the file the last iteration wrote.
  state.counters["output_MB"] = double(std::filesystem::file_size(output)) / 1e6;
}
BENCHMARK_CAPTURE(Write, obj, "obj")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Write, stl, "stl")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Write, tin, "tin")->Unit(benchmark::kMillisecond)->Iterations(1);

void EndToEnd(benchmark::State& state, const char* extension) {
  Files& files = TheFiles();
  std::string output = (files.folder / (std::string("e2e.") + extension)).string();
  for (auto _ : state) {
    int status = zntin::RunZntin({"triangulate", "--quiet", files.points, output});
    // A nonzero exit status marks the benchmark as failed instead of reporting its time.
    if (status != 0) state.SkipWithError("zntin triangulate failed");
  }
}
BENCHMARK_CAPTURE(EndToEnd, tin, "tin")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
