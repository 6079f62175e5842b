#pragma once
// Fades a whole skeleton animation in or out: the characters that appear, leave or dim.
// It works on the skeleton of its own object and stands still while the game is paused.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/skeleton/skeleton_animation.h"

class MySkeleton : public engine::Component {
 public:
  std::string typeName() const override { return "MySkeleton"; }

  // Fades to `alpha` (limited to 0..1) over `duration` seconds from the alpha shown now;
  // duration 0 or less sets it in the next frame.
  void fadeTo(float alpha, float duration);
  void setFirstAlpha(float a);
  // The alpha last applied; a fade of duration 0 shows here one frame later.
  float getAlpha() const { return _curAlpha; }

  void onCreate() override;
  void onUpdate() override;

  float firstAlpha = 1.f;
  float _duration = 0.f;
  float _startAlpha = 1.f;
  float _curAlpha = 1.f;
  float _endAlpha = 1.f;
  float _time = 0.f;
  bool _isFadeStart = false;
  engine::Ref<engine::SkeletonAnimation> _animation;
  bool _isDirect = false;

 private:
  void apply(float alpha);
  float shownAlpha() const;
};
