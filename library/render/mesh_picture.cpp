/*
 * Renders one mesh to RGBA bytes without a window. It gets the program from the scene, uploads the
 * mesh (adding normals when there are none) and makes an offscreen target of the picture's size.
 * It then aims a camera at the mesh's bounding box and draws once. The local MeshGL and
 * OffscreenTarget delete their GL objects on return, so the same context must stay current
 * throughout.
 */
#include "render/mesh_picture.h"

#include <GL/glew.h>

#include <algorithm>
#include <limits>

#include "render/camera.h"
#include "render/offscreen_target.h"
#include "render/program_catalogue.h"
#include "render/render_object_gl.h"

std::vector<uint8_t> RenderMeshPicture(SceneGL& scene, const MeshArrays& mesh,
                                       const PictureOptions& options) {
  if (mesh.positions.empty() || options.width <= 0 || options.height <= 0) return {};
  ProgramPair files = ProgramFiles(options.program);
  uint32_t program = scene.GetProgram(files.vertexFile.c_str(), files.fragmentFile.c_str());
  if (!program) return {};

  // withNormals is filled only when normals are missing; otherwise the caller's mesh is uploaded
  // as it is.
  MeshArrays withNormals;
  const MeshArrays* drawn = &mesh;
  if (mesh.normals.empty()) {
    withNormals = mesh;
    withNormals.normals = VertexNormals(mesh);
    drawn = &withNormals;
  }
  MeshGL buffers;
  if (!buffers.Upload(*drawn)) return {};
  OffscreenTarget target;
  if (!target.Create(options.width, options.height)) return {};

  std::array<float, 3> low, high;
  // Starting at the float extremes lets the first vertex set both bounds.
  low.fill(std::numeric_limits<float>::max());
  high.fill(std::numeric_limits<float>::lowest());
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], mesh.positions[i + k]);
      high[k] = std::max(high[k], mesh.positions[i + k]);
    }
  // The aspect is width over height: 1280 x 800 gives 1.6.
  ViewMatrices camera = LookDownAtAngle(low, high, float(options.width) / float(options.height),
                                        options.elevationDegrees, options.azimuthDegrees);

  target.Bind();
  glClearColor(options.background[0], options.background[1], options.background[2], 1.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  // The light sits high above the camera's side of the model.
  std::array<float, 3> light = {camera.eye[0], camera.eye[1],
                                camera.eye[2] + (high[2] - low[2]) + 1.0f};
  SetViewUniforms(program, camera, light);
  glUniform1f(glGetUniformLocation(program, "ElevationMin"), low[2]);
  glUniform1f(glGetUniformLocation(program, "ElevationMax"), high[2]);
  glUniform3f(glGetUniformLocation(program, "Color"), options.colour[0], options.colour[1],
              options.colour[2]);
  buffers.Draw();
  glUseProgram(0);
  // Waits for the drawing to finish before the pixels are read.
  glFinish();
  std::vector<uint8_t> pixels = target.ReadPixels();
  // ReadPixels binds the target itself and then restores whatever binding it found, so reading
  // before Unbind is enough.
  target.Unbind();
  return pixels;
}
