// Triangle meshes taken out of a surface or a solid model, and their files:
// Wavefront OBJ and binary STL.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tin/geometry_constants.h"

class ZnTIN;
class ZnModel;

namespace zntin {

struct TriangleMesh {
  std::vector<ZnPoint3> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;  // 0-based vertex indexes
};

// The surface's triangles, each turned counter-clockwise seen from above;
// only the points that triangles use, in id order. Triangles whose vertices
// do not resolve are left out.
TriangleMesh MeshFromSurface(ZnTIN& surface);
// The model's triangle faces in their own (outward) order; `skipped` gets
// the number of shapes that are not triangle faces.
TriangleMesh MeshFromModel(ZnModel& model, int* skipped = nullptr);

// "v x y z" lines (shortest round-trip numbers), then "f a b c" lines
// (1-based). False when writing failed.
bool WriteObj(std::FILE* file, const TriangleMesh& mesh);
// Binary STL: 80-byte header, count, then per triangle the unit normal, the
// three corners (32-bit floats) and a zero attribute word.
bool WriteStl(std::FILE* file, const TriangleMesh& mesh);

}  // namespace zntin
