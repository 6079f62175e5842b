#pragma once
// The shower: the vehicle is washed in two rounds. First the child rubs a bar of soap over it;
// rubbing raises groups of soap bubbles, and the dirt under each group fades as its bubbles
// come. Then the child holds a finger to the right of the shower head, which turns towards the
// finger and sprays water drops that fly under gravity; each drop that meets a bubble washes a
// little of it away. A bubble's object name is its state: a whole number k is the rubbing
// frames it still needs, "end" marks a bubble that has appeared and can be washed.

#include <memory>
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "games/repair/repair_step.h"

class Repair_Shower : public RepairStep {
 public:
  class EndRepairEvent_Shower : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair, SOAF_BACK, HEAD_ROTATE, MAKE_WATER };

  // One group of bubbles over one dirt spot.
  struct Shower_Info {
    std::vector<engine::Ref<engine::SceneObject>> bubbleList;
    int appearCnt = 0;
    int remainCnt = 0;  // bubbles that need not appear, nor be washed
    engine::Ref<engine::SceneObject> dustObj;

    int soapTarget() const { return static_cast<int>(bubbleList.size()) - remainCnt; }
    bool needsBubbles() const { return !bubbleList.empty() && appearCnt < soapTarget(); }
  };

  static constexpr const char* kAppeared = "end";
  static constexpr const char* kFirstRubs = "2";  // the name a bubble that must appear starts with
  static constexpr float kBgScale = 100.f;
  static constexpr engine::Vec2 kBgPosition{512.f, 307.f};
  static constexpr float kBubbleJitter = 10.f;  // design units either way
  static constexpr int kBubbleOrder = 3;
  static constexpr float kRubRadius = 70.f;        // design units from the soap, inclusive
  static constexpr float kSoapBackSpeed = 5000.f;  // design units per second
  static constexpr float kRinseDelay = 1.f;        // seconds from the last group soaped
  static constexpr engine::Vec2 kDustSparkleSize{100.f, 100.f};
  static constexpr float kAimLine = 100.f;  // design units right of the head where spraying starts
  static constexpr float kAimMax = 10.f;    // degrees
  static constexpr float kAimMin = -45.f;
  static constexpr float kHeadBackSpeed = 1000.f;  // degrees per second
  static constexpr const char* kWaterSound = "Sound/snd_water";
  static constexpr float kBurstInterval = 0.1f;  // seconds between bursts of drops
  static constexpr int kNozzleCount = 4;
  static constexpr float kDropTurnJitter = 10.f;  // degrees either way
  static constexpr float kDropAimJitter = 50.f;   // design units either way
  static constexpr int kDropOrder = 4;
  static constexpr float kDropDelayMax = 0.2f;  // seconds
  static constexpr float kDropScale = 70.f;
  static constexpr float kDropGravityScale = 25.f;
  static constexpr float kDropImpulse = 800.f;  // kg du/s, to the right
  static constexpr float kDropTorqueImpulse = -0.4f;
  // The slope of a drop's aim is kept finite: a difference in x below this counts as this, with
  // its sign, and the slope stays within kMaxSlope either way.
  static constexpr float kSlopeEpsilon = 0.001f;
  static constexpr float kMaxSlope = 10.f;
  static constexpr float kHitRadius = 50.f;  // design units between a drop and a bubble, inclusive
  static constexpr float kHitTurn = 10.f;    // degrees a hit bubble turns
  static constexpr float kHitFade = 0.1f;    // alpha a hit bubble loses
  static constexpr float kWashedAlpha = 0.5f;  // at or below: the bubble is gone
  static constexpr float kSparkleDelay = 1.f;  // from the last group washed to the big sparkle
  static constexpr float kEndDelay = 2.f;      // from the big sparkle to the end event

  std::string typeName() const override { return "Repair_Shower"; }

  void setRepairGame();
  void startGame() override;
  void touchBegan();
  void touchMoved();
  void touchEnded();
  engine::Event<>& endEvent() override { return endRepairEvent_Shower; }

  void onCreate() override;
  // The drops against the bubbles, on each physics step.
  void onFixedUpdate() override;

  // The slope from a drop at `from` towards `to`, finite whatever the points.
  static float dropSlope(engine::Vec2 from, engine::Vec2 to);

  EndRepairEvent_Shower endRepairEvent_Shower;
  std::vector<Shower_Info> showerInfoList;
  std::vector<engine::Ref<engine::SceneObject>> bodyList;  // the nozzles, hinged to the head
  engine::Ref<engine::SceneObject> soafObj;
  engine::Ref<engine::SceneObject> showerObj;
  std::vector<std::shared_ptr<engine::Sprite>> bubbleSpriteList;
  std::shared_ptr<engine::Sprite> waterSprite;
  int _subStep = 0;  // 0 soap, 1 rinse
  int _successCnt = 0;
  bool spraying = false;
  engine::Vec2 _touchPos;
  engine::Ref<engine::SceneObject> _showerHeadObj;
  std::vector<engine::Ref<engine::SceneObject>> _waterObjList;
  int _sndId = -1;

 protected:
  void pressed() override { touchBegan(); }
  void held() override { touchMoved(); }
  void released() override { touchEnded(); }

 private:
  void checkGroups();
  engine::SceneObject* soapChild(const char* name) const;
  void soapBegan();
  void soapMoved();
  void rub(Shower_Info& group, engine::SceneObject* bubble);
  void allSoaped();
  void soapBack();

  engine::Vec2 headPosition() const;
  void rinseBegan();
  void rinseMoved();
  void rinseEnded();
  void startWaterSound();
  void startDrops();
  void headBack();
  void burst();
  void makeDrop(engine::SceneObject* nozzle);
  void hit(size_t group, size_t bubble);
  void allWashed();
  void succeed();

  int _groupCnt = 0;       // groups to soap and wash
  bool _canRinse = false;  // a head and a nozzle to spray from
  bool _isWashed = false;  // every group is washed
};
