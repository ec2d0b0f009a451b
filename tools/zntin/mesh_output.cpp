/*
 * Converts the triangles of a surface or a solid model into an indexed TriangleMesh, and writes
 * such a mesh as OBJ text or binary STL. Both converters walk the shape ids and share one mesh
 * vertex per point id through VertexMap, noting each new vertex's point id. They then reorder the
 * vertices by point id with RenumberByFirstUse. Surface triangles are turned counterclockwise in
 * plan, while model triangles keep their order and shapes that cannot be read as triangles are
 * counted.
 */
#include "mesh_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "number_text.h"
#include "tin/zn_model.h"
#include "tin/zn_tin.h"

namespace zntin {

namespace {

// Maps point ids to mesh indexes, adding each point the first time.
struct VertexMap {
  std::vector<int64_t> index;  // by point id, -1 none yet
  uint32_t Use(TriangleMesh& mesh, int32_t id, const ZnPoint& point) {
    // The table grows to the largest id seen, with -1 filling new slots; ids 7 then 3 get mesh
    // indexes 0 and 1.
    if (std::size_t(id) >= index.size()) index.resize(std::size_t(id) + 1, -1);
    if (index[std::size_t(id)] < 0) {
      index[std::size_t(id)] = int64_t(mesh.vertices.size());
      mesh.vertices.push_back(point.Location());
    }
    return uint32_t(index[std::size_t(id)]);
  }
};

// Vertices in point-id order, whatever order the triangles come in.
void RenumberByFirstUse(TriangleMesh& mesh, const std::vector<int32_t>& idOfVertex) {
  std::vector<uint32_t> order(mesh.vertices.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // idOfVertex[i] must be the point id of mesh vertex i, and the converters push an id exactly
  // when a vertex is added. Ids 3 and 7, held as vertices 1 and 0, come out as vertices 0 and 1.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return idOfVertex[a] < idOfVertex[b]; });
  std::vector<uint32_t> newIndex(order.size());
  std::vector<ZnPoint3> vertices(order.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    // newIndex is the inverse of the sort order and is used below to rewrite every triangle
    // corner.
    newIndex[order[i]] = i;
    vertices[i] = mesh.vertices[order[i]];
  }
  mesh.vertices.swap(vertices);
  for (auto& triangle : mesh.triangles)
    for (uint32_t& v : triangle) v = newIndex[v];
}

bool Put(std::FILE* file, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace

TriangleMesh MeshFromSurface(ZnTIN& surface) {
  TriangleMesh mesh;
  VertexMap map;
  std::vector<int32_t> idOfVertex;
  // The walk starts from Next(0) and ends when Next returns 0.
  for (int id = surface.Shapes().Next(0); id; id = surface.Shapes().Next(id)) {
    int32_t v[3];
    // A shape is dropped when GetTriangleVertices fails for it or when any corner's GetPoint is
    // null.
    if (!surface.GetTriangleVertices(id, &v[0], &v[1], &v[2])) continue;
    const ZnPoint* p[3] = {surface.GetPoint(v[0]), surface.GetPoint(v[1]), surface.GetPoint(v[2])};
    if (!p[0] || !p[1] || !p[2]) continue;
    // This is twice the signed plan area: (0,0),(1,0),(0,1) give 1 and keep their order, a
    // negative value swaps the last two corners, and zero keeps them.
    double area = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[2]->x - p[0]->x) * (p[1]->y - p[0]->y);
    if (area < 0) std::swap(v[1], v[2]), std::swap(p[1], p[2]);
    std::array<uint32_t, 3> triangle;
    for (int k = 0; k < 3; ++k) {
      std::size_t before = mesh.vertices.size();
      triangle[std::size_t(k)] = map.Use(mesh, v[k], *p[k]);
      if (mesh.vertices.size() != before) idOfVertex.push_back(v[k]);
    }
    mesh.triangles.push_back(triangle);
  }
  RenumberByFirstUse(mesh, idOfVertex);
  return mesh;
}

TriangleMesh MeshFromModel(ZnModel& model, int* skipped) {
  TriangleMesh mesh;
  VertexMap map;
  std::vector<int32_t> idOfVertex;
  int others = 0;
  for (int id = model.Shapes().Next(0); id; id = model.Shapes().Next(id)) {
    int32_t v[3];
    if (!model.GetTriangleVertices(id, &v[0], &v[1], &v[2])) {
      ++others;
      continue;
    }
    const ZnPoint* p[3] = {model.GetPoint(v[0]), model.GetPoint(v[1]), model.GetPoint(v[2])};
    if (!p[0] || !p[1] || !p[2]) {
      ++others;
      continue;
    }
    std::array<uint32_t, 3> triangle;
    for (int k = 0; k < 3; ++k) {
      std::size_t before = mesh.vertices.size();
      triangle[std::size_t(k)] = map.Use(mesh, v[k], *p[k]);
      if (mesh.vertices.size() != before) idOfVertex.push_back(v[k]);
    }
    mesh.triangles.push_back(triangle);
  }
  RenumberByFirstUse(mesh, idOfVertex);
  // Left untouched when skipped is null.
  if (skipped) *skipped = others;
  return mesh;
}

bool WriteObj(std::FILE* file, const TriangleMesh& mesh) {
  std::string text;
  text.reserve(1 << 20);
  bool ok = true;
  auto flush = [&](bool always) {
    // Text is written out once it comes within 256 bytes of 1 MiB, and again at the end; a failed
    // write sets ok to false, but writing carries on.
    if (text.size() > (1u << 20) - 256 || always) {
      ok = Put(file, text) && ok;
      text.clear();
    }
  };
  for (const ZnPoint3& v : mesh.vertices) {
    text += "v ";
    AppendNumber(text, v.x);
    text += ' ';
    AppendNumber(text, v.y);
    text += ' ';
    AppendNumber(text, v.z);
    text += '\n';
    flush(false);
  }
  for (const auto& t : mesh.triangles) {
    // OBJ counts vertices from 1, so mesh index 0 is written as 1.
    text += "f " + std::to_string(t[0] + 1) + ' ' + std::to_string(t[1] + 1) + ' ' + std::to_string(t[2] + 1) + '\n';
    flush(false);
  }
  flush(true);
  return ok;
}

bool WriteStl(std::FILE* file, const TriangleMesh& mesh) {
  char header[80] = {};
  std::snprintf(header, sizeof header, "binary STL written by zntin");
  uint32_t count = uint32_t(mesh.triangles.size());
  bool ok = std::fwrite(header, 1, 80, file) == 80 && std::fwrite(&count, 4, 1, file) == 1;
  std::vector<unsigned char> record(50);
  for (const auto& t : mesh.triangles) {
    const ZnPoint3& a = mesh.vertices[t[0]];
    const ZnPoint3& b = mesh.vertices[t[1]];
    const ZnPoint3& c = mesh.vertices[t[2]];
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    // The normal is (b-a)×(c-a) scaled to unit length, or zero for a degenerate triangle.
    double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float values[12];
    for (int k = 0; k < 3; ++k) values[k] = length > 0 ? float(n[k] / length) : 0.0f;
    const ZnPoint3* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      values[3 + 3 * k] = float(corners[k]->x);
      values[4 + 3 * k] = float(corners[k]->y);
      values[5 + 3 * k] = float(corners[k]->z);
    }
    // Each record holds twelve floats (the normal, then the three corners), followed by a zero
    // two-byte field.
    std::memcpy(record.data(), values, 48);  // little-endian IEEE, as this machine
    record[48] = record[49] = 0;
    ok = std::fwrite(record.data(), 1, 50, file) == 50 && ok;
  }
  return ok;
}

}  // namespace zntin
