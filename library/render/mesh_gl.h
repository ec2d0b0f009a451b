// A triangle mesh in OpenGL buffers, drawn with the shader programs'
// attribute slots: 0 position, 1 normal, 2 colour, 3 cut/fill depth.
#pragma once

#include <cstdint>
#include <vector>

struct MeshArrays {
  std::vector<float> positions;     // x, y, z per vertex
  std::vector<float> normals;       // x, y, z per vertex; empty: slot 1 reads (0, 0, 1)
  std::vector<float> colours;       // r, g, b per vertex; empty: slot 2 reads white
  std::vector<float> cutFill;       // one per vertex; empty: slot 3 reads 0
  std::vector<uint32_t> triangles;  // three vertex indices per triangle
};

class MeshGL {
 public:
  MeshGL() = default;
  // Releases the buffers (their context should be current).
  ~MeshGL();
  MeshGL(const MeshGL&) = delete;
  MeshGL& operator=(const MeshGL&) = delete;

  // Copies the arrays into buffers of the current context. False, with
  // nothing kept, when the arrays disagree (a per-vertex array of another
  // length, an index past the last vertex, a count of indices that is not a
  // multiple of three) or the buffer entry points are not resolved.
  bool Upload(const MeshArrays& mesh);
  bool IsUploaded() const { return vertexArray_ != 0; }
  std::size_t TriangleCount() const { return indexCount_ / 3; }

  // Draws every triangle with the program in use.
  void Draw() const;

 private:
  void Release();

  uint32_t vertexArray_ = 0;
  uint32_t buffers_[5] = {};
  std::size_t indexCount_ = 0;
};

// Face normals accumulated at the vertices and normalised (a vertex of no
// triangle gets (0, 0, 1)); the mesh's triangles must index its positions.
std::vector<float> VertexNormals(const MeshArrays& mesh);
