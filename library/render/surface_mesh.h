// The triangles of a surface or a solid model as mesh arrays: one vertex
// per point used, three indices per triangle.
#pragma once

#include <array>

#include "render/mesh_gl.h"

class ZnTIN;
class ZnModel;

struct SurfaceMesh {
  MeshArrays mesh;
  // Positions are relative to this plan point (x, y; z is kept), so that
  // survey coordinates keep their precision in 32-bit floats.
  std::array<double, 2> origin{};
};

// The surface's triangles (category 1; those whose edges do not close are
// left out), with normals at the vertices.
SurfaceMesh MeshOfSurface(ZnTIN& surface);
// The model's triangle faces (GetTriangleVertices), with normals at the
// vertices.
SurfaceMesh MeshOfModel(ZnModel& model);
