#pragma once
// A decoded picture: RGBA8 pixels, row 0 at the bottom (the texture convention), so that a
// texture can take it as it is.

#include <cstdint>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, bottom row first
  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
