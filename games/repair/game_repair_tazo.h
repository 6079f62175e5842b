#pragma once
// Tazo's repair visit, the helicopter's, with three own scenes:
// - the parts and the bolt (step 1): the child drags the first part onto its outline, drills
//   the bolt that then shows, and drags the two other parts onto theirs; the propeller spins;
// - the machine (step 2): each tap on one of five broken items sends the machine to repair it;
// - the cat rescue (step 5, the last own scene): cats peek out at the active position markers
//   in turn and the child flies the helicopter over them to take them aboard; the fifth cat
//   ends the scene.
// A part's name is "1", "2" or "3" until it is placed, then "end"; a cat's is its state
// ("wait", "appear", "move", "rescue"). Every sequence of these scenes lives on an object of
// its step, so none of them runs on once its step has gone.

#include <array>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "games/repair/repair_game_frame.h"

class GameRepairTazo : public RepairGameFrame {
 public:
  enum TweenId {
    NONE = TweenIdDefault::InGame,
    START_BACK = NONE + 1,             // part i's flight home: START_BACK + i
    MOVE_SCALE = START_BACK + 3,       // the hover pulse over the outline
    START_SCALE,                       // the hint pulse of the parts not yet placed
    START_SCALE_SEQUENCE,              // the wait before the hint pulse starts again
    MAKE_CAT,                          // the cat timer
    BACK_TAZO,                         // the helicopter's flight home
    CAT_APPEAR,                        // cat c's visit: CAT_APPEAR + c
    NEXT = CAT_APPEAR + 6,             // kept free
  };

  static constexpr int kPartsStep = 1;
  static constexpr int kMachineStep = 2;
  static constexpr int kCatStep = 5;

  // --- the parts and the bolt ------------------------------------------------------------
  static constexpr int kParts = 3;
  static constexpr float kPickRadius = 100.f;  // design units, the part from the touch
  static constexpr float kDropRadius = 100.f;  // the outline from the part
  static constexpr std::array<int, kParts> kDragOrder{3, 7, 7};
  static constexpr int kRestOrder = 1;  // a part that has flown home
  static constexpr std::array<engine::Vec2, kParts> kHomePos{
      engine::Vec2{180.f, 201.f}, engine::Vec2{202.f, 415.5f}, engine::Vec2{921.f, 82.f}};
  static constexpr engine::Vec2 kPart2Placed{628.f, 491.f};  // not its outline's position
  static constexpr engine::Vec2 kBoltPos{609.f, 298.f};
  static constexpr float kBoltRadius = 100.f;
  static constexpr float kBackSpeed = 4000.f;  // a dropped part's flight home, units a second
  static constexpr float kHintWait = 2.f;      // a release to the hint pulse starting again
  static constexpr int kDrillTrack = 1;
  static constexpr int kPropellerTrack = 0;

  // --- the machine ---------------------------------------------------------------------------
  static constexpr int kItems = 5;
  static constexpr float kItemRadius = 70.f;
  static constexpr engine::Vec2 kMachineOffset{200.f, 0.f};  // the working machine from its item
  static constexpr float kDrillVolume = 0.7f;
  static constexpr int kMachineTrack = 1;
  static constexpr int kCoverTrack = 0;

  // --- the cat rescue ------------------------------------------------------------------------
  static constexpr int kCats = 5;
  static constexpr int kMarkers = 9;
  static constexpr float kCatRadius = 70.f;  // a cat from the helicopter, to be caught
  static constexpr float kFlySpeed = 300.f;  // following the finger, units a second
  static constexpr float kHomeSpeed = 250.f;
  static constexpr engine::Vec2 kTazoHome{170.f, 450.f};
  static constexpr float kCatWayIn = 0.5f, kCatWayOut = 0.5f;
  static constexpr float kCatJumpPower = 20.f;
  static constexpr float kCatStayMin = 1.f, kCatStayMax = 2.f;
  static constexpr float kCatGone = 1.f;  // hidden, until its position is free again
  static constexpr float kCatFirstTick = 1.f, kCatTickEvery = 2.f;
  static constexpr float kCaughtJump = 0.5f;
  static constexpr float kCaughtLift = 100.f;  // above the higher of the cat and the helicopter
  static constexpr int kCatchTrack = 3;
  static constexpr int kWumiCheerTrack = 3;
  static constexpr int kFlyTrack = 2;

  static constexpr const char* kWait = "wait";
  static constexpr const char* kAppear = "appear";
  static constexpr const char* kMove = "move";
  static constexpr const char* kRescue = "rescue";
  static constexpr const char* kEnd = "end";

  GameRepairTazo();
  std::string typeName() const override { return "GameRepairTazo"; }
  void onCreate() override;

  void touchBegan() override;
  void touchMoved() override;
  void touchEnded() override;

  void startScaleAnimation();
  void stopScaleAnimation();
  // One tick of the cat timer.
  void makeCat();
  // One frame of the helicopter's flight toward _touchPos, with the catch test.
  void moveTazo();
  void backTazo();

  // The cat of that index in _catObjList, and its state; none / "" out of range.
  engine::SceneObject* cat(int c) const;
  std::string catState(int c) const;

  int _sndId = -1;
  std::vector<engine::Ref<engine::SceneObject>> _stickerStartObjList;
  std::vector<engine::Ref<engine::SceneObject>> _stickerEndObjList;
  engine::Ref<engine::SceneObject> _drillObj;
  engine::Ref<engine::SceneObject> _boltObj;
  engine::Ref<engine::SkeletonAnimation> _propellerAnimation;
  int _selectedIdx = -1;
  engine::Ref<engine::SceneObject> _machineObj;
  std::vector<engine::Ref<engine::SceneObject>> _itemObjList;
  engine::Ref<engine::SkeletonAnimation> _coverAnimation;
  std::vector<engine::Ref<engine::SceneObject>> _catObjList;
  std::vector<engine::Ref<engine::SceneObject>> _catPositionList;
  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<engine::SkeletonAnimation> _tazoAnimation;
  engine::Vec2 _touchPos;

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  // --- the parts and the bolt (game_repair_tazo_parts.cpp)
  void makeParts();
  void pressParts(engine::Vec2 p);
  void moveParts(engine::Vec2 p);
  void releaseParts();
  void placePart(int i);
  void sendPartHome(int i);
  void drillBolt();
  void boltDrilled();
  void partsDone(engine::Sequence& placing);
  void restartHintLater();
  engine::SceneObject* part(int i) const;
  engine::SceneObject* outline(int i) const;

  // --- the machine (game_repair_tazo_machine.cpp)
  void makeMachine();
  void pressMachine(engine::Vec2 p);
  void itemRepaired();

  // --- the cat rescue (game_repair_tazo_cats.cpp)
  void makeCats();
  void startCats();
  void pressCats();
  void catchCat(int c);
  void catchDone();
  void stopFlightSound();

  // A sequence tied to `target` (an object of the current step) and to this game: it dies
  // with either. None when the target is gone.
  engine::Sequence& sequenceOn(engine::SceneObject* target);
  void playSparkle(engine::Vec2 at, engine::Vec2 size, int type, float count);
  engine::SceneObject* child(engine::SceneObject* obj, std::string_view name) const;
};
