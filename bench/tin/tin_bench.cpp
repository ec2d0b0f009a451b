// Side-by-side figures for the surface foundations. Run from a Release
// build: build/bench/bin/bench_tin
#include <benchmark/benchmark.h>

#include <nanoflann.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <random>
#include <unordered_map>
#include <vector>

#include "tin/zn_allocator.h"
#include "tin/zn_tin.h"
#include "tin/zn_uni_edge.h"

namespace {

// Every point set has this many points; the benchmarks below check against it and report it as
// items processed per iteration.
constexpr int kPoints = 1000000;
// Merge distance for the hash grid: it is also the grid's cell side, so a point at x = 2.5e-6
// falls in cell 2.
constexpr double kTolerance = 1e-6;

// Builds the set for a seed on first use and keeps it in the static cache; a fixed mt19937_64 seed
// gives the same points on every run. References into an unordered_map stay valid when it
// rehashes, so the returned reference outlives later calls with other seeds.
const std::vector<ZnPoint3>& Points(unsigned seed) {
  static std::unordered_map<unsigned, std::vector<ZnPoint3>> cache;
  auto& points = cache[seed];
  // An empty entry means the set for this seed has not been generated yet.
  if (points.empty()) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> xy(0, 10000), z(0, 100);
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) points.push_back({xy(random), xy(random), z(random)});
  }
  return points;
}
// Data and queries use different seeds, so the query locations are a separate random set over the
// same 10000 x 10000 square.
const std::vector<ZnPoint3>& Data() { return Points(1); }
const std::vector<ZnPoint3>& Queries() { return Points(2); }

// ---- point insertion with merge search ------------------------------------

void BM_AddPoint_ZnTIN(benchmark::State& state) {
  // Only the AddPoint calls are timed; creating and deleting the surface happen with the timer
  // paused.
  const auto& points = Data();
  for (auto _ : state) {
    state.PauseTiming();
    auto* tin = new ZnTIN;
    state.ResumeTiming();
    for (const ZnPoint3& p : points) benchmark::DoNotOptimize(tin->AddPoint(p.x, p.y, p.z));
    state.PauseTiming();
    // If AddPoint merged any point into an earlier one, fewer than kPoints remain and the run is
    // marked as failed.
    if (tin->CountPoints() != kPoints) state.SkipWithError("points merged");
    delete tin;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// What a user would write: a hash map from tolerance-sized grid cells to
// the points in them, merging against the 3 x 3 cells around a location.
struct GridKey {
  // Cell indexes: the floor of each plan coordinate divided by kTolerance.
  int64_t x, y;
  bool operator==(const GridKey& o) const { return x == o.x && y == o.y; }
};
struct GridHash {
  std::size_t operator()(const GridKey& k) const {
    // Combines the two cell indexes into one value before std::hash.
    return std::hash<int64_t>()(k.x * 73856093 ^ k.y * 19349663);
  }
};
struct GridPoints {
  std::unordered_map<GridKey, std::vector<int32_t>, GridHash> cells;
  std::vector<ZnPoint3> points;
  // Returns the 1-based id of an earlier point within kTolerance in plan, or adds p and returns
  // its new id. Because the cell side equals the tolerance, any point within tolerance lies at
  // most one cell away on each axis, so the 3 x 3 block covers every candidate.
  int32_t Add(const ZnPoint3& p) {
    int64_t cx = int64_t(std::floor(p.x / kTolerance)), cy = int64_t(std::floor(p.y / kTolerance));
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells.find(GridKey{cx + dx, cy + dy});
        if (it == cells.end()) continue;
        for (int32_t id : it->second) {
          // Ids start at 1, so id - 1 indexes points.
          const ZnPoint3& q = points[std::size_t(id - 1)];
          // Squared plan distance; z takes no part in the merge.
          if ((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) <= kTolerance * kTolerance)
            return id;
        }
      }
    // The new id is the point's 1-based position in points, and it is filed only under its own
    // cell.
    points.push_back(p);
    int32_t id = int32_t(points.size());
    cells[GridKey{cx, cy}].push_back(id);
    return id;
  }
};

void BM_AddPoint_UnorderedMapGrid(benchmark::State& state) {
  // The same million points as BM_AddPoint_ZnTIN; no merge count is checked here.
  const auto& points = Data();
  for (auto _ : state) {
    state.PauseTiming();
    auto* grid = new GridPoints;
    state.ResumeTiming();
    for (const ZnPoint3& p : points) benchmark::DoNotOptimize(grid->Add(p));
    state.PauseTiming();
    delete grid;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// ---- build + 1M nearest-point queries -------------------------------------

struct Cloud {
  // Adaptor nanoflann reads the points through; only x and y are exposed, making a 2-D tree.
  const std::vector<ZnPoint3>* points;
  std::size_t kdtree_get_point_count() const { return points->size(); }
  double kdtree_get_pt(std::size_t i, std::size_t dim) const {
    return dim == 0 ? (*points)[i].x : (*points)[i].y;
  }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    // Returning false makes nanoflann compute the bounding box itself.
    return false;
  }
};
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<
    nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 2, uint32_t>;

void BM_BuildAndNearest_Nanoflann(benchmark::State& state) {
  const auto& points = Data();
  const auto& queries = Queries();
  Cloud cloud{&points};
  for (auto _ : state) {
    // A leaf size of 10; the tree's build is inside the timed region, as is every query.
    NanoTree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();
    uint64_t sum = 0;
    for (const ZnPoint3& q : queries) {
      uint32_t index = 0;
      double d2 = 0;
      const double location[2] = {q.x, q.y};
      // One nearest neighbour: its index and squared distance are written to index and d2.
      tree.knnSearch(location, 1, &index, &d2);
      // Summing the indexes and passing the sum to DoNotOptimize keeps the searches from being
      // optimized away.
      sum += index;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_BuildAndNearest_ZnKdTree(benchmark::State& state) {
  const auto& points = Data();
  const auto& queries = Queries();
  for (auto _ : state) {
    state.PauseTiming();
    auto* tin = new ZnTIN;
    state.ResumeTiming();
    // The tree is built by AddPoint, point by point, inside the timed region.
    for (const ZnPoint3& p : points) tin->AddPoint(p.x, p.y, p.z);
    uint64_t sum = 0;
    for (const ZnPoint3& q : queries) sum += uint64_t(tin->Points().FindClosest(q.x, q.y, q.z));
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    delete tin;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// The same with the build postponed: the points are listed first and the
// tree is built once, as a loader does.
void BM_BuildAndNearest_ZnKdTreePostponed(benchmark::State& state) {
  const auto& points = Data();
  const auto& queries = Queries();
  for (auto _ : state) {
    state.PauseTiming();
    auto* tin = new ZnTIN;
    state.ResumeTiming();
    // Delayed build must be set before the inserts, and EnsureBuilt must run before the first
    // FindClosest.
    tin->Points().SetDelayedBuild(kTolerance, true);
    for (const ZnPoint3& p : points) {
      // Points are created with NewPoint and inserted directly, without going through AddPoint.
      ZnPoint* point = tin->NewPoint(p.x, p.y, p.z);
      tin->Points().Insert(point, kTolerance);
    }
    tin->Points().EnsureBuilt(kTolerance);
    uint64_t sum = 0;
    for (const ZnPoint3& q : queries) sum += uint64_t(tin->Points().FindClosest(q.x, q.y, q.z));
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    delete tin;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// ---- pools against new/delete ----------------------------------------------

constexpr int kEdges = 3000000;

void BM_Edges_PoolAllocateAndBulkTeardown(benchmark::State& state) {
  for (auto _ : state) {
    // Each edge is built by placement new in pool storage and never destroyed one by one; the
    // pool's destruction at the end of the iteration releases everything at once.
    ZnAllocator pool(sizeof(ZnUniEdge));
    for (int i = 0; i < kEdges; ++i) {
      auto* edge = new (pool.Allocate()) ZnUniEdge(i, i + 1);
      edge->SetPooled(true);
      benchmark::DoNotOptimize(edge);
    }
    pool.Freeze(true);
  }  // the pool's rows are released here
  state.SetItemsProcessed(state.iterations() * kEdges);
}

void BM_Edges_PoolAllocateAndFreeEach(benchmark::State& state) {
  std::vector<ZnUniEdge*> edges(kEdges);
  for (auto _ : state) {
    ZnAllocator pool(sizeof(ZnUniEdge));
    for (int i = 0; i < kEdges; ++i) {
      edges[std::size_t(i)] = new (pool.Allocate()) ZnUniEdge(i, i + 1);
      edges[std::size_t(i)]->SetPooled(true);
    }
    // Each edge is released and its slot returned to the pool individually, the cost the bulk
    // teardown avoids.
    for (ZnUniEdge* edge : edges) {
      edge->Release();
      pool.Free(edge);
    }
  }
  state.SetItemsProcessed(state.iterations() * kEdges);
}

void BM_Edges_NewAndDelete(benchmark::State& state) {
  // The pointer vector is allocated outside the loop so its allocation is not timed.
  std::vector<ZnUniEdge*> edges(kEdges);
  for (auto _ : state) {
    for (int i = 0; i < kEdges; ++i) edges[std::size_t(i)] = new ZnUniEdge(i, i + 1);
    benchmark::DoNotOptimize(edges.data());
    for (ZnUniEdge* edge : edges) delete edge;
  }
  state.SetItemsProcessed(state.iterations() * kEdges);
}

// ---- a 1M-point surface: teardown and memory ------------------------------

constexpr int kSide = 1000;  // 1000 x 1000 points, 2 triangles per cell

ZnTIN* GridSurface() {
  auto* tin = new ZnTIN;
  // Point (row i, column j) gets x = j, y = i.
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) tin->AddPoint(j, i, (i * j) % 17);
  // Assumes AddPoint gave ids 1 upward in the order added: row 1, column 2 is 1 * 1000 + 2 + 1 =
  // 1003.
  auto id = [](int i, int j) { return int32_t(i * kSide + j + 1); };
  for (int i = 0; i + 1 < kSide; ++i)
    for (int j = 0; j + 1 < kSide; ++j) {
      int32_t a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), d = id(i + 1, j);
      // The diagonal a–c is shared by the cell's two triangles, so it is made once and passed to
      // both.
      int32_t diagonal = tin->AddEdge(a, c);
      tin->AddTriangle(tin->AddEdge(a, b), tin->AddEdge(b, c), diagonal, 0, 1);
      tin->AddTriangle(diagonal, tin->AddEdge(c, d), tin->AddEdge(d, a), 0, 1);
    }
  return tin;
}

void BM_Surface1M_BulkTeardown(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN* tin = GridSurface();
    // Only the delete is timed; building the grid is not.
    state.ResumeTiming();
    delete tin;
  }
}

// Every object released by itself, its storage returned to its pool.
void BM_Surface1M_ReleaseOneByOne(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN* tin = GridSurface();
    state.ResumeTiming();
    // Triangles first, then edges, then points; each is taken out of its list and its storage
    // handed back with the matching Free call.
    for (int id = tin->Shapes().Next(0); id; id = tin->Shapes().Next(id)) {
      ZnBasicShape* shape = tin->GetShape(id);
      tin->Shapes().Remove(id, false);
      tin->FreeShape(shape);
    }
    for (int id = tin->Edges().Next(0); id; id = tin->Edges().Next(id)) {
      ZnBasicEdge* edge = tin->GetEdge(id);
      tin->Edges().Remove(id, false);
      tin->FreeEdge(edge);
    }
    for (int id = tin->Points().Next(0); id; id = tin->Points().Next(id)) {
      ZnPoint* point = tin->GetPoint(id);
      // A point also leaves the search tree. The qualified call uses the ZnTopoList base's Remove
      // rather than one the point list may declare.
      tin->Points().RemoveFromTree(id);
      tin->Points().ZnTopoList<ZnPoint>::Remove(id, false);
      tin->FreePoint(point);
    }
    delete tin;
  }
}

// The same through the topology operations (each point's removal takes its
// edges and triangles with it).
void BM_Surface1M_RemovePointEach(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ZnTIN* tin = GridSurface();
    state.ResumeTiming();
    // Each RemovePoint also removes the edges and triangles at that point.
    for (int id = tin->Points().Next(0); id; id = tin->Points().Next(id)) tin->RemovePoint(id);
    delete tin;
  }
}

long ResidentBytes() {
  long pages = 0, resident = 0;
  // The first two fields of /proc/self/statm are program size and resident size, in pages; if the
  // file cannot be opened or parsed, the result is 0.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  // Pages are converted to bytes assuming 4096-byte pages.
  return resident * 4096;
}

// Memory of a 1M-point surface, object kind by object kind: resident bytes
// and GetMemoryUsed before and after each kind is added.
void BM_Surface1M_Memory(benchmark::State& state) {
  for (auto _ : state) {
    // Resident size and GetMemoryUsed are sampled before any points are added and after each kind
    // of object, so each delta covers one kind.
    long rss0 = ResidentBytes();
    auto* tin = new ZnTIN;
    std::size_t used0 = tin->GetMemoryUsed();
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) tin->AddPoint(j, i, 0);
    long rss1 = ResidentBytes();
    std::size_t used1 = tin->GetMemoryUsed();
    auto id = [](int i, int j) { return int32_t(i * kSide + j + 1); };
    std::vector<int32_t> diagonal;
    diagonal.reserve(std::size_t(kSide) * kSide);
    for (int i = 0; i + 1 < kSide; ++i)
      for (int j = 0; j + 1 < kSide; ++j) {
        int32_t a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), d = id(i + 1, j);
        // Five AddEdge calls per cell; edges below is whatever CountEdges reports afterwards, so
        // the per-edge figures divide by the edges actually kept.
        tin->AddEdge(a, b);
        tin->AddEdge(b, c);
        tin->AddEdge(c, d);
        tin->AddEdge(d, a);
        tin->AddEdge(a, c);
      }
    long rss2 = ResidentBytes();
    std::size_t used2 = tin->GetMemoryUsed();
    int edges = tin->CountEdges();
    for (int i = 0; i + 1 < kSide; ++i)
      for (int j = 0; j + 1 < kSide; ++j) {
        int32_t a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), d = id(i + 1, j);
        // Triangles look up the existing edges with FindEdge instead of adding new ones.
        int32_t ac = tin->FindEdge(a, c);
        tin->AddTriangle(tin->FindEdge(a, b), tin->FindEdge(b, c), ac, 0, 1);
        tin->AddTriangle(ac, tin->FindEdge(c, d), tin->FindEdge(d, a), 0, 1);
      }
    long rss3 = ResidentBytes();
    std::size_t used3 = tin->GetMemoryUsed();
    // If every AddTriangle adds one, this is 2 * 999 * 999 = 1 996 002.
    int triangles = tin->CountTriangles();
    // Per-object figures: for points, the delta divided by 1000 * 1000; for edges and triangles,
    // by their counts.
    state.counters["rss_per_point"] = double(rss1 - rss0) / kSide / kSide;
    state.counters["used_per_point"] = double(used1 - used0) / kSide / kSide;
    state.counters["rss_per_edge"] = double(rss2 - rss1) / edges;
    state.counters["used_per_edge"] = double(used2 - used1) / edges;
    state.counters["rss_per_triangle"] = double(rss3 - rss2) / triangles;
    state.counters["used_per_triangle"] = double(used3 - used2) / triangles;
    // Object sizes, for comparison with the measured per-object memory.
    state.counters["sizeof_point"] = sizeof(ZnPoint);
    state.counters["sizeof_edge"] = sizeof(ZnUniEdge);
    state.counters["sizeof_triangle"] = sizeof(ZnTri);
    state.counters["edges"] = edges;
    state.counters["triangles"] = triangles;
    delete tin;
  }
}

}  // namespace

// Every benchmark runs a fixed number of iterations; the per-item rates come from
// SetItemsProcessed in the bodies.
BENCHMARK(BM_AddPoint_ZnTIN)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddPoint_UnorderedMapGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndNearest_Nanoflann)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndNearest_ZnKdTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildAndNearest_ZnKdTreePostponed)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Edges_PoolAllocateAndBulkTeardown)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Edges_PoolAllocateAndFreeEach)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Edges_NewAndDelete)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Surface1M_BulkTeardown)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Surface1M_ReleaseOneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Surface1M_RemovePointEach)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Surface1M_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);
