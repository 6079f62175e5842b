#pragma once
// The ten-frame flash where a finger touches the screen in the host and the menus. It waits
// for playEffect, runs its frames at 0.05 s each, and then removes its object.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class Effect : public engine::Component {
 public:
  static constexpr float kFrameSeconds = 0.05f;
  static constexpr int kFrameCount = 10;
  static constexpr float kScale = 120.f;
  static constexpr int kSortingOrder = 1000;

  std::string typeName() const override { return "Effect"; }

  void setPosition(engine::Vec2 position);
  void playEffect() { _isPlay = true; }

  void onCreate() override;
  void onUpdate() override;

  std::vector<std::shared_ptr<engine::Sprite>> sprite;  // the ten frames
  float _time = 0.f;
  int _idx = 0;
  engine::Ref<engine::SpriteRenderer> _spriteRenderer;
  bool _isPlay = false;

 private:
  std::shared_ptr<engine::Sprite> frame(int idx) const;
};
