// The least memory the surface and solid-model elements can take, and the
// least work of building them: each element's fields in their order with
// natural alignment, one pointer for each element's slot in its container
// (ids are container positions; the elements live in pools) and nothing
// else (no pool rows, no point index, no slack in the connect lists). A
// loader or a triangulation that builds these elements must at least write
// these bytes, so timing the writes alone, with no parsing and no
// searching, bounds the speed of any of them, and their size bounds its
// memory from below.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace element_floor {

// The fields every element starts with: dispatch pointer, id, reference
// count, pooled flag, value count and link word. Packed to their 20 bytes
// so that the next field may sit in what would be tail padding, as it
// does in a derived class.
struct __attribute__((packed, aligned(4))) TopoFields {
  const void* dispatch;
  int32_t id;
  int16_t refs;
  uint8_t pooled, valueCount;
  uint32_t link;
};
static_assert(sizeof(TopoFields) == 20);

// A point: object fields (dispatch pointer, id, reference count, pooled
// flag), value count and link word, the connect list (storage, count,
// capacity), output mark, category, last triangle, work field, x, y, z.
struct Point {
  TopoFields topo;
  int32_t* connect;
  int32_t connectCount, connectCapacity;
  uint8_t mark, category;
  int32_t lastTriangle, work;
  double x, y, z;
};
static_assert(sizeof(Point) == 80);

// A surface edge: object and topology fields, two point ids, four mark
// bytes, the triangles on its two sides.
struct UniEdge {
  TopoFields topo;
  int32_t first, second;
  uint8_t mark, mark2, cell, flags;
  int32_t negativeSide, positiveSide;
};
static_assert(sizeof(UniEdge) == 40);

// A surface triangle: object and topology fields, output mark, colour,
// three edge references, category, two cached edge and three cached
// vertex pointers.
struct Tri {
  TopoFields topo;
  uint8_t mark;
  int16_t colour;
  int32_t edges[3];
  uint8_t category;
  const void* edgeCache[2];
  const void* vertexCache[3];
};
static_assert(sizeof(Tri) == 80);

// A model edge: the surface edge's fields up to the mark bytes, its list of
// shapes (storage, count, capacity) and its value.
struct ModelEdge {
  TopoFields topo;
  int32_t first, second;
  uint8_t mark, mark2, cell, flags;
  void** shapes;
  int32_t shapeCount, shapeCapacity;
  double value;
};
static_assert(sizeof(ModelEdge) == 56);

// An item of an edge's shape list: a bare object whose id is the shape id.
struct ShapeItem {
  const void* dispatch;
  int32_t id;
  int16_t refs;
  uint8_t pooled;
};
static_assert(sizeof(ShapeItem) == 16);

// A model face: object and topology fields, output mark, colour, its list
// of edge references (storage, count, capacity) and kind; the references
// themselves are counted at 4 bytes each.
struct Shape {
  TopoFields topo;
  uint8_t mark;
  int16_t colour;
  int32_t* edges;
  int32_t edgeCount, edgeCapacity;
  uint8_t kind;
};
static_assert(sizeof(Shape) == 48);

struct SurfaceCounts {
  std::size_t points, edges, triangles;
};

// Points, then two connect ids per edge, then edges, then triangles, then
// the container slots of all three.
inline std::size_t SurfaceBytes(const SurfaceCounts& c) {
  return c.points * sizeof(Point) + 2 * c.edges * sizeof(int32_t) + c.edges * sizeof(UniEdge) +
         c.triangles * sizeof(Tri) + (c.points + c.edges + c.triangles) * sizeof(void*);
}

// Writes every field of every element into `memory` (SurfaceBytes long).
// The values are cheap functions of the index: only the stores count.
inline void WriteSurface(std::byte* memory, const SurfaceCounts& c) {
  static const int kDispatch = 0;
  auto* points = reinterpret_cast<Point*>(memory);
  auto* connect = reinterpret_cast<int32_t*>(points + c.points);
  auto* edges = reinterpret_cast<UniEdge*>(connect + 2 * c.edges);
  auto* tris = reinterpret_cast<Tri*>(edges + c.edges);
  auto* slots = reinterpret_cast<const void**>(tris + c.triangles);
  std::size_t perPoint = c.points ? 2 * c.edges / c.points : 0;
  for (std::size_t i = 0; i < c.points; ++i)
    points[i] = Point{{&kDispatch, int32_t(i + 1), 0, 1, 3, 0}, connect + i * perPoint,
                      int32_t(perPoint), int32_t(perPoint), 1, 1, -1, 0, double(i), double(i), 0.5};
  for (std::size_t i = 0; i < 2 * c.edges; ++i) connect[i] = int32_t(i / 2 + 1);
  for (std::size_t i = 0; i < c.edges; ++i)
    edges[i] = UniEdge{{&kDispatch, int32_t(i + 1), 0, 1, 2, 0}, int32_t(i % c.points + 1),
                       int32_t((i + 1) % c.points + 1), 0, 1, 0, 0, -int32_t(i / 2 + 1), int32_t(i / 2 + 2)};
  for (std::size_t i = 0; i < c.triangles; ++i) {
    auto e = int32_t(i % c.edges + 1);
    tris[i] = Tri{{&kDispatch, int32_t(i + 1), 0, 1, 3, 0}, 0, 0, {e, -e, e}, 1,
                  {edges + e - 1, edges + e - 1}, {points, points, points}};
  }
  for (std::size_t i = 0; i < c.points; ++i) *slots++ = points + i;
  for (std::size_t i = 0; i < c.edges; ++i) *slots++ = edges + i;
  for (std::size_t i = 0; i < c.triangles; ++i) *slots++ = tris + i;
}

struct ModelCounts {
  std::size_t points, edges, shapeItems, shapes, edgeRefs;
};

// Points, edges, the edges' shape items with a list slot each, shapes,
// their edge references, then the container slots of points, edges and
// shapes.
inline std::size_t ModelBytes(const ModelCounts& c) {
  return c.points * sizeof(Point) + c.edges * sizeof(ModelEdge) +
         c.shapeItems * (sizeof(ShapeItem) + sizeof(void*)) + c.shapes * sizeof(Shape) +
         c.edgeRefs * sizeof(int32_t) + (c.points + c.edges + c.shapes) * sizeof(void*);
}

inline void WriteModel(std::byte* memory, const ModelCounts& c) {
  static const int kDispatch = 0;
  auto* points = reinterpret_cast<Point*>(memory);
  auto* edges = reinterpret_cast<ModelEdge*>(points + c.points);
  auto* items = reinterpret_cast<ShapeItem*>(edges + c.edges);
  auto* slots = reinterpret_cast<void**>(items + c.shapeItems);
  auto* shapes = reinterpret_cast<Shape*>(slots + c.shapeItems);
  auto* refs = reinterpret_cast<int32_t*>(shapes + c.shapes);
  auto* containerSlots = reinterpret_cast<const void**>(refs + c.edgeRefs);
  std::size_t itemsPerEdge = c.edges ? c.shapeItems / c.edges : 0;
  std::size_t refsPerShape = c.shapes ? c.edgeRefs / c.shapes : 0;
  for (std::size_t i = 0; i < c.points; ++i)
    points[i] = Point{{&kDispatch, int32_t(i + 1), 0, 1, 3, 0}, nullptr, 0, 0, 1, 1, -1, 0, double(i),
                      double(i), 0.5};
  for (std::size_t i = 0; i < c.edges; ++i)
    edges[i] = ModelEdge{{&kDispatch, int32_t(i + 1), 0, 1, 3, 0}, int32_t(i % c.points + 1),
                         int32_t((i + 1) % c.points + 1), 0, 1, 0, 0,
                         reinterpret_cast<void**>(slots + i * itemsPerEdge), int32_t(itemsPerEdge),
                         int32_t(itemsPerEdge), 0.0};
  for (std::size_t i = 0; i < c.shapeItems; ++i) {
    items[i] = ShapeItem{&kDispatch, int32_t(i / 2 + 1), 0, 0};
    slots[i] = items + i;
  }
  for (std::size_t i = 0; i < c.shapes; ++i)
    shapes[i] = Shape{{&kDispatch, int32_t(i + 1), 0, 1, 3, 0}, 0, 1, refs + i * refsPerShape,
                      int32_t(refsPerShape), int32_t(refsPerShape), 3};
  for (std::size_t i = 0; i < c.edgeRefs; ++i) refs[i] = int32_t(i % c.edges + 1);
  for (std::size_t i = 0; i < c.points; ++i) *containerSlots++ = points + i;
  for (std::size_t i = 0; i < c.edges; ++i) *containerSlots++ = edges + i;
  for (std::size_t i = 0; i < c.shapes; ++i) *containerSlots++ = shapes + i;
}

// Times before() (reading the file, say) then write(memory) over `bytes`:
// into memory new to the process each time when `fresh` (released
// untimed, as a teardown is not part of a load), else into one block
// written once before the loop.
template <class Before, class Write>
void TimeWrites(benchmark::State& state, std::size_t bytes, bool fresh, Before before, Write write) {
  std::unique_ptr<std::byte[]> kept;
  if (!fresh) {
    kept.reset(new std::byte[bytes]);
    write(kept.get());
  }
  for (auto _ : state) {
    before();
    std::unique_ptr<std::byte[]> memory(fresh ? new std::byte[bytes] : nullptr);
    std::byte* target = fresh ? memory.get() : kept.get();
    write(target);
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
    if (fresh) {
      state.PauseTiming();
      memory.reset();
      state.ResumeTiming();
    }
  }
  state.counters["element_MB"] = double(bytes) / 1e6;
}

}  // namespace element_floor
