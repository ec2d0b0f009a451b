/*
 * Fills the simplifier's flat vertex and face blocks, lists the faces around each vertex, and
 * merges one vertex into another. Adds return the new entry's 0-based index. BuildNeighbours must
 * run after the last face is added, since Collapse walks and updates around_ and expects it to
 * list every valid face of each vertex.
 */
#include "tin/mx_model.h"

#include <algorithm>

MxBlockModel::MxBlockModel(int vertexRoom, int faceRoom) {
  // Negative room counts are treated as zero.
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
  // Counts are gathered first and handed to Reset before any face is pushed.
  std::vector<uint32_t> counts(vertices_.size(), 0);
  for (const MxFace& face : faces_)
    if (face.valid)
      for (int32_t v : face.v) ++counts[std::size_t(v)];
  around_.Reset(counts);
  for (std::size_t f = 0; f < faces_.size(); ++f)
    if (faces_[f].valid)
      for (int32_t v : faces_[f].v) around_.Push(v, int32_t(f));
}

void MxStdModel::Collapse(int32_t keep, int32_t gone, double x, double y, double z) {
  MxVertex& k = vertices_[std::size_t(keep)];
  k.x = x, k.y = y, k.z = z;
  // By index: a push to keep's list may move the lists.
  for (std::size_t i = 0; i < around_.Size(gone); ++i) {
    int32_t f = around_.Items(gone)[i];
    MxFace& face = faces_[std::size_t(f)];
    if (!face.valid) continue;
    // A face with both vertices would degenerate once gone becomes keep.
    if (face.Has(keep)) {
      face.valid = false;
      --validFaces_;
      // Gone's own list is left alone here; the loop is still walking it and it is released
      // afterwards.
      for (int32_t v : face.v)
        if (v != gone) around_.Erase(v, f);
    } else {
      for (int32_t& v : face.v)
        if (v == gone) v = keep;
      around_.Push(keep, f);
    }
  }
  around_.Release(gone);
  vertices_[std::size_t(gone)].used = false;
}
