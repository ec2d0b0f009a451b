// The simplifier's own mesh: vertices and faces in flat blocks
// (`MxBlockModel`), and the faces around each vertex with the edge collapse
// (`MxStdModel`). Indexes are 0-based.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tin/mx_slot_lists.h"

struct MxVertex {
  double x = 0, y = 0, z = 0;
  char tag = '0';  // '1': constrained, never moves
  bool used = true;
};

struct MxFace {
  int32_t v[3] = {0, 0, 0};
  bool valid = true;
  bool Has(int32_t vertex) const { return v[0] == vertex || v[1] == vertex || v[2] == vertex; }
};

class MxBlockModel {
 public:
  // Room for the given counts; the blocks grow past them.
  MxBlockModel(int vertexRoom, int faceRoom);
  virtual ~MxBlockModel() = default;

  int32_t AddVertex(double x, double y, double z, char tag = '0');
  int32_t AddFace(int32_t a, int32_t b, int32_t c);
  // Keeps the numbering of the following vertices.
  void MarkUnused(int32_t vertex) { vertices_[std::size_t(vertex)].used = false; }

  int VertexCount() const { return int(vertices_.size()); }
  int FaceCount() const { return int(faces_.size()); }
  int ValidFaceCount() const { return validFaces_; }
  MxVertex& Vertex(int32_t i) { return vertices_[std::size_t(i)]; }
  const MxVertex& Vertex(int32_t i) const { return vertices_[std::size_t(i)]; }
  MxFace& Face(int32_t i) { return faces_[std::size_t(i)]; }
  const MxFace& Face(int32_t i) const { return faces_[std::size_t(i)]; }

 protected:
  std::vector<MxVertex> vertices_;
  std::vector<MxFace> faces_;
  int validFaces_ = 0;
};

class MxStdModel : public MxBlockModel {
 public:
  using MxBlockModel::MxBlockModel;

  // Lists the faces around every vertex; call once the faces are in.
  void BuildNeighbours();
  // Valid until the next collapse.
  std::span<const int32_t> FacesAround(int32_t vertex) const { return around_.Items(vertex); }
  // Starts reading the list of faces around a vertex: its record, then
  // (once that is in) the list itself.
  void PrefetchAroundRecord(int32_t vertex) const { around_.PrefetchRecord(vertex); }
  void PrefetchAround(int32_t vertex) const { around_.PrefetchItems(vertex); }
  // Moves `keep` to (x, y, z) and merges `gone` into it: faces holding
  // both vanish, the others of `gone` now use `keep`.
  void Collapse(int32_t keep, int32_t gone, double x, double y, double z);

 private:
  MxSlotLists around_;
};
