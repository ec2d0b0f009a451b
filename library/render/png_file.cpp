/*
 * Writes an RGBA byte buffer to a PNG file with libpng. WritePng checks its arguments, builds row
 * pointers over the caller's buffer and opens the file, and WriteRows then runs libpng's header,
 * image and end writes in that order.
 */
#include "render/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/file_system.h"

namespace {

// libpng reports failure by jumping back here; nothing with a destructor may
// live between the setjmp and the calls that can fail.
bool WriteRows(std::FILE* file, int width, int height, png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng jumps back here with a nonzero value on any error in the calls below, and both
  // structures are released then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const char* path, int width, int height, const uint8_t* rgba) {
  if (!path || !rgba || width <= 0 || height <= 0) return false;
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  const std::size_t stride = std::size_t(width) * 4;
  for (int y = 0; y < height; ++y)
    rows[std::size_t(y)] = const_cast<png_bytep>(rgba + std::size_t(y) * stride);
  std::FILE* file = platform::OpenFile(path, "wb");
  if (!file) return false;
  bool written = WriteRows(file, width, height, rows.data());
  bool closed = std::fclose(file) == 0;
  return written && closed;
}
