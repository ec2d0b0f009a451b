/*
 * Manages a framebuffer object with colour and depth renderbuffers, used in the order Create,
 * Bind, draw, ReadPixels, Unbind. Create always starts with Release, so a target can be made again
 * at another size, and each failure leaves every name and size at zero. ReadPixels restores the
 * caller's framebuffer binding and flips the rows so the top one comes first.
 */
#include "render/offscreen_target.h"

#include <GL/glew.h>

#include <cstring>

OffscreenTarget::~OffscreenTarget() { Release(); }

void OffscreenTarget::Release() {
  if (framebuffer_ && glDeleteFramebuffers) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_ && glDeleteRenderbuffers) glDeleteRenderbuffers(1, &colour_);
  if (depth_ && glDeleteRenderbuffers) glDeleteRenderbuffers(1, &depth_);
  framebuffer_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

bool OffscreenTarget::Create(int width, int height) {
  Release();
  if (width <= 0 || height <= 0) return false;
  if (!glGenFramebuffers || !glGenRenderbuffers || !glBindFramebuffer || !glBindRenderbuffer ||
      !glRenderbufferStorage || !glFramebufferRenderbuffer || !glCheckFramebufferStatus)
    return false;
  GLint largest = 0;
  // Sizes beyond the driver's renderbuffer limit are refused before anything is allocated.
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  if (width > largest || height > largest) return false;

  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The target is unbound after the check; drawing into it waits for Bind.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenTarget::Bind() const {
  if (!framebuffer_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // The viewport belongs to the context, not the framebuffer, so it is set here to cover the
  // target.
  glViewport(0, 0, width_, height_);
}

void OffscreenTarget::Unbind() const {
  if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<uint8_t> OffscreenTarget::ReadPixels() const {
  if (!framebuffer_) return {};
  // A 3 x 2 target gives rows of 12 bytes and 24 bytes in all.
  const std::size_t row = std::size_t(width_) * 4;
  std::vector<uint8_t> bottomFirst(row * std::size_t(height_));
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // Alignment 1 makes every row exactly width × 4 bytes, matching the row step used in the flip.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  // OpenGL counts rows from the bottom; pictures from the top.
  std::vector<uint8_t> topFirst(bottomFirst.size());
  // Row y of the result is row height-1-y of the read: with height 2, row 0 takes the second row
  // read.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&topFirst[std::size_t(y) * row], &bottomFirst[std::size_t(height_ - 1 - y) * row],
                row);
  return topFirst;
}
