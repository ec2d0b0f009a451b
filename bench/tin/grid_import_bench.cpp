// Grid import through the temporary-file store (with the default windows and
// with those of the memory policy) against the in-memory store: a
// 4000 x 4000 binary grid (12-byte nodes, 192 MB) read into each store,
// then walked cell by cell as the surface import walks it, beside a plain
// read of the file's bytes. A smaller grid goes all the way into a surface.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tin/elevation_grid.h"
#include "tin/zn_tin.h"

namespace {

std::string BenchPath(int n) {
  return "/tmp/zn_bench_grid_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".grd";
}

void PutDouble(std::vector<uint8_t>& out, std::size_t at, double value) {
  std::memcpy(out.data() + at, &value, 8);  // the machine is little-endian
}

void PutInt32(std::vector<uint8_t>& out, std::size_t at, int32_t value) {
  std::memcpy(out.data() + at, &value, 4);
}

// A binary grid of n x n cells over a gently rolling surface, written once.
const std::string& GridFile(int n) {
  static std::string paths[2];
  std::string& path = paths[n == 4000 ? 0 : 1];
  if (!path.empty()) return path;
  path = BenchPath(n);
  std::vector<uint8_t> header(168, 0);
  std::memcpy(header.data(), "BMGD", 4);
  PutDouble(header, 100, 1.0);
  PutDouble(header, 108, 1.0);
  PutInt32(header, 116, n);
  PutInt32(header, 120, n);
  PutInt32(header, 124, 168);
  header[132] = 12;
  header[142] = 528 & 0xff;
  header[143] = 528 >> 8;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(header.data(), 1, header.size(), f);
  std::vector<uint8_t> row(std::size_t(n + 1) * 12, 0);
  for (int r = 0; r <= n; ++r) {
    for (int c = 0; c <= n; ++c) {
      double z = 100 + 0.01 * c + 0.02 * r + ((c * 7 + r * 13) % 17) * 0.1;
      PutDouble(row, std::size_t(c) * 12, z);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
  return path;
}

// A machine with 256 MB available: a 4000 x 4000 grid (256 MB of nodes)
// does not fit its share, and the window comes out at 131072 nodes.
GridMachineMemory SmallMachine() {
  return GridMachineMemory{uint64_t(1) << 47, uint64_t(1) << 34, uint64_t(256) << 20, 30};
}

// The stores compared: memory forced; the temporary file with the default
// window sizes (a budget of one node); the temporary file with the window
// sizes the memory policy gives on SmallMachine. Mode -1 sets the store up
// at once and never reads in place.
enum StoreCase { kTempDefault = 0, kMemory = 1, kTempMachine = 2 };

ElevationGrid* Open(const std::string& path, int store) {
  GridPolicy() = ElevationGridPolicy{};
  if (store == kTempDefault) {
    GridPolicy().followMachine = false;
    GridPolicy().memoryBudget = 1;
  } else if (store == kTempMachine) {
    GridPolicy().machineMemory = SmallMachine;
  }
  // Nothing on the console: the reading meter would land in the figures.
  auto silent = [](const char*, long) {};
  return OpenGrid(path.c_str(), silent, store == kMemory ? 1 : -1, nullptr, false);
}

const char* StoreLabel(int store) {
  return store == kMemory        ? "memory store"
         : store == kTempDefault ? "temporary-file store, default windows"
                                 : "temporary-file store, windows of a 256 MB machine";
}

// The nodes the surface import reads for every cell.
double WalkCells(ElevationGrid* grid) {
  double sum = 0;
  for (int64_t i = 0, n = GridNodeCount(grid); i < n; ++i) {
    int64_t up = GridUpperNeighbour(grid, i), right = GridRightNeighbour(grid, i);
    int64_t upRight = up < 0 ? -1 : GridRightNeighbour(grid, up);
    for (int64_t k : {up, i, right, upRight})
      if (k >= 0) sum += GetGridNode(grid, k).value;
  }
  return sum;
}

void BM_RawRead(benchmark::State& state) {
  const std::string& path = GridFile(4000);
  std::vector<char> buffer(1 << 20);
  int64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) bytes += int64_t(got);
    std::fclose(f);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenGrid(benchmark::State& state) {
  const std::string& path = GridFile(4000);
  int store = int(state.range(0));
  int64_t nodes = 0;
  for (auto _ : state) {
    ElevationGrid* grid = Open(path, store);
    if (!grid) {
      state.SkipWithError("grid not opened");
      return;
    }
    nodes += GridNodeCount(grid);
    ReleaseGrid(grid);
  }
  state.SetItemsProcessed(nodes);
  state.SetLabel(StoreLabel(store));
}
BENCHMARK(BM_OpenGrid)
    ->Arg(kMemory)
    ->Arg(kTempDefault)
    ->Arg(kTempMachine)
    ->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_OpenAndWalkCells(benchmark::State& state) {
  const std::string& path = GridFile(4000);
  int store = int(state.range(0));
  int64_t nodes = 0, misses = 0;
  for (auto _ : state) {
    ElevationGrid* grid = Open(path, store);
    benchmark::DoNotOptimize(WalkCells(grid));
    nodes += GridNodeCount(grid);
    misses = grid->misses;
    ReleaseGrid(grid);
  }
  state.SetItemsProcessed(nodes);
  state.counters["misses"] = double(misses);
  state.SetLabel(StoreLabel(store));
}
BENCHMARK(BM_OpenAndWalkCells)
    ->Arg(kMemory)
    ->Arg(kTempDefault)
    ->Arg(kTempMachine)
    ->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole import into a surface (points and edges, no triangles) of a
// 500 x 500 grid: the surface's own work dominates either store.
void BM_ImportGridToSurface(benchmark::State& state) {
  const std::string& path = GridFile(500);
  int store = int(state.range(0));
  int64_t nodes = 0;
  for (auto _ : state) {
    ElevationGrid* grid = Open(path, store);
    ZnTIN tin;
    tin.SetQuiet(true);
    tin.ImportGrid(grid, 0, 0, 0, 1);
    nodes += GridNodeCount(grid);
    ReleaseGrid(grid);
  }
  state.SetItemsProcessed(nodes);
  state.SetLabel(StoreLabel(store));
}
BENCHMARK(BM_ImportGridToSurface)->Arg(kMemory)->Arg(kTempDefault)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(BenchPath(4000).c_str());
  std::remove(BenchPath(500).c_str());
  return 0;
}
