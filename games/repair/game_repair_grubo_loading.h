#pragma once
// Grubo's own scene, the truck loading. A conveyor rail brings six boxes, three at a time; the
// player drags each box of the row onto the truck's bed, where it drops into the row's next
// free place; when both rows are loaded the player holds a finger on the truck until it has
// tilted to 40 degrees, the mechanic cheers, card 3 comes a second later and endScene (the
// game's NEXT_STEP) 3 s after the card.
//
// _subStep is the phase: 0 and 1 load rows 0 and 1, 2 tilts. The box at index i of
// _boxObjList (shuffled) belongs to row i / 3 at position i % 3 of that row.
//
// The scene sits on the step-5 object; the game sets soundObject and panel (the touch space),
// calls makeStep() when the step becomes current and startGame() when its blind has gone.

#include <string>
#include <vector>

#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "menus/touch_pump.h"

class GameRepairGruboLoading : public engine::Component {
 public:
  static constexpr int kRowSize = 3;
  static constexpr int kBoxes = 6;
  static constexpr float kRailY = 432.f;
  static constexpr float kRailSeconds = 3.f;
  static constexpr float kRailFrameTime = 0.35f;
  static constexpr float kRailVolume = 0.5f;
  static constexpr engine::Vec2 kBedCentre{740.f, 450.f};
  static constexpr float kBedRadius = 180.f;
  static constexpr float kPickRadius = 60.f;
  static constexpr float kDropFromY = 500.f;
  static constexpr float kDropSpeed = 300.f;
  static constexpr float kReturnSpeed = 4000.f;
  static constexpr engine::Vec2 kTiltCentre{750.f, 200.f};
  static constexpr float kTiltRadius = 300.f;
  static constexpr float kTiltAngle = 40.f;
  static constexpr float kTiltSpeed = 20.f;  // degrees per second
  static constexpr float kSettleSeconds = 1.f;
  static constexpr float kJumpDelay = 0.8f;
  static constexpr int kJumpLoops = 2;
  static constexpr float kCardDelay = 1.f;
  static constexpr float kNextDelay = 3.f;
  static constexpr int kCard = 3;
  static constexpr int kDraggedOrder = 11;
  static constexpr int kRailOrder = 4;

  enum class TweenId {
    NONE = 1000,
    RAIL_MOVE = 1001,
    ARROW_PROGRESS = 1002,
    BOX_MOVE = 1003,  // + the box's position in its row
    BOX_SCALE = 1006,
    ARROW_JUMP = 1007,
    TRUCK_ROTATE = 1008,
  };

  std::string typeName() const override { return "GameRepairGruboLoading"; }

  static engine::Vec2 railStart(int p) { return {-62.f - 128.f * p, kRailY}; }
  static engine::Vec2 railSlot(int p) { return {322.f - 128.f * p, kRailY}; }
  // The bed place of the next box of a row: it depends only on how many are placed there.
  static engine::Vec2 bedSlot(int row, int placed, float designHeight = 614.f) {
    static constexpr float kBedX[kRowSize] = {639.f, 753.f, 866.f};
    return {kBedX[placed], designHeight - (row == 0 ? 314.f : 200.f)};
  }
  // Seconds of a tilt from z angle a to 40 degrees; never below 0.
  static float tiltSeconds(float a);

  // Binds "wumi_spine", "Rail", "Truck", "Arrow" and the boxes "1" to "6" of "Box" (shuffled);
  // false when one is missing.
  bool makeStep();
  void startGame();  // START_GAME: the narration, then the first row
  void moveRail();
  void touchBegan();
  void touchMoved();
  void touchEnded();
  void onLateUpdate() override;

  bool isSuccess() const { return _isSuccess; }

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  int _sndId = -1;
  int _selectedIdx = -1;
  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<engine::SceneObject> _railObj;
  engine::Ref<engine::SceneObject> _truckObj;
  engine::Ref<engine::SceneObject> _arrowObj;
  std::vector<engine::Ref<engine::SceneObject>> _boxObjList;
  int _rotateSndId = -1;
  int _subStep = 0;
  int _successCnt = 0;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  void railArrived();
  void placeBox(engine::SceneObject* box, int p);
  void startTilt();
  void tiltDone();
  void wumi(const char* name);
  int playSound(const char* name, float delay = 0.f, bool loop = false, float volume = 1.f) const;
  static void stopSound(int& sndId);
  static void kill(TweenId id);
  static void kill(int id);
  engine::SceneObject* box(int i) const;
  engine::Vec2 touchPos() const;

  TouchPump _pump;
  bool _isBound = false;
  bool _isSuccess = false;
};
