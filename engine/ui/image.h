#pragma once
// Image: a sprite stretched over the element's rectangle (a plain colour without one).

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  bool preserveAspect = false;

  std::string typeName() const override { return "Image"; }
  // The size the sprite has at 100 pixels per unit of canvas.
  void setNativeSize();
  void draw(DrawList& list) override;
};

}  // namespace engine::ui
