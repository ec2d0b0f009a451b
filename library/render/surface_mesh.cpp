/*
 * Turns a surface's or solid model's triangles, given by point id, into indexed mesh arrays.
 * MeshBuilder numbers each point in the order it is first met. It keeps triangles only when all
 * three points exist. Finish then shifts x and y by the centre of the points' plan extent and
 * computes vertex normals.
 */
#include "render/surface_mesh.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "tin/zn_model.h"
#include "tin/zn_tin.h"

namespace {

// Collects triangles by point id and numbers the points as they are met.
class MeshBuilder {
 public:
  explicit MeshBuilder(ZnBasicModel& model) : model_(model) {}

  void AddTriangle(int32_t a, int32_t b, int32_t c) {
    // A triangle with any point id the model does not know is dropped whole.
    const ZnPoint* points[3] = {model_.GetPoint(a), model_.GetPoint(b), model_.GetPoint(c)};
    if (!points[0] || !points[1] || !points[2]) return;
    for (int32_t id : {a, b, c}) triangles_.push_back(VertexOf(id));
  }

  SurfaceMesh Finish() {
    SurfaceMesh out;
    // With no triangles kept, the mesh is empty and the origin stays (0, 0).
    if (ids_.empty()) return out;
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX;
    for (int32_t id : ids_) {
      // Every id in ids_ passed the GetPoint check in AddTriangle, so p is not null here.
      const ZnPoint* p = model_.GetPoint(id);
      minX = std::min(minX, p->x), maxX = std::max(maxX, p->x);
      minY = std::min(minY, p->y), maxY = std::max(maxY, p->y);
    }
    // The origin is the centre of the plan box. Example: x from 1000 to 1010 gives an origin x of
    // 1005 and positions from -5 to 5.
    out.origin = {(minX + maxX) / 2, (minY + maxY) / 2};
    out.mesh.positions.reserve(ids_.size() * 3);
    for (int32_t id : ids_) {
      const ZnPoint* p = model_.GetPoint(id);
      out.mesh.positions.insert(out.mesh.positions.end(),
                                {float(p->x - out.origin[0]), float(p->y - out.origin[1]),
                                 float(p->z)});
    }
    out.mesh.triangles = std::move(triangles_);
    // Normals are computed after the triangles are moved in, since VertexNormals reads both
    // arrays.
    out.mesh.normals = VertexNormals(out.mesh);
    return out;
  }

 private:
  uint32_t VertexOf(int32_t id) {
    std::size_t slot = std::size_t(id);
    // vertexOfId_ is indexed by point id and grown with kNone up to id + 1, so ids must be
    // non-negative. Example: ids 7, 3, 7 give vertices 0, 1, 0.
    if (slot >= vertexOfId_.size()) vertexOfId_.resize(slot + 1, kNone);
    if (vertexOfId_[slot] == kNone) {
      vertexOfId_[slot] = uint32_t(ids_.size());
      ids_.push_back(id);
    }
    return vertexOfId_[slot];
  }

  // Marks a point id that has no vertex yet.
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  ZnBasicModel& model_;
  std::vector<uint32_t> vertexOfId_;
  std::vector<int32_t> ids_;
  std::vector<uint32_t> triangles_;
};

}  // namespace

SurfaceMesh MeshOfSurface(ZnTIN& surface) {
  MeshBuilder builder(surface);
  // Next(0) gives the first shape id, and 0 ends the walk.
  for (int id = surface.Shapes().Next(0); id; id = surface.Shapes().Next(id)) {
    ZnTri* tri = surface.GetTriangle(id);
    // Only triangles of category 1 are taken.
    if (!tri || tri->category != 1) continue;
    int32_t a = 0, b = 0, c = 0;
    // Triangles whose vertices cannot be had are skipped.
    if (surface.GetTriangleVertices(id, &a, &b, &c)) builder.AddTriangle(a, b, c);
  }
  return builder.Finish();
}

SurfaceMesh MeshOfModel(ZnModel& model) {
  MeshBuilder builder(model);
  for (int id = model.Shapes().Next(0); id; id = model.Shapes().Next(id)) {
    int32_t a = 0, b = 0, c = 0;
    if (model.GetTriangleVertices(id, &a, &b, &c)) builder.AddTriangle(a, b, c);
  }
  return builder.Finish();
}
