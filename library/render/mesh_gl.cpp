/*
 * Moves a mesh's arrays into one vertex array object, with up to four attribute buffers and an
 * index buffer, and draws it as indexed triangles. Upload first releases whatever is held, then
 * checks lengths and indices before creating anything. A missing per-vertex array leaves its slot
 * disabled with a constant value set instead. Draw relies on vertexArray_ and indexCount_ staying
 * zero until an upload succeeds. VertexNormals supplies normals for meshes that have none.
 */
#include "render/mesh_gl.h"

#include <GL/glew.h>

#include <cmath>

namespace {

// Indices into buffers_, one for each of the five names that glGenBuffers makes.
enum Buffer { kPositions, kNormals, kColours, kCutFill, kIndices };

// The buffer stays bound as GL_ARRAY_BUFFER when the pointer is set, so the slot reads from it at
// offset 0, tightly packed (stride 0).
void Attribute(GLuint slot, GLuint buffer, GLint size, const std::vector<float>& values) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(values.size() * sizeof(float)), values.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(slot);
  glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, 0, nullptr);
}

}  // namespace

MeshGL::~MeshGL() { Release(); }

void MeshGL::Release() {
  // The entry-point checks keep Release from calling a null function pointer when GLEW has not
  // resolved it.
  if (vertexArray_ && glDeleteVertexArrays) glDeleteVertexArrays(1, &vertexArray_);
  for (GLuint& buffer : buffers_)
    if (buffer && glDeleteBuffers) glDeleteBuffers(1, &buffer);
  vertexArray_ = 0;
  for (GLuint& buffer : buffers_) buffer = 0;
  indexCount_ = 0;
}

bool MeshGL::Upload(const MeshArrays& mesh) {
  Release();
  // Checked before anything is generated, so a false return leaves every name zero, as Release
  // left them.
  if (!glGenVertexArrays || !glBindVertexArray || !glGenBuffers || !glBindBuffer || !glBufferData ||
      !glEnableVertexAttribArray || !glVertexAttribPointer || !glVertexAttrib3f ||
      !glVertexAttrib1f)
    return false;
  const std::size_t vertices = mesh.positions.size() / 3;
  // 9 position floats make 3 vertices; the triangle {0, 1, 3} is then refused because 3 ≥ 3.
  if (mesh.positions.size() % 3 != 0 || mesh.triangles.size() % 3 != 0) return false;
  if (!mesh.normals.empty() && mesh.normals.size() != mesh.positions.size()) return false;
  if (!mesh.colours.empty() && mesh.colours.size() != mesh.positions.size()) return false;
  if (!mesh.cutFill.empty() && mesh.cutFill.size() != vertices) return false;
  for (uint32_t index : mesh.triangles)
    if (index >= vertices) return false;

  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  // All five buffers are generated even when some arrays are empty, and Release deletes the unused
  // names along with the rest.
  glGenBuffers(5, buffers_);
  Attribute(0, buffers_[kPositions], 3, mesh.positions);
  // A disabled slot reads its current value instead.
  if (!mesh.normals.empty())
    Attribute(1, buffers_[kNormals], 3, mesh.normals);
  else
    glVertexAttrib3f(1, 0.0f, 0.0f, 1.0f);
  if (!mesh.colours.empty())
    Attribute(2, buffers_[kColours], 3, mesh.colours);
  else
    glVertexAttrib3f(2, 1.0f, 1.0f, 1.0f);
  if (!mesh.cutFill.empty())
    Attribute(3, buffers_[kCutFill], 1, mesh.cutFill);
  else
    glVertexAttrib1f(3, 0.0f);
  // The element buffer binding is recorded in the vertex array, so it has to be bound while
  // vertexArray_ is still bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[kIndices]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.triangles.size() * sizeof(uint32_t)),
               mesh.triangles.data(), GL_STATIC_DRAW);
  // The vertex array is unbound first, so later bindings cannot change the state it recorded.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  indexCount_ = mesh.triangles.size();
  return true;
}

void MeshGL::Draw() const {
  if (!vertexArray_ || indexCount_ == 0) return;
  glBindVertexArray(vertexArray_);
  // indexCount_ counts indices, not triangles: 2 triangles draw 6.
  glDrawElements(GL_TRIANGLES, GLsizei(indexCount_), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

std::vector<float> VertexNormals(const MeshArrays& mesh) {
  const std::size_t vertices = mesh.positions.size() / 3;
  // The sums are kept in double to limit rounding across many faces.
  std::vector<double> sum(vertices * 3, 0.0);
  const auto& p = mesh.positions;
  // The t + 2 test skips a trailing partial triangle, and a triangle with an out-of-range index is
  // skipped whole.
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a >= vertices || b >= vertices || c >= vertices) continue;
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = double(p[b * 3 + k]) - p[a * 3 + k];
      v[k] = double(p[c * 3 + k]) - p[a * 3 + k];
    }
    // Area-weighted: the cross product's length is twice the area.
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // Each corner gets the full face normal, so larger faces weigh more in the vertex's direction.
    for (uint32_t corner : {a, b, c})
      for (int k = 0; k < 3; ++k) sum[corner * 3 + k] += n[k];
  }
  std::vector<float> normals(vertices * 3);
  for (std::size_t i = 0; i < vertices; ++i) {
    double x = sum[i * 3], y = sum[i * 3 + 1], z = sum[i * 3 + 2];
    double length = std::sqrt(x * x + y * y + z * z);
    // A vertex in no triangle, or one whose face normals cancel out, falls back to (0,0,1).
    if (length == 0) {
      x = 0, y = 0, z = 1, length = 1;
    }
    normals[i * 3] = float(x / length);
    normals[i * 3 + 1] = float(y / length);
    normals[i * 3 + 2] = float(z / length);
  }
  return normals;
}
