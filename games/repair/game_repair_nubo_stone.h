#pragma once
// Nubo's own scene: Nubo stands by a stone with the mechanic beside him. Each tap on Nubo or
// near where the stone began plays Nubo's action once, sets the mechanic to work and lowers the
// stone a third of 100 units; the fifth completed action closes the scene with card 3 and, 3 s
// after the card, raises endScene (the game's NEXT_STEP).
//
// The scene sits on the step-5 object; the game sets soundObject and panel (the touch space,
// where the step object lies at the origin), calls makeStep() when the step becomes current and
// startGame() when its blind has gone.

#include <string>

#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "menus/touch_pump.h"

class GameRepairNuboStone : public engine::Component {
 public:
  static constexpr float kNuboRadius = 150.f;
  static constexpr float kStoneRadius = 300.f;
  static constexpr float kSinkStep = 33.333332f;
  static constexpr float kSinkSeconds = 0.6f;
  static constexpr float kSinkDelay = 0.8f;
  static constexpr int kActions = 5;
  static constexpr float kCardDelay = 1.f;
  static constexpr float kNextDelay = 3.f;
  static constexpr float kJumpDelay = 0.5f;
  static constexpr int kCard = 3;
  static constexpr int kWorkLoops = 2;  // of the mechanic's work after each tap
  static constexpr const char* kJumpSound = "Sound/snd_jump";

  enum class TweenId { NONE = 1000 };

  std::string typeName() const override { return "GameRepairNuboStone"; }

  // Binds the children "wumi_spine", "nubo_spine" and "stone"; false when one is missing.
  bool makeStep();
  // START_GAME: the narration and touches in.
  void startGame();
  void touchBegan();
  void touchEnded();  // only clears _isBeginTouch
  void onLateUpdate() override;

  bool isNuboEnd() const { return _isNuboEnd; }

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<engine::SkeletonAnimation> _nuboAnimation;
  engine::Ref<engine::SceneObject> _stoneObj;
  engine::Vec2 _originStonePos;
  bool _isNuboEnd = false;
  int _successCnt = 0;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  void nuboComplete(const engine::TrackEvent& e);
  void wumiComplete(const engine::TrackEvent& e);
  void playSound(const char* name, float delay = 0.f) const;
  static void restart(engine::SkeletonAnimation* skeleton, int track, const char* name, bool loop);

  TouchPump _pump;
  bool _isBound = false;
};
