/*
 * Maps colourings to program names and parses their command-line names. It also takes a mesh's
 * bounding box and sets a colouring's uniforms before drawing. Slope shading additionally binds
 * three 1×1 textures, which SlopeTextures makes lazily in the current context.
 */
#include "render/surface_drawing.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "render/program_catalogue.h"
#include "render/render_object_gl.h"

// kElevation, and any value outside the enum, fall through to "ColorByElevation".
const char* ColouringProgram(Colouring colouring) {
  switch (colouring) {
    case Colouring::kNormal:
      return "ColorByNormal";
    case Colouring::kSlope:
      return "SlopeShading";
    case Colouring::kElevation:
      break;
  }
  return "ColorByElevation";
}

bool ParseColouring(const char* name, Colouring* colouring) {
  static const struct {
    const char* name;
    Colouring colouring;
  } kNames[] = {{"elevation", Colouring::kElevation},
                {"normal", Colouring::kNormal},
                {"slope", Colouring::kSlope}};
  // A null or unlisted name leaves *colouring unchanged. Matching is case-sensitive, so "Slope" is
  // rejected.
  if (!name) return false;
  for (const auto& entry : kNames)
    if (std::strcmp(name, entry.name) == 0) {
      *colouring = entry.colouring;
      return true;
    }
  return false;
}

MeshBounds BoundsOf(const MeshArrays& mesh) {
  MeshBounds bounds;
  // Only whole triples are read, so one or two trailing floats are ignored.
  for (std::size_t i = 0; i + 2 < mesh.positions.size(); i += 3)
    for (std::size_t k = 0; k < 3; ++k) {
      float value = mesh.positions[i + k];
      // The first vertex (i == 0) seeds both corners, so no sentinel values are needed. Example:
      // {1,5,2, 3,0,4} gives low {1,0,2} and high {3,5,4}.
      if (i == 0 || value < bounds.low[k]) bounds.low[k] = value;
      if (i == 0 || value > bounds.high[k]) bounds.high[k] = value;
    }
  return bounds;
}

SlopeTextures::~SlopeTextures() {
  // A zero first name means Bind never generated them, so there is nothing to delete.
  if (textures_[0]) glDeleteTextures(3, textures_);
}

void SlopeTextures::Bind() {
  // Generation waits until the first Bind because it needs a current context.
  if (!textures_[0]) {
    static const uint8_t kColours[3][4] = {
        {86, 140, 60, 255}, {140, 104, 70, 255}, {128, 128, 128, 255}};
    glGenTextures(3, textures_);
    for (int i = 0; i < 3; ++i) {
      glBindTexture(GL_TEXTURE_2D, textures_[i]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kColours[i]);
      // Each texture is 1×1 with nearest filtering and repeat wrapping, so every lookup returns
      // its single colour whatever the coordinates.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
  }
  for (int i = 0; i < 3; ++i) {
    // Texture i goes to unit i, matching the sampler values 0, 1 and 2 set in DrawColoured.
    glActiveTexture(GLenum(GL_TEXTURE0 + i));
    glBindTexture(GL_TEXTURE_2D, textures_[i]);
  }
  // Unit 0 is left active, so later texture calls act on unit 0.
  glActiveTexture(GL_TEXTURE0);
}

uint32_t ColouringProgramOf(RenderObjectGL& companion, Colouring colouring, bool flat) {
  std::string base = ColouringProgram(colouring);
  // Example: kSlope with `flat` gives the base "SlopeShadingFlat".
  if (flat) base += "Flat";
  ProgramPair files = ProgramFiles(base);
  return companion.GetProgram(files.vertexFile.c_str(), files.fragmentFile.c_str());
}

void DrawColoured(uint32_t program, const MeshGL& mesh, const MeshBounds& bounds,
                  Colouring colouring, const ViewMatrices& camera, SlopeTextures& textures) {
  glUseProgram(program);
  // The light sits high above the camera's side of the model.
  std::array<float, 3> light = {camera.eye[0], camera.eye[1],
                                camera.eye[2] + (bounds.high[2] - bounds.low[2]) + 1.0f};
  SetViewUniforms(program, camera, light);
  // Locations are looked up on each draw. A name the program lacks gives -1, and OpenGL ignores
  // glUniform calls at -1.
  auto location = [program](const char* name) { return glGetUniformLocation(program, name); };
  switch (colouring) {
    case Colouring::kElevation:
      // The elevation range comes from the bounds' z values.
      glUniform1f(location("ElevationMin"), bounds.low[2]);
      glUniform1f(location("ElevationMax"), bounds.high[2]);
      break;
    case Colouring::kSlope: {
      textures.Bind();
      // The sampler values are the texture units Bind just used.
      glUniform1i(location("myFlatSampler"), 0);
      glUniform1i(location("myHillSampler"), 1);
      glUniform1i(location("myCliffSampler"), 2);
      for (const char* name : {"UVScaleXFlat", "UVScaleYFlat", "UVScaleXHill", "UVScaleYHill",
                               "UVScaleXCliff", "UVScaleYCliff"})
        glUniform1f(location(name), 0.1f);
      glUniform1f(location("VertExag"), 1.0f);
      glUniform1f(location("MaxFlat"), 12.0f);
      glUniform1f(location("MaxHill"), 35.0f);
      break;
    }
    case Colouring::kNormal:
      break;
  }
  mesh.Draw();
  // No program is left in use after the draw.
  glUseProgram(0);
}
