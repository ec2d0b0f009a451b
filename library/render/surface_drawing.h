// Drawing a triangle mesh with one of the colourings of the 3D view, for
// the companions of surfaces and solid models and for offscreen pictures.
#pragma once

#include <array>
#include <cstdint>

#include "render/camera.h"
#include "render/mesh_gl.h"

class RenderObjectGL;

enum class Colouring {
  kElevation,  // blue (low) through green to red (high)
  kNormal,     // the surface normal as a colour
  kSlope,      // flat, hill and cliff colours by the slope of the ground
};

// The program's base name for a colouring ("ColorByElevation" ...).
const char* ColouringProgram(Colouring colouring);
// "elevation", "normal" or "slope" (as a command line names them); false
// for anything else.
bool ParseColouring(const char* name, Colouring* colouring);

struct MeshBounds {
  std::array<float, 3> low{}, high{};
};
// The box of the mesh's positions; all zero for an empty mesh.
MeshBounds BoundsOf(const MeshArrays& mesh);

// The three single-colour textures slope shading drapes over the ground:
// grass green up to 12 degrees, earth brown up to 35, rock grey above.
class SlopeTextures {
 public:
  SlopeTextures() = default;
  // Deletes the textures (their context should be current).
  ~SlopeTextures();
  SlopeTextures(const SlopeTextures&) = delete;
  SlopeTextures& operator=(const SlopeTextures&) = delete;

  // Binds them to texture units 0, 1, 2, making them on first use.
  void Bind();

 private:
  uint32_t textures_[3] = {};
};

// The program of the colouring, in its "Flat" form when `flat`, asked for
// through the companion (so from its scene's cache; the first request of a
// process also initialises the extension loader). 0 when it cannot be had.
uint32_t ColouringProgramOf(RenderObjectGL& companion, Colouring colouring, bool flat);

// Draws the uploaded mesh (bounds as given) with `program`, the colouring's
// program, into whatever framebuffer is bound. Slope shading binds
// `textures`.
void DrawColoured(uint32_t program, const MeshGL& mesh, const MeshBounds& bounds,
                  Colouring colouring, const ViewMatrices& camera, SlopeTextures& textures);
