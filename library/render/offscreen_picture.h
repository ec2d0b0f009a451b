// Pictures of a surface or a solid model drawn offscreen and written as PNG
// files: the library entry point of command-line rendering.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/surface_drawing.h"

class ZnTIN;
class ZnModel;

struct OffscreenPictureOptions {
  int width = 1280;
  int height = 800;
  Colouring colouring = Colouring::kElevation;
  // Facets (each triangle one colour and one normal) instead of smooth
  // shading.
  bool flat = false;
  // The camera looks at the centre of the drawn box from this many degrees
  // above the horizon and this many degrees anticlockwise from east.
  float elevationDegrees = 35.0f;
  float azimuthDegrees = -60.0f;
  std::array<float, 3> background = {1.0f, 1.0f, 1.0f};
};

// Draws the surface's triangles (or the model's triangle faces) into an
// offscreen framebuffer of `options`' size and writes it to `path` as an
// 8-bit RGBA PNG file. Returns "" on success, else a sentence saying what
// failed, among them "no OpenGL context can be had: ..." when the machine
// offers no OpenGL without a window. The work runs on a thread of its own
// with an OpenGL context of its own (made on the first call and kept for
// the process; one picture at a time), so the caller's context, if any, is
// left alone. The shader programs are read from the folder of the
// directory variable "exedir$" (else the executable's) under
// "3dview/shaders/"; their compile and link logs go to the debugger output.
// The surface or model is only read.
std::string RenderPictureToPng(ZnTIN& surface, const char* path,
                               const OffscreenPictureOptions& options);
std::string RenderPictureToPng(ZnModel& model, const char* path,
                               const OffscreenPictureOptions& options);

// The same drawing without the file: the pixels, 4 bytes each, the top row
// first, in `*pixels`.
std::string RenderPicture(ZnTIN& surface, const OffscreenPictureOptions& options,
                          std::vector<uint8_t>* pixels);
std::string RenderPicture(ZnModel& model, const OffscreenPictureOptions& options,
                          std::vector<uint8_t>* pixels);
