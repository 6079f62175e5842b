#pragma once
// Outline: an effect on the text of its object: the text drawn again behind itself in the
// effect colour, shifted by the effect distance each way. Drawing only; it changes no size.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine::ui {

class Outline : public Component {
 public:
  Color effectColor{0.f, 0.f, 0.f, 0.5f};
  Vec2 effectDistance{1.f, -1.f};
  bool useGraphicAlpha = true;

  std::string typeName() const override { return "Outline"; }
};

}  // namespace engine::ui
