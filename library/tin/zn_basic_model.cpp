/*
 * Creates and frees a model's points, edges and shapes, from fixed-size pools once MakePools has
 * run and from the heap before that. Pool exhaustion sets the low-memory flag. A pooled object's
 * storage goes back only when its last reference is released and the pool is not frozen. The
 * triangle index is rebuilt whole whenever it is missing or reports that it needs rebuilding.
 */
#include "tin/zn_basic_model.h"

#include <new>

ZnBasicModel::ZnBasicModel() : workQueue_(std::make_unique<ZnQueueLong>()), points_(3, 40) {}

// The pools are members declared after the lists, so they would go first:
// the lists are emptied here, while the pools still hold the objects.
ZnBasicModel::~ZnBasicModel() {
  shapes_.Clear();
  edges_.Clear();
  points_.ClearAll();
}

std::size_t ZnBasicModel::GetMemoryUsed() const {
  std::size_t bytes = sizeof(*this) + points_.GetMemoryUsed() + edges_.StorageSize() +
                      shapes_.StorageSize();
  for (const auto* pool : {pointPool_.get(), edgePool_.get(), shapePool_.get()})
    if (pool) bytes += pool->GetMemoryUsed();
  if (triangleIndex_) bytes += triangleIndex_->GetMemoryUsed();
  return bytes;
}

void* ZnBasicModel::TakeStorage(ZnAllocator* pool) {
  void* storage = pool->Allocate();
  // Nothing here clears the flag after a later success; SetLowMemory does.
  if (!storage) lowMemory_ = 1;
  return storage;
}

void ZnBasicModel::Free(ZnAllocator* pool, ZnTopoObject* object) {
  if (!object) return;
  bool pooled = object->IsPooled();
  // The count is read before Release, which may destroy the object; storage returns to the pool
  // only when this call dropped the last reference.
  bool last = object->GetRefCount() <= 1;
  object->Release();
  if (pooled && last && pool) pool->Free(object);
}

ZnPoint* ZnBasicModel::NewPoint(double x, double y, double z) {
  if (!pointPool_) return new ZnPoint(x, y, z);
  void* storage = TakeStorage(pointPool_.get());
  if (!storage) return nullptr;
  auto* point = new (storage) ZnPoint(x, y, z);
  point->SetPooled(true);
  return point;
}

void ZnBasicModel::FreePoint(ZnPoint* point) { Free(pointPool_.get(), point); }
void ZnBasicModel::FreeEdge(ZnBasicEdge* edge) { Free(edgePool_.get(), edge); }
void ZnBasicModel::FreeShape(ZnBasicShape* shape) { Free(shapePool_.get(), shape); }

void ZnBasicModel::MakePools(std::size_t pointSize, std::size_t edgeSize, std::size_t shapeSize) {
  pointPool_ = std::make_unique<ZnAllocator>(pointSize);
  edgePool_ = std::make_unique<ZnAllocator>(edgeSize);
  shapePool_ = std::make_unique<ZnAllocator>(shapeSize);
}

void ZnBasicModel::FreezePools(bool frozen) {
  for (auto* pool : {pointPool_.get(), edgePool_.get(), shapePool_.get()})
    if (pool) pool->Freeze(frozen);
}

void ZnBasicModel::ReleasePools() {
  pointPool_.reset();
  edgePool_.reset();
  shapePool_.reset();
}

void ZnBasicModel::BuildTriangleIndex() {
  // For example, 400 shapes give an index with room for 400 * 5 / 4 + 10 = 510 entries.
  int capacity = CountShapes() * 5 / 4 + 10;
  triangleIndex_ = std::make_unique<RegionQuadTree>(capacity);
  for (int id = shapes_.Next(0); id; id = shapes_.Next(id)) EnterTriangleExtent(id);
}

void ZnBasicModel::IndexTriangle(int32_t id) {
  if (!triangleIndex_ || triangleIndex_->NeedsRebuild()) {
    BuildTriangleIndex();  // enters every triangle, this one included
    return;
  }
  EnterTriangleExtent(id);
}

// The base model enters nothing, so every id reports having no extent.
bool ZnBasicModel::EnterTriangleExtent(int32_t) { return false; }
