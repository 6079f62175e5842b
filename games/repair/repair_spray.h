#pragma once
// The spray: while the finger is down a spray can follows it and sprays, and the dust spot
// under the spray fades a little in every frame until it is clean. When every spot is clean
// the step ends. Unlike the other steps it loads its clips in its creation handler.

#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/skeleton/skeleton_animation.h"
#include "games/repair/repair_step.h"

class Repair_Spray : public RepairStep {
 public:
  class EndRepairEvent_Spray : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair };

  static constexpr float kSprayRadius = 100.f;   // design units from the finger, inclusive
  static constexpr float kFadePerFrame = 0.01f;  // alpha a sprayed spot loses in each frame
  static constexpr float kCleanAlpha = 0.2f;     // at or below: the spot is clean
  static constexpr const char* kCleanName = "end";
  static constexpr float kEndDelay = 1.f;  // seconds from the last spot to the sparkle and end

  std::string typeName() const override { return "Repair_Spray"; }

  void startGame() override;
  void touchBegan();
  void touchMoved();
  void touchEnded();
  engine::Event<>& endEvent() override { return endRepairEvent_Spray; }

  void onCreate() override;

  EndRepairEvent_Spray endRepairEvent_Spray;
  std::vector<engine::Ref<engine::SceneObject>> dustObjList;
  engine::Ref<engine::SceneObject> sprayAnchorObj;
  engine::Ref<engine::SceneObject> characterSpineObj;  // may be empty
  engine::Ref<engine::SkeletonAnimation> _sprayAnimation;
  int _successCnt = 0;
  int _sndId = -1;

 protected:
  void pressed() override { touchBegan(); }
  void held() override { touchMoved(); }
  void released() override { touchEnded(); }

 private:
  void stopSpraying();
  void succeed();

  int _dustCnt = 0;  // spots that can be cleaned
};
