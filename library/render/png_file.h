// Pictures as PNG files.
#pragma once

#include <cstdint>

// Writes an 8-bit RGBA picture (width x height pixels, 4 bytes each, the
// top row first) to `path` (opened through the platform's file calls).
// False when the file cannot be written or the sizes are not positive.
bool WritePng(const char* path, int width, int height, const uint8_t* rgba);
