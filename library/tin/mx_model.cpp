#include "tin/mx_model.h"

#include <algorithm>

MxBlockModel::MxBlockModel(int vertexRoom, int faceRoom) {
  vertices_.reserve(std::size_t(std::max(vertexRoom, 0)));
  faces_.reserve(std::size_t(std::max(faceRoom, 0)));
}

int32_t MxBlockModel::AddVertex(double x, double y, double z, char tag) {
  MxVertex v;
  v.x = x, v.y = y, v.z = z, v.tag = tag;
  vertices_.push_back(v);
  return int32_t(vertices_.size() - 1);
}

int32_t MxBlockModel::AddFace(int32_t a, int32_t b, int32_t c) {
  MxFace f;
  f.v[0] = a, f.v[1] = b, f.v[2] = c;
  faces_.push_back(f);
  ++validFaces_;
  return int32_t(faces_.size() - 1);
}

void MxStdModel::BuildNeighbours() {
  around_.assign(vertices_.size(), {});
  for (std::size_t f = 0; f < faces_.size(); ++f)
    if (faces_[f].valid)
      for (int32_t v : faces_[f].v) around_[std::size_t(v)].push_back(int32_t(f));
}

void MxStdModel::Unlink(int32_t vertex, int32_t face) {
  auto& list = around_[std::size_t(vertex)];
  auto at = std::find(list.begin(), list.end(), face);
  if (at != list.end()) {
    *at = list.back();
    list.pop_back();
  }
}

void MxStdModel::Collapse(int32_t keep, int32_t gone, double x, double y, double z) {
  MxVertex& k = vertices_[std::size_t(keep)];
  k.x = x, k.y = y, k.z = z;
  std::vector<int32_t> faces = std::move(around_[std::size_t(gone)]);
  around_[std::size_t(gone)].clear();
  for (int32_t f : faces) {
    MxFace& face = faces_[std::size_t(f)];
    if (!face.valid) continue;
    if (face.Has(keep)) {
      face.valid = false;
      --validFaces_;
      for (int32_t v : face.v)
        if (v != gone) Unlink(v, f);
    } else {
      for (int32_t& v : face.v)
        if (v == gone) v = keep;
      around_[std::size_t(keep)].push_back(f);
    }
  }
  vertices_[std::size_t(gone)].used = false;
}
