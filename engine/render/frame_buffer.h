#pragma once
// FrameBuffer: the picture a frame draws, RGBA8, top row first (as PNG files and SDL surfaces
// keep it), with an 8-bit stencil beside it.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct FrameBuffer {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;     // width * height * 4
  std::vector<uint8_t> stencil;  // width * height; cleared only when a frame uses masks

  void resize(int w, int h);
  void clear(Color c);
  // The colour at (x, y) with y counted from the top; transparent black outside.
  Color pixel(int x, int y) const;
};

}  // namespace engine
