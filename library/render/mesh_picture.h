// A picture of a triangle mesh drawn offscreen: the camera looks down at it
// from an angle, one of the shader programs colours it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/mesh_gl.h"

class SceneGL;

struct PictureOptions {
  int width = 1280;
  int height = 800;
  std::array<float, 3> background = {1.0f, 1.0f, 1.0f};
  // The program's base name; "ColorByElevation" also gets "ElevationMin" and
  // "ElevationMax" from the mesh's heights, "Color1" gets "Color".
  std::string program = "ColorByElevation";
  std::array<float, 3> colour = {0.6f, 0.6f, 0.6f};
  float elevationDegrees = 35.0f;
  float azimuthDegrees = -60.0f;
};

// Draws the mesh (normals computed when it has none) into an offscreen
// target of the current context with the scene's program, and reads it back:
// RGBA, 4 bytes a pixel, the top row first. Empty when the program, the
// target or the buffers cannot be had, or the mesh is malformed.
std::vector<uint8_t> RenderMeshPicture(SceneGL& scene, const MeshArrays& mesh,
                                       const PictureOptions& options);
