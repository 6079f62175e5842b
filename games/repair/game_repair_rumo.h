#pragma once
// Rumo's repair visit, with the window whack as its own scene (step 5): nine windows in three
// rows of three, characters rising in them at random - some only rattle low in the window and
// vanish, now and then a fake shows up - and a hammer that swings at every press. Hitting a
// risen character counts, hitting a fake is a miss; ten hits end the scene and the mechanic
// cheers. A window's state is the name of its character object: "empty", "move" (rising,
// rattling or sinking), "up" (a character stands out), "fake" (the fake stands out), "kill"
// (a hit character being cleared).

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "games/repair/repair_game_frame.h"

class GameRepairRumo : public RepairGameFrame {
 public:
  enum TweenId {
    NONE = TweenIdDefault::InGame,
    MAKE_CHARACTER,    // the spawner loop
    WINDOW_ANIMATION,  // window w's rise: WINDOW_ANIMATION + w
    HAMMER_ANIMATION = WINDOW_ANIMATION + 10,
  };

  static constexpr int kWhackStep = 5;
  static constexpr int kWindowCnt = 9;
  static constexpr int kGoal = 10;  // hits that end the scene

  static constexpr const char* kEmpty = "empty";
  static constexpr const char* kMove = "move";
  static constexpr const char* kUp = "up";
  static constexpr const char* kFake = "fake";
  static constexpr const char* kKill = "kill";

  // Heights of a character inside its window (local y under the window object).
  static constexpr float kHiddenY = -210.f;
  static constexpr float kRattleY = -155.f, kRattleHighY = -150.f;
  static constexpr float kRisenY = -70.f;
  static constexpr float kDropY = -270.f;  // every busy window at the tenth hit

  // Impact positions: columns by x, rows by their distance below the top.
  static constexpr std::array<float, 3> kHammerX{518.f, 704.f, 894.f};
  static constexpr std::array<float, 3> kHammerFromTop{115.f, 285.f, 454.f};

  static constexpr float kSpawnEvery = 0.3f;  // seconds
  static constexpr int kFakeAbove = 70;       // a draw 0..100 above this spawns a fake
  static constexpr int kPopUpAtMost = 30;     // a draw 0..100 at most this pops up
  static constexpr float kFakeRiseSeconds = 0.5f;
  static constexpr float kFakeHittableAfter = 0.2f;  // into the rise
  static constexpr float kStandMin = 0.5f, kStandMax = 1.5f;
  static constexpr float kFakeSinkSeconds = 0.5f;
  static constexpr float kFakeUnhittableAfter = 0.3f;  // into the sink
  static constexpr float kEmptyAfter = 0.3f;           // after a sink
  static constexpr int kRattleMin = 3, kRattleMax = 6;
  static constexpr float kRattleHalf = 0.08f;  // seconds at each height
  static constexpr float kPopUpWait = 0.1f;
  static constexpr float kPopUpSeconds = 0.3f;
  static constexpr float kPopUpAmplitude = 0.1f;
  static constexpr float kSinkSeconds = 0.3f;

  static constexpr engine::Vec2 kHammerOffset{100.f, -15.f};
  static constexpr float kHammerTurn = -54.f;  // degrees
  static constexpr float kHammerSeconds = 0.4f;
  static constexpr float kHitRadius = 70.f;  // design units from a window, inclusive

  static constexpr float kMissWait = 0.5f;  // a hit fake: wait, sink, wait, then empty
  static constexpr float kMissSinkSeconds = 0.5f;
  static constexpr float kCrossScale = 110.f, kCrossRest = 100.f;
  static constexpr int kCrossOrder = 4;
  static constexpr float kEffectScale = 100.f;
  static constexpr int kEffectOrder = 5;
  static constexpr float kEffectWait = 0.2f, kEffectFade = 0.1f;
  static constexpr engine::Vec2 kHitSparkleSize{80.f, 80.f};
  static constexpr float kCaughtClear = 1.f;   // seconds to clear a caught character
  static constexpr float kCaughtEmpty = 0.5f;  // then to its window's "empty"
  static constexpr engine::Vec2 kNumberOffset{0.f, 70.f};
  static constexpr float kNumberScale = 100.f, kNumberPulse = 110.f;
  static constexpr int kNumberOrder = 10;
  static constexpr float kDropSeconds = 0.5f;
  static constexpr float kSparkleDelay = 1.f;  // tenth hit to the big sparkle
  static constexpr int kCheerTrack = 2;
  static constexpr float kJumpDelay = 0.8f;

  GameRepairRumo();
  std::string typeName() const override { return "GameRepairRumo"; }

  // One tick of the spawner.
  void makeCharacter();
  // One hammer blow at touchPos, in the panel's space.
  void hammerAnimation(engine::Vec2 touchPos);
  void touchBegan() override;

  // A window's state; "" for a window without a character object.
  std::string windowState(int w) const;

  // --- set on the game's template -------------------------------------------------------
  std::vector<std::shared_ptr<engine::AnimatorController>> characterAnimatorList;
  std::shared_ptr<engine::Sprite> fakeSprite;
  std::shared_ptr<engine::Sprite> xSprite;
  std::shared_ptr<engine::Sprite> effectSprite;
  std::vector<std::shared_ptr<engine::Sprite>> numberSpriteList;

  std::vector<engine::Ref<engine::SceneObject>> _windowObjList;
  std::vector<std::shared_ptr<engine::AnimatorController>> _controllerList;  // the pool
  std::vector<engine::Vec2> _hammerEffectPosList;
  engine::Ref<engine::SceneObject> _hammerObj;
  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  void spawnFake(int w);
  void spawnCharacter(int w);
  void miss(int w, engine::Vec2 at);
  void hit(int w, engine::Vec2 at);
  void sceneDone();
  engine::SceneObject* character(int w) const;
  engine::SpriteRenderer* spriteOf(int w) const;
  engine::Animator* animatorOf(int w) const;
  void setState(int w, const char* state);
  // A picture on a new object under the step object.
  engine::SpriteRenderer* makePicture(const char* name, engine::Vec2 at,
                                      const std::shared_ptr<engine::Sprite>& sprite, int order);

  bool _isSceneDone = false;
};
