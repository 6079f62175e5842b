#pragma once
// Velta's air pump: the player holds a finger on the pump until the gauge is full. Each press
// fills the rest of the gauge at 0.06 s per percent; a release keeps the level reached. The tyre
// changes its look from "1" to "2" as the gauge passes half while held, and to "3" when it is
// full; 2 s after that the scene raises endScene (the game's NEXT_STEP). No card.
//
// The scene sits on the step-3 object; the game sets soundObject and panel (the touch space,
// where the step object lies at the origin), calls makeStep() when the step becomes current and
// startGame() when its blind has gone.

#include <string>

#include "core/my_progress.h"
#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "menus/touch_pump.h"

class GameRepairVeltaPump : public engine::Component {
 public:
  static constexpr engine::Vec2 kPumpPos{164.f, 350.f};
  static constexpr float kPumpRadius = 100.f;
  static constexpr float kArrowPower = 10.f;
  static constexpr float kArrowHop = 0.5f;  // seconds per hop
  static constexpr float kNextDelay = 2.f;

  enum class TweenId { NONE = 1000, ARROW_JUMP = 1001 };

  std::string typeName() const override { return "GameRepairVeltaPump"; }

  // Binds "air_spine", "tube_spine", "Progress"/"progress" and "arrow"; false when one of the
  // first three is missing (the arrow is a hint only).
  bool makeStep();
  // START_GAME: the hopping arrow, the narration and touches in.
  void startGame();
  void touchBegan();
  void touchEnded();
  void onLateUpdate() override;
  void onDestroy() override;

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  engine::Ref<MyProgress> _progress;
  engine::Ref<engine::SkeletonAnimation> _airAnimation;
  engine::Ref<engine::SkeletonAnimation> _tubeAnimation;
  engine::Ref<engine::SceneObject> _arrowObj;
  bool _isTubeAnimation = false;
  int _airSndId = -1;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  void success();
  void stopPumpSound();
  void playSound(const char* name) const;
  static void restart(engine::SkeletonAnimation* skeleton, int track, const char* name, bool loop);

  TouchPump _pump;
};
