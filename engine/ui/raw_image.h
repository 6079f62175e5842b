#pragma once
// RawImage: a texture (a picture from the network, a run-time texture) over the rectangle.

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;
  Rect uvRect{0.f, 0.f, 1.f, 1.f};

  std::string typeName() const override { return "RawImage"; }
  // The texture's size in pixels.
  void setNativeSize();
  void draw(DrawList& list) override;
};

}  // namespace engine::ui
