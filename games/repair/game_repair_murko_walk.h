#pragma once
// Murko's second own scene, the walk: each tap on the mechanic keeps him walking left for 0.5 s
// more, at 100 units per second towards x 210; a tap while he stands moves him on from where he
// stopped. His arrival makes him cheer, gives card 3 a second later and raises endScene (the
// game's NEXT_STEP) 3 s after the card.
//
// The scene sits on the step-6 object; the game sets soundObject and panel (the touch space),
// calls makeStep() when the step becomes current and startGame() when its blind has gone.

#include <string>

#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "menus/touch_pump.h"

class GameRepairMurkoWalk : public engine::Component {
 public:
  static constexpr float kTapRadius = 150.f;
  static constexpr float kEndX = 210.f;
  static constexpr float kWalkSpeed = 100.f;
  static constexpr float kKeepWalking = 0.5f;
  static constexpr float kJumpDelay = 0.5f;
  static constexpr int kJumpLoops = 2;
  static constexpr float kCardDelay = 1.f;
  static constexpr float kNextDelay = 3.f;
  static constexpr int kCard = 3;

  enum class TweenId { NONE = 1000, ARROW_JUMP = 1005, WUMI_MOVE = 1006, WUMI_MOVE_STOP = 1007 };

  std::string typeName() const override { return "GameRepairMurkoWalk"; }

  // Seconds of the walk from x to its end; never below 0.
  static float walkSeconds(float x);

  // Binds "wumi_spine" and "arrow"; false when one is missing.
  bool makeStep();
  void startGame();
  void touchBegan();
  void onLateUpdate() override;
  void onDestroy() override;

  bool isArrived() const { return _isArrived; }

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<engine::SceneObject> _arrowObj;
  int _sndId = -1;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  void arrive();
  void stopWalkSound();
  int playSound(const char* name, float delay = 0.f, bool loop = false) const;

  TouchPump _pump;
  bool _isBound = false;
  bool _isArrived = false;
};
