// A surface triangle: three signed edge references (positive when the
// triangle runs along the edge's positive direction), with its first two
// edges and its three vertices cached once resolved.
#pragma once

#include <cstdint>

#include "tin/zn_basic_shape.h"

class ZnBasicModel;
class ZnPoint;
class ZnUniEdge;

class ZnTri : public ZnBasicShape {
 public:
  ZnTri() = default;
  ZnTri(int32_t e1, int32_t e2, int32_t e3) : edges{e1, e2, e3} {}

  std::size_t GetSize() const override { return sizeof(*this); }
  const char* GetClassName() const override { return "ZnTri"; }
  void DestroyInPlace() override { this->~ZnTri(); }
  // 0..2: the edge references; 0.0 for other indexes.
  double GetValue(int index) const override;
  // Replaces the reference of edge |oldAbsId| by `newSignedRef`; the cached
  // edge pointer follows for the first two references.
  virtual void ReplaceEdge(ZnBasicModel* model, int32_t oldAbsId, int32_t newSignedRef);
  // Copies the output mark, the colour and the category.
  virtual void CopyMarks(const ZnTri& other);

  // Forgets the cached edges and vertices (after the references changed).
  void DropCache() {
    cachedEdges[0] = cachedEdges[1] = nullptr;
    vertices[0] = vertices[1] = vertices[2] = nullptr;
  }
  bool IsResolved() const { return vertices[0] && vertices[1] && vertices[2]; }

  int32_t edges[3] = {0, 0, 0};
  uint8_t category = 1;
  ZnUniEdge* cachedEdges[2] = {nullptr, nullptr};
  ZnPoint* vertices[3] = {nullptr, nullptr, nullptr};
};
