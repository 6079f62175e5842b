#pragma once
// The tyre change, in three rounds: the child taps each old tyre, which shakes and drops away;
// drags each new tyre from below onto its wheel; then circles a finger counter-clockwise about
// each fitted tyre until it has made a full turn. Object names carry the state: "kill" marks a
// dropped old tyre, a used start tyre and a fitted one, "rotate" a fitted tyre that has turned.

#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "games/repair/repair_step.h"

class Repair_Tire : public RepairStep {
 public:
  class EndRepairEvent_Tire : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair, TIRE_SCALE, TIRE_MOVE };

  // One tyre: the children of its object.
  struct Tire_Info {
    engine::Ref<engine::SceneObject> dropObj;         // "drop", the old tyre
    engine::Ref<engine::SceneObject> startObj;        // "start", the new tyre waiting
    engine::Ref<engine::SceneObject> endObj;          // "end", the outline of the wheel slot
    engine::Ref<engine::SceneObject> moveObj;         // "move", the new tyre dragged and fitted
    engine::Ref<engine::SceneObject> arrowParentObj;  // "Arrow": "1" the drag hint, "2" the turn
  };

  static constexpr const char* kUsed = "kill";
  static constexpr const char* kTurned = "rotate";
  // Phase 0: old tyres off.
  static constexpr float kDropRadius = 100.f;  // design units, inclusive
  static constexpr engine::Vec2 kSparkleSize{100.f, 100.f};
  static constexpr float kShakeOffset = 10.f;
  static constexpr float kShakeStep = 0.03f;  // seconds per move
  static constexpr int kDropShakes = 3;
  static constexpr float kFallDelay = 0.36f;
  static constexpr float kFallY = -250.f;
  static constexpr float kFallSeconds = 0.7f;
  static constexpr float kNewTyresDelay = 2.f;  // from the last old tyre to the new ones
  static constexpr float kRiseSeconds = 0.5f;
  static constexpr float kStartY = 57.f;   // where the new tyres rise to
  static constexpr float kBottomY = 55.f;  // where their tray rises to
  static constexpr float kOutlineDelay = 0.1f;
  static constexpr float kOutlineFade = 0.5f;
  static constexpr float kHintWait = 0.1f, kHintFill = 0.5f, kHintHold = 3.f;
  // Phase 1: new tyres on.
  static constexpr float kPickRadius = 80.f;
  static constexpr float kPulseRadius = 180.f;
  static constexpr float kFitRadius = 100.f;
  static constexpr float kTyreScale = 100.f;
  static constexpr float kPulseScale = 120.f;
  static constexpr float kPulseSeconds = 0.2f;    // each way
  static constexpr float kFlyBackSpeed = 3500.f;  // design units per second
  static constexpr float kSettleOffset = 5.f;
  static constexpr int kSettleShakes = 2;
  static constexpr float kBottomFade = 0.5f;
  static constexpr float kTurnDelay = 1.5f;  // from the last fitted tyre to the turning
  // Phase 2: turning.
  static constexpr float kTurnRadius = 150.f;
  static constexpr float kDegreesPerRadian = 57.29578f;
  static constexpr float kFullTurn = 359.f;  // degrees
  static constexpr engine::Vec2 kTurnSparkleSize{200.f, 200.f};
  static constexpr int kTurnSparkleType = 1;
  static constexpr float kSparkleDelay = 1.f;  // from the last turn to the big sparkle
  static constexpr float kEndDelay = 2.f;      // from the big sparkle to the end event

  std::string typeName() const override { return "Repair_Tire"; }

  void setRepairGame();
  void startGame() override;
  void touchBegan();
  void touchMoved();
  void touchEnded();
  engine::Event<>& endEvent() override { return endRepairEvent_Tire; }

  void onCreate() override;

  // The finger's turn about `centre` from `previous` to `now`, degrees, positive clockwise.
  static float turnAngle(engine::Vec2 centre, engine::Vec2 previous, engine::Vec2 now);

  EndRepairEvent_Tire endRepairEvent_Tire;
  std::vector<engine::Ref<engine::SceneObject>> tireObjList;
  engine::Ref<engine::SceneObject> bottomObj;
  int _step = 0;
  int _successCnt = 0;
  int _selectedIdx = -1;
  engine::Vec2 _prevTouchPos;
  std::vector<Tire_Info> _tireInfoList;

 protected:
  void pressed() override { touchBegan(); }
  void held() override { touchMoved(); }
  void released() override { touchEnded(); }

 private:
  int tyreCount() const { return static_cast<int>(_tireInfoList.size()); }
  Tire_Info* selected();
  void sparkle(engine::Vec2 at, engine::Vec2 size, int type);

  void dropBegan(engine::Vec2 t);
  void prepareNewTyres();
  void showSlots();

  void fitBegan(engine::Vec2 t);
  void fitMoved(engine::Vec2 t);
  void fitEnded();
  void stopPulse(engine::SceneObject* move);
  void fit(Tire_Info& tyre);
  void flyBack(Tire_Info& tyre, int index);

  void turnBegan(engine::Vec2 t);
  void turnMoved(engine::Vec2 t);
  void succeed();
};
