// A framebuffer of the current OpenGL context that is never shown: a colour
// and a depth buffer of a fixed size, drawn into and read back.
#pragma once

#include <cstdint>
#include <vector>

class OffscreenTarget {
 public:
  OffscreenTarget() = default;
  // Releases the buffers (the context they were made in should be current).
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  // Makes an RGBA 8-bit colour buffer and a 24-bit depth buffer. Needs a
  // current context whose framebuffer entry points GLEW has resolved
  // (EnsureShaderSupport). False, with nothing made, otherwise.
  bool Create(int width, int height);
  bool IsCreated() const { return framebuffer_ != 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Draws go here (the viewport covers the whole target) until Unbind.
  void Bind() const;
  void Unbind() const;

  // The colour buffer, 4 bytes a pixel, the top row first.
  std::vector<uint8_t> ReadPixels() const;

 private:
  void Release();

  uint32_t framebuffer_ = 0;
  uint32_t colour_ = 0;
  uint32_t depth_ = 0;
  int width_ = 0;
  int height_ = 0;
};
