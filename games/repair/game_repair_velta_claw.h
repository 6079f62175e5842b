#pragma once
// Velta's claw machine: six of fifteen parts are shown, five of the fifteen are right. The
// player picks one; a wrong part is crossed out and six are shown anew, a right one is fetched
// by the claw: it moves over the part, goes down with its jaws open, closes them until each
// jaw's tip has touched the part (real contacts: each jaw stops where it touched), lifts the
// part, carries it to Velta and drops it into him. Two right parts end the scene (endScene,
// the game's card 3). Sequences and sparkles belong to the step object, so none outlives it.
//
// The scene sits on the step-6 object; the game sets soundObject and panel (the touch space,
// where the step object lies at the origin), calls makeStep() when the step becomes current
// and startGame() when its blind has gone.

#include <string>
#include <vector>

#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/physics/circle_collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/sequence.h"
#include "games/repair/claw_game.h"
#include "menus/touch_pump.h"

class GameRepairVeltaClaw : public engine::Component, public ClawGame {
 public:
  enum class TweenId { HOOK_ROTATE_LEFT = 1002, HOOK_ROTATE_RIGHT = 1003 };

  static constexpr int kItemCnt = 15;
  static constexpr int kGoal = 2;               // right parts delivered
  static constexpr float kPickRadius = 100.f;   // design units from a part, inclusive
  static constexpr float kPickedScale = 110.f;  // a part under the finger
  static constexpr float kItemScale = 100.f;
  static constexpr float kShowDelay = 0.1f, kShowFade = 0.5f;

  static constexpr float kCrossScale = 40.f, kCrossPulse = 45.f, kCrossHalf = 0.25f;
  static constexpr int kCrossOrder = 100;
  static constexpr float kRedisplayAfterWrong = 0.5f;
  static constexpr const char* kCrossSprite = "default/x";
  static constexpr const char* kFailSound = "Sound/snd_fail";

  static constexpr float kMotorVolume = 0.5f;
  // Jaw angles in degrees about z: the jaw ("Left" / "Right") and its lower part ("Anchor").
  static constexpr float kOpenJaw = 10.f, kOpenAnchor = 30.f;
  static constexpr float kClosedJaw = 10.f, kClosedAnchor = 20.f;
  static constexpr float kCloseSeconds = 1.f;
  static constexpr float kLiftDelay = 0.5f;  // the second contact to the motor
  static constexpr float kTopY = 700.f;      // the claw's height while it carries
  static constexpr float kAfterLiftShake = 0.1f, kAfterCarryShake = 0.5f;
  static constexpr float kShakeStep = 0.04f;  // seconds per angle
  static constexpr int kShakeRounds = 4;
  static constexpr float kShakeSeconds = kShakeStep * 4 * kShakeRounds;  // 0.64
  static constexpr float kDropSoundDelay = 0.5f;
  static constexpr float kReopenDelay = 0.3f, kReopenSeconds = 0.5f;
  static constexpr float kFallDelay = 0.5f, kFallSeconds = 1.5f, kFallY = -200.f;
  static constexpr float kReturnAfter = 2.5f, kReturnSeconds = 2.f, kHomeX = 293.5f;
  static constexpr int kCheerTrack = 1;

  std::string typeName() const override { return "GameRepairVeltaClaw"; }

  // Binds "Hook" (with "Center", its jaws and their tips), "velta_spine", the parts "Item"/"1"
  // to "15" (each part's Repair_Hook_Triger reports to `reporter`, the game) and "mask"; false
  // when the claw, Velta or a part is missing.
  bool makeStep(engine::Component* reporter);
  // START_GAME: the narration and the first six parts.
  void startGame();

  void displayItem();
  void hookAnimation(engine::SceneObject* itemObj);
  void hookCollision(bool isLeft) override;
  float hookVibration();
  void throwItem();

  void touchBegan();
  void touchMoved();
  void touchEnded();
  void onLateUpdate() override;
  void onDestroy() override;

  // The parts shown now (the first six of the list).
  std::vector<engine::SceneObject*> shownItems() const;
  bool isCatching() const { return _chosen.alive(); }

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  int _machineSndId = -1;
  engine::Ref<engine::SkeletonAnimation> _veltaAnimation;
  std::vector<engine::Ref<engine::SceneObject>> _itemObjList;
  engine::Ref<engine::SceneObject> _hookObj;
  int _selectedIdx = -1;
  int _collisionCnt = 0;
  int _successCnt = 0;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  struct Jaw {
    engine::Ref<engine::SceneObject> jaw, anchor;
    engine::Ref<engine::CircleCollider> tip;
  };

  void wrongPart(engine::SceneObject& item);
  void rightPart(engine::SceneObject& item);
  void closeHook();
  void liftAndCarry();
  void delivered();
  void select(int idx);
  void deselect();
  // The shown part within reach of p (panel space), the first in list order; -1 for none.
  int itemAt(engine::Vec2 p) const;
  engine::Vec2 panelPosition(const engine::SceneObject& obj) const;
  engine::SceneObject* item(int idx) const;
  engine::SceneObject* center() const;
  void openJaws();
  void playMotor();
  void stopMotor();
  int playSound(const char* name, float delay = 0.f) const;
  void sparkle(engine::Vec2 at, engine::Vec2 size, int type, float scale, float delay, float cnt);
  // A sequence tied to an object of this step and to this scene.
  engine::Sequence& stepSequence(engine::SceneObject* target);

  Jaw _left, _right;
  int _offerCnt = 0;  // displays made and picks taken: a display's touch-on is for its own offer
  engine::Ref<engine::SceneObject> _maskObj;
  engine::Ref<engine::SceneObject> _chosen;  // the right part being fetched
  TouchPump _pump;
};
