#pragma once
// A star burst that a template can carry: stars fly out to the unit circle and back while
// turning, then vanish; the object removes itself after its last star.

#include <memory>
#include <string>

#include "engine/render/sprite.h"
#include "engine/scene/component.h"

class CarEffect : public engine::Component {
 public:
  static constexpr float kStarScale = 0.5f;
  static constexpr int kStarSortingOrder = 10;
  static constexpr float kStagger = 0.01f;  // seconds between two stars

  std::string typeName() const override { return "CarEffect"; }

  void onStart() override;

  std::shared_ptr<engine::Sprite> starSprite;
  int _maxCnt = 500;
  int _curCnt = 0;

 private:
  void starDone(engine::SceneObject* star);
};
