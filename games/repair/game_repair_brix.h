#pragma once
// Brix's repair visit: the scan, the colouring on the scratch board as his first own scene
// (step 1), the tyres, the wrench, the scratch cleaning, the stickers, the fire hose as his
// last own scene (step 6), the second scan and the run.
//
// The colouring board takes its own touches; its end switches drawing off, clears the board,
// sparkles and changes step 2 s later, with no card. In the fire hose the mechanic holds a hose
// whose pivot is "Cannon"/"Anchor": a finger held to the right of it sprays a batch of seven
// drops every 0.1 s toward the finger, while ten fires flare up one a second in five places.
// A drop landing within 100 of a burning fire dims it by 0.015 through the fire's MySkeleton
// (a value read back only after the fader's next frame, so drops landing in one frame dim it
// once); at 0.15 or less it goes out. The tenth fire out ends the scene: card 3 2 s later.
//
// A finger lifted while the host's pause holds reaches the game as a release once play goes
// on (the pump holds it back); a press that still finds the hose running stops its water
// timer and its loop before it starts them again, so no stray timer or loop is left.

#include <array>
#include <memory>
#include <string>

#include "core/my_skeleton.h"
#include "engine/content/template.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "games/repair/repair_game_frame.h"
#include "menus/sketch_game.h"

class GameRepairBrix : public RepairGameFrame {
 public:
  enum TweenId { NONE = TweenIdDefault::InGame, MAKE_WATER, MAKE_FIRE };

  static constexpr int kColouringStep = 1;
  static constexpr int kFireStep = 6;
  static constexpr float kColouringNextDelay = 2.f;

  static constexpr int kSlots = 5;
  static constexpr int kFires = 10;        // made and put out per play of the scene
  static constexpr float kFireTick = 1.f;  // the fire timer
  static constexpr float kFireScaleMin = 80.f;
  static constexpr float kFireScaleMax = 120.f;
  static constexpr float kFlareWaitMin = 0.5f;  // before a new fire fades in
  static constexpr float kFlareWaitMax = 1.5f;
  static constexpr float kFlareSeconds = 1.f;
  static constexpr float kBurnAfterFade = 1.1f;  // from the fade's start to "first"
  static constexpr float kHitRadius = 100.f;
  static constexpr float kDim = 0.015f;
  static constexpr float kOutAlpha = 0.15f;
  static constexpr float kOutSparkleLift = -30.f;

  static constexpr float kWaterTick = 0.1f;
  static constexpr int kDropsPerBatch = 7;
  static constexpr float kDropGrowSeconds = 0.25f;
  static constexpr float kDropWaitMax = 0.2f;
  static constexpr float kDropSpeed = 900.f;     // design units a second, over D
  static constexpr float kScatterShare = 6.f;    // the landing scatters up to D / 6
  static constexpr float kSplashSeconds = 0.3f;  // the smoke or splash at a landing

  static constexpr float kEndSparkleDelay = 1.f;
  static constexpr float kJumpDelay = 0.5f;
  static constexpr int kWumiTrack = 0;
  static constexpr int kWumiCheerTrack = 3;

  static constexpr const char* kWaterSound = "Sound/snd_water";
  static constexpr const char* kJumpSound = "Sound/snd_jump";

  // Fire states, held as the fire object's name.
  static constexpr const char* kFireStart = "start";
  static constexpr const char* kFireFirst = "first";
  static constexpr const char* kFireSecond = "second";
  static constexpr const char* kFireEnd = "end";

  struct FireSlot {
    float x;
    float baseY;
    int sortingOrder;
  };
  // Positions in the panel's space for the design height H.
  static FireSlot fireSlot(int slot, float designHeight = 614.f);

  GameRepairBrix();
  std::string typeName() const override { return "GameRepairBrix"; }

  void onCreate() override;

  void touchBegan() override;
  void touchMoved() override;
  void touchEnded() override;

  void endSketchEvent();
  void makeFire();
  void makeWater();
  void waterCheck(engine::Vec2 position);

  // The fire's fader; none for a free slot.
  MySkeleton* fireFader(int slot) const;
  engine::SceneObject* fireObj(int slot) const;
  int makeCnt() const { return _makeCnt; }
  bool isFireSceneDone() const { return _isFireSceneDone; }

  // --- the scenes' state (the fields the game's template leaves alone) ------------------
  engine::Ref<SketchGame> _sketchGame;
  std::shared_ptr<engine::Sprite> waterSprite;  // set on the template
  engine::TemplateRef smokeParticlePrefab;      // set on the template
  engine::TemplateRef waterParticlePrefab;      // set on the template
  int _fireSndId = -1;
  int _waterSndId = -1;
  int _makeCnt = 0;
  std::array<engine::Ref<engine::SkeletonAnimation>, kSlots> _fireAnimationList;
  engine::Ref<engine::SceneObject> _cannonAnchorObj;
  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Vec2 _touchPos;

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  void makeColouring();
  void makeFireHose();
  void startFireHose();
  void makeDrop(int index, engine::SceneObject& anchor, int sortingOrder);
  void showLanding(engine::Vec2 p, bool hitFire);
  void fireSceneDone();
  void stopWater();
  void setWumi(int track, const char* animation);
  bool anchorAllows(engine::Vec2 touch) const;

  bool _isColouringDone = false;
  bool _isFireSceneDone = false;
};
