/*
 * Holds a picture as rows of four-byte RGBA pixels, with a stencil byte for each.
 */
#include "engine/render/frame_buffer.h"

#include <algorithm>
#include <cstring>

namespace engine {

void FrameBuffer::resize(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  // Old contents are not kept; a negative side gives an empty buffer.
  rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  stencil.assign(static_cast<size_t>(width) * height, 0);
}

void FrameBuffer::clear(Color c) {
  // Adding 0.5 rounds to nearest: 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  const uint8_t px[4] = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
}

Color FrameBuffer::pixel(int x, int y) const {
  // Outside the picture reads as transparent black.
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

}  // namespace engine
