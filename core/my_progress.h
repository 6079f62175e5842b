#pragma once
// A progress bar on a sprite: a mask slides over the bar so that only the filled part shows,
// from the left, the right, the top or the bottom. Each bar has a tween id of its own, below
// every game's ids (-1 for the first bar of the process, then -2, -3, ...).

#include <memory>
#include <string>

#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class MyProgress : public engine::Component {
 public:
  enum class MyProgressType { LEFT = 0, RIGHT = 1, TOP = 2, BOTTOM = 3, NONE = 4 };
  static constexpr const char* kBarMaterialPath = "Materials/stencil_darw_in_mask2";
  static constexpr const char* kMaskMaterialPath = "Materials/stencil_mask2";
  static constexpr float kPixelsPerUnit = 100.f;  // of the bar's own local units
  static constexpr float kMaskDepth = 0.01f;      // world units behind the bar

  std::string typeName() const override { return "MyProgress"; }

  // Sets the direction and shows `firstPercentage` at once.
  void setType(MyProgressType type, float firstPercentage);
  // Fills to `percentage` (0..100) in `duration` seconds, replacing a running fill.
  void progressTo(float percentage, float duration);
  // The fill shown now, 0..100 (0 for NONE).
  float getPercentage() const;
  void stopProgress();
  // Where the mask hides the whole bar.
  engine::Vec2 getClearPosition() const;

  void onCreate() override;

  std::shared_ptr<engine::Material> objMaterial;
  std::shared_ptr<engine::Material> stencilMaterial;
  std::shared_ptr<engine::Sprite> stencilSpr;
  MyProgressType _type = MyProgressType::NONE;
  engine::Ref<engine::SpriteRenderer> _renderer;
  engine::Ref<engine::SpriteRenderer> _stencil;
  engine::Vec2 _rendererSize;
  static int staticTweenId;
  int _tweenId = 0;

 private:
  // The mask position that puts it right over the bar, whatever the bar's pivot.
  engine::Vec2 pivotOffset() const;
  engine::Vec2 maskPosition() const;
};
