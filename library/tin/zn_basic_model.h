// A container of points, edges and shapes with its element pools, point
// index and triangle index: the common base of surfaces and solid models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "containers/zn_list_long.h"
#include "tin/region_quad_tree.h"
#include "tin/zn_allocator.h"
#include "tin/zn_basic_edge.h"
#include "tin/zn_basic_shape.h"
#include "tin/zn_kd_tree.h"
#include "tin/zn_point.h"
#include "tin/zn_topo_list.h"
#include "tin/zn_topo_object.h"

class ZnBasicModel : public ZnTopoObject {
 public:
  ZnBasicModel();
  ~ZnBasicModel() override;

  std::size_t GetSize() const override { return sizeof(*this); }
  // The point index, the edge and shape lists and the pools.
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnBasicModel"; }
  void DestroyInPlace() override { this->~ZnBasicModel(); }

  virtual int32_t FindClosestPoint(double x, double y, double z, double radius) = 0;
  virtual int32_t FindClosestPoint(const ZnPoint& point, double radius) = 0;
  virtual int32_t FindPoint(double x, double y, double z) = 0;
  virtual int32_t FindPoint(const ZnPoint& point) = 0;
  virtual int32_t AddPoint(double x, double y, double z, double factor = 1.0) = 0;
  virtual int32_t AddEdge(int32_t a, int32_t b, double value = 0) = 0;
  // A point from the point pool (marked pooled), or from the heap when the
  // model has no pool; null, with the low-memory flag set, when the pool is
  // exhausted.
  virtual ZnPoint* NewPoint(double x, double y, double z);
  // Release the object; a pooled one's storage goes back to its pool once
  // no one holds it.
  virtual void FreePoint(ZnPoint* point);
  virtual void FreeEdge(ZnBasicEdge* edge);
  virtual void FreeShape(ZnBasicShape* shape);
  // Discards the triangle index and enters every triangle into a new one
  // with room for count * 5 / 4 + 10 entries.
  virtual void BuildTriangleIndex();
  // Enters one triangle, rebuilding the index first when it is full.
  virtual void IndexTriangle(int32_t id);
  // Enters the plan box of a triangle's vertices; false when it has none.
  virtual bool EnterTriangleExtent(int32_t id);

  ZnPoint* GetPoint(int32_t id) const { return points_.Get(id); }
  ZnBasicEdge* GetEdge(int32_t id) const { return edges_.Get(id); }
  ZnBasicShape* GetShape(int32_t id) const { return shapes_.Get(id); }
  ZnKdTree& Points() { return points_; }
  const ZnKdTree& Points() const { return points_; }
  ZnTopoList<ZnBasicEdge>& Edges() { return edges_; }
  const ZnTopoList<ZnBasicEdge>& Edges() const { return edges_; }
  ZnTopoList<ZnBasicShape>& Shapes() { return shapes_; }
  const ZnTopoList<ZnBasicShape>& Shapes() const { return shapes_; }
  int CountPoints() const { return points_.CountItems(); }
  int CountEdges() const { return edges_.CountItems(); }
  int CountShapes() const { return shapes_.CountItems(); }
  ZnQueueLong& WorkQueue() { return *workQueue_; }

  bool IsLowMemory() const { return lowMemory_ != 0; }
  void SetLowMemory(bool on) { lowMemory_ = on ? 1 : 0; }
  RegionQuadTree* GetTriangleIndex() const { return triangleIndex_.get(); }
  void DropTriangleIndex() { triangleIndex_.reset(); }
  ZnAllocator* PointPool() const { return pointPool_.get(); }
  ZnAllocator* EdgePool() const { return edgePool_.get(); }
  ZnAllocator* ShapePool() const { return shapePool_.get(); }

 protected:
  // Storage from a pool: null (and the low-memory flag) when it is spent.
  void* TakeStorage(ZnAllocator* pool);
  static void Free(ZnAllocator* pool, ZnTopoObject* object);
  // Creates the three pools for the given element sizes (replacing any).
  void MakePools(std::size_t pointSize, std::size_t edgeSize, std::size_t shapeSize);
  void FreezePools(bool frozen);
  void ReleasePools();

  ZnTopoList<ZnBasicEdge> edges_;
  ZnTopoList<ZnBasicShape> shapes_;
  std::unique_ptr<ZnQueueLong> workQueue_;
  ZnKdTree points_;
  std::unique_ptr<ZnAllocator> pointPool_, edgePool_, shapePool_;
  int32_t lowMemory_ = 0;
  std::unique_ptr<RegionQuadTree> triangleIndex_;
};
