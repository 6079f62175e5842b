#pragma once
// Murko's first own scene, the box stack: three boxes go one by one from the pile on the right
// onto the stack on the left, the box on pile place k always being the k-th to go. The third
// box makes the mechanic cheer; endScene (the game's NEXT_STEP) follows 3 s after it. No card.
//
// The scene sits on the step-5 object; the game sets soundObject and panel (the touch space),
// calls makeStep() when the step becomes current and startGame() when its blind has gone.

#include <array>
#include <string>
#include <vector>

#include "core/my_progress.h"
#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "menus/touch_pump.h"

class GameRepairMurkoStack : public engine::Component {
 public:
  static constexpr int kBoxes = 3;
  static constexpr float kPickRadius = 100.f;
  static constexpr float kTargetRadius = 150.f;
  static constexpr float kTargetAbove = 100.f;
  static constexpr float kLandSeconds = 0.5f;
  static constexpr float kBackSpeed = 4000.f;
  static constexpr float kJumpDelay = 0.5f;
  static constexpr int kJumpLoops = 2;
  static constexpr float kCheerDelay = 1.f;
  static constexpr float kNextDelay = 2.f;

  enum class TweenId {
    NONE = 1000,
    ARROW_PROGRESS = 1002,
    BOX_SCALE = 1003,
    BOX_BACK = 1004,
  };

  std::string typeName() const override { return "GameRepairMurkoStack"; }

  static engine::Vec2 boxStartPos(int k) { return {870.f, 400.f - 140.f * k}; }
  static engine::Vec2 boxEndPos(int k, float designHeight = 614.f) {
    static constexpr float kFromTop[kBoxes] = {430.f, 292.f, 151.f};
    return {537.f, designHeight - kFromTop[k]};
  }
  static engine::Vec2 targetCentre(int k) { return boxEndPos(k) + engine::Vec2{0.f, kTargetAbove}; }

  // Binds "wumi_spine", "Box" with "1" to "3" (shuffled, put on the pile) and "shadow", and the
  // bar of "arrow"; false when one is missing.
  bool makeStep();
  void startGame();
  void touchBegan();
  void touchMoved();
  void touchEnded();
  void onLateUpdate() override;

  bool isStacked() const { return _successCnt >= kBoxes; }

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  std::vector<engine::Ref<engine::SceneObject>> _boxObjList;
  engine::Ref<engine::SceneObject> _boxShadowObj;
  engine::Ref<MyProgress> _arrowProgress;
  int _successCnt = 0;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  engine::SceneObject* currentBox() const;
  void stacked();
  int playSound(const char* name, float delay = 0.f) const;

  TouchPump _pump;
  bool _isBound = false;
};
