#pragma once
// SoftwareRasterizer: draws a sorted draw list into a frame buffer on the CPU, the same way
// for the window and for headless pictures: textured triangles with nearest sampling, tinted,
// alpha-blended over what is there, with the stencil that masks use. Pixels are covered when
// their centre lies inside a triangle, so two triangles sharing an edge never overlap.

#include "engine/render/draw_list.h"
#include "engine/render/frame_buffer.h"

namespace engine {

struct ScreenView {
  Vec2 cameraPosition;  // world point at the picture's centre
  float pixelsPerUnit = 1.f;
};

class SoftwareRasterizer {
 public:
  static void draw(const DrawList& list, const ScreenView& view, FrameBuffer& target);
};

}  // namespace engine
