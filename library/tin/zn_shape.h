// A model face, line or point: a list of signed edge references and a kind.
// Solid models use it; surfaces do not.
#pragma once

#include <cstdint>

#include "tin/geometry_constants.h"
#include "tin/shape_edge_list.h"
#include "tin/zn_basic_shape.h"

class ZnBasicModel;

class ZnShape : public ZnBasicShape {
 public:
  static constexpr uint8_t kLine = 1;
  static constexpr uint8_t kPoint = 5;

  explicit ZnShape(int16_t modelColour = 0) { colour = modelColour; }

  std::size_t GetSize() const override { return sizeof(*this); }
  std::size_t GetMemoryUsed() const override;
  const char* GetClassName() const override { return "ZnShape"; }
  void DestroyInPlace() override { this->~ZnShape(); }
  // The i-th edge reference (from 0); 0.0 beyond the list.
  double GetValue(int index) const override;
  void AddConnect(int32_t signedEdge) override { edges.Add(signedEdge); }
  void RemoveConnect(int32_t signedEdge) override;

  // Extends the box by the shape's geometry: the ends of every edge it
  // holds (a line's and a point's first edge only) and, for a face, the
  // arcs of its bulged edges.
  void ExtendBoundingBox(const ZnBasicModel& model, ZnPoint3& min, ZnPoint3& max) const;
  // +1 when the shape runs along edge `edgeId` from its first to its second
  // point, -1 against it, 0 when the neighbouring edges do not tell;
  // `position` is the edge's slot in the list (0: the first slot holding it).
  int GetEdgeDirection(const ZnBasicModel& model, int32_t edgeId, int position = 0) const;

  ShapeEdgeList edges;
  // 1 a line, 5 a point, 4 and 6 triangle faces, anything else an outline face.
  uint8_t kind = 0;
  // Orientation spreads only between faces of one group.
  uint8_t group = 1;
};
