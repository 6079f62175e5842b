#pragma once
// Tidra's repair visit, with two scenes of its own. The insect hunt (step 2): five insects
// wander over a dirty picture, each along a path of the nine grid cells drawn once per play
// and walked again and again the same way; three taps catch one (it pales with each tap, then
// plays its catch and fades away), and when all five are caught the picture turns clean. The
// wipe and the trash (step 5): the child rubs the dirt off a scratch board while Tidra follows
// the finger and springs back to her place when it lifts; then Murko drives in, throws four
// pieces of trash on the ground and drives off, and each piece tapped jumps into the recycling
// bin. The fourth makes the mechanic cheer and earns card 3.
//
// An insect's tap count is the name of its object ("0", "1", "2"), "end" once caught. Every
// sequence of the two scenes lives on an object of its step, so none outlives the step.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/sequence.h"
#include "games/repair/repair_game_frame.h"
#include "menus/sketch_game.h"

class GameRepairTidra : public RepairGameFrame {
 public:
  enum TweenId {
    NONE = TweenIdDefault::InGame,
    BUG_MOVE,         // insect i's path: BUG_MOVE + i
    NEXT = BUG_MOVE + 5,
    TIDRA_BACK,
  };

  static constexpr int kInsectStep = 2;
  static constexpr int kWipeStep = 5;

  // --- the insect hunt ------------------------------------------------------------------------
  static constexpr int kBugCnt = 5;
  static constexpr int kTapsToCatch = 3;
  static constexpr float kTapFade = 0.2f;      // alpha lost at each tap
  static constexpr float kTouchRadius = 80.f;  // design units, inclusive
  static constexpr engine::Vec2 kGridMargin{150.f, 100.f};
  static constexpr int kOffsetXMin = 50, kOffsetXMax = 100;  // half-open, whole units
  static constexpr int kOffsetYMin = 25, kOffsetYMax = 50;
  static constexpr int kSpeedMin = 300, kSpeedMax = 500;  // units a second, half-open
  static constexpr float kPauseMin = 0.5f, kPauseMax = 1.5f;
  static constexpr int kCatchTrack = 2;
  static constexpr float kCatchFade = 0.15f;
  static constexpr float kCleanWait = 0.5f, kCleanFade = 0.5f;
  static constexpr float kCleanToSparkle = 1.5f, kSparkleToNext = 2.f;

  // --- the wipe -------------------------------------------------------------------------------
  static constexpr engine::Vec2 kTidraRest{203.f, 132.f};
  static constexpr engine::Vec2 kTidraLift{0.f, 35.f};  // above the finger
  static constexpr float kTidraBackSpeed = 4000.f;
  static constexpr int kTidraTrack = 0;  // "1" at rest, "2" at work
  static constexpr engine::Vec2 kSceneSparkleAt{700.f, 307.f};
  static constexpr engine::Vec2 kSceneSparkleSize{700.f, 500.f};
  static constexpr float kMurkoAfterWipe = 1.f;

  // --- the trash ------------------------------------------------------------------------------
  static constexpr int kTrashCnt = 4;
  static constexpr float kMurkoWait = 1.f;
  static constexpr float kMurkoInX = 823.f, kMurkoOutX = 1200.f;
  static constexpr float kMurkoDrive = 1.5f;
  static constexpr float kMurkoLeaveWait = 0.3f;
  static constexpr int kMurkoThrowTrack = 2, kMurkoDriveTrack = 0;
  static constexpr float kThrowGap = 0.3f;  // between the two pieces of one throw
  static constexpr float kThrowSeconds = 0.3f, kThrowHeight = 50.f;
  static constexpr int kTrashOrder = 3;
  static constexpr float kTrashScale = 100.f;
  static constexpr float kBinHeight = 200.f, kBinSpeed = 1000.f;
  static constexpr float kCheerWait = 1.f, kCheerSoundDelay = 0.8f;
  static constexpr int kWumiCheerTrack = 3, kWumiCheers = 2;
  static constexpr float kJumpDelay = 0.8f;

  // One insect's way round: eight cells off its own, then its own cell, at one speed, with a
  // pause after each point. Drawn once per play.
  struct BugPath {
    std::vector<engine::Vec2> points;  // nine; the last is the insect's own cell
    std::vector<float> pauses;         // one after each point
    float speed = 0.f;
    // Seconds of one round.
    float seconds() const;
  };

  GameRepairTidra();
  std::string typeName() const override { return "GameRepairTidra"; }

  void touchBegan() override;
  void touchMoved() override;
  void touchEnded() override;

  // The wipe board's end.
  void endSketchEvent();
  // Tidra back to her place at rest.
  void tidraBack();
  // Murko's visit that throws the trash.
  void moveMurko();
  // Throws piece idx (0 to 3) from Murko to its landing place.
  void makeTrash(int idx);

  // The nine cells of the grid in order (columns left to right, each bottom to top).
  std::vector<engine::Vec2> gridCells() const;

  // --- set on the game's template -------------------------------------------------------
  std::vector<std::shared_ptr<engine::Sprite>> trashSpriteList;

  std::vector<engine::Ref<engine::SkeletonAnimation>> _bugAnimationList;
  engine::Ref<engine::SceneObject> _bgObj;
  std::vector<engine::Ref<engine::SceneObject>> _trashObjList;
  std::vector<engine::Vec2> _trashPosList;
  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<engine::SkeletonAnimation> _tidraAnimation;
  engine::Ref<engine::SkeletonAnimation> _murkoAnimation;
  engine::Ref<engine::SceneObject> _recycleObj;
  engine::Ref<SketchGame> _sketchGame;
  std::vector<BugPath> _bugPathList;  // insect i's way, for as long as its path runs

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  // --- the insect hunt ------------------------------------------------------------------------
  void makeInsects();
  void insectTouched(engine::Vec2 p);
  void insectCaught(int i);
  void huntDone();
  // --- the wipe and the trash -----------------------------------------------------------------
  void makeWipe();
  void tidraToFinger();
  void trashTouched(engine::Vec2 p);
  void trashDone();
  void murkoThrew(int loops);

  // A sequence of one wait and one callback on the current step object: it goes with the step.
  engine::Sequence& inStep(float seconds, std::function<void()> fn);
  // A sparkle under the step object.
  void sparkle(engine::Vec2 at, engine::Vec2 size, int type, float scale);

  bool _isHuntDone = false;
  bool _isTrashDone = false;
};
