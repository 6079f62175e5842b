#pragma once
// The drill: the vehicle's bolts have to come out. A tap near a bolt sends the drill into it -
// the bolt spins out while the vehicle wriggles - one bolt at a time, until none is left. The
// bolts are not placed by hand: each rides on a bone of the vehicle's skeleton, so they move
// with its animation. A bolt's object name is its state: the template's own name while it
// waits, "drill" while it is drilled, "end" once it is out.

#include <optional>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "games/repair/repair_step.h"

class Repair_Drill : public RepairStep {
 public:
  class EndRepairEvent_Drill : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair };

  static constexpr const char* kDrilling = "drill";
  static constexpr const char* kDone = "end";
  static constexpr engine::Vec2 kDrillPosition{903.f, 81.f};
  static constexpr float kDrillScale = 100.f;
  static constexpr float kHolderScale = 0.01f;  // brings the vehicle's units back to design units
  static constexpr float kBoneScale = 100.f;    // skeleton units to the holder's units
  static constexpr float kTapLift = 50.f;       // the tap point above the bolt, design units
  static constexpr float kTapRadius = 100.f;    // design units from the tap point, inclusive
  static constexpr float kDrillVolume = 0.7f;
  static constexpr int kFirstSortOrder = 4;
  static constexpr int kVehicleTrack = 0;
  static constexpr int kBoltTrack = 1;
  static constexpr const char* kBoltAnimation = "animation";
  static constexpr float kBoltSparkleDelay = 1.7f;  // seconds after the tap
  static constexpr engine::Vec2 kBoltSparkleSize{100.f, 100.f};
  static constexpr int kBoltSparkleType = 1;
  static constexpr float kBoltSparkleCount = 2.f;
  static constexpr float kSparkleDelay = 1.f;  // from the last bolt to the big sparkle
  static constexpr float kEndDelay = 2.f;      // from the big sparkle to the end event

  std::string typeName() const override { return "Repair_Drill"; }

  void setRepairGame();
  void startGame() override;
  void touchBegan();
  engine::Event<>& endEvent() override { return endRepairEvent_Drill; }

  void onCreate() override;

  // Where bolt i is drawn in the step's space (its tap point lies kTapLift above); none for a
  // bolt that is gone.
  std::optional<engine::Vec2> boltPosition(size_t i) const;

  EndRepairEvent_Drill endRepairEvent_Drill;
  engine::Ref<engine::SceneObject> targetObj;  // the vehicle, a skeleton with "hole1".."holeN"
  int boltCnt = 0;
  std::string animationName;
  bool isVelta = false;   // drilling bolt k also hides the vehicle's slot "img{k}"
  float addBoltPosY = 0;  // injected: holder units added to every bolt's height
  engine::TemplateRef boltPrefab;
  engine::Ref<engine::SceneObject> _drillObj;
  std::vector<engine::Ref<engine::SceneObject>> _boltObjList;
  int _drillSortOrder = kFirstSortOrder;
  bool _isUpdateEnable = false;
  int _successCnt = 0;

 protected:
  void beforeTouch() override;
  void pressed() override { touchBegan(); }
  void released() override { _isBeginTouch = false; }

 private:
  engine::SkeletonAnimation* vehicle() const { return skeletonOf(targetObj); }
  void placeBolts();
  void drill(size_t i);
  void boltDrilled(size_t i);
  void showDrill(bool shown);
  void succeed();
};
