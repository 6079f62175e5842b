#pragma once
// The run that closes every repair game: the repaired vehicle drives along a scrolling course
// of ground pieces with ramps and hills, jumps at a press, collects the stars that rain onto the
// ground, meets a bomb, a spring and a boost on the way, and rolls over the finish after six
// pieces, where its cheering copy takes its place.
//
// The game puts the shared template "run" into its last holder as "Run", its own vehicle holder
// "Car" (vehicles "1" normal, "2" boost with its "blink", "3" cheering) under it, and calls
// setCar() and later startGame(). The course, its scrolling, the vehicle and the finish are in
// repair_run.cpp; the stars' counter and the three items in repair_run_items.cpp.

#include <string>
#include <vector>

#include "core/tween_id_default.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/animation_state.h"
#include "games/repair/repair_step.h"

namespace engine {
class SkeletonAnimation;
namespace ui {
class Text;
}
}  // namespace engine

class Repair_Run : public RepairStep {
 public:
  class EndRepairEvent_Run : public engine::Event<> {};
  enum TweenId { NONE = TweenIdDefault::Repair, SPEED_UP = TweenIdDefault::Repair + 1 };

  // --- the course ---------------------------------------------------------------------------
  static constexpr float MOVE_SPEED = 450.f;  // design units per second at speed factor 1
  static constexpr float BOOST_SPEED = 1.5f;  // speed factor of a boost
  static constexpr float _gravityScale = 70.f;
  static constexpr float kPieceLength = 3072.f;  // design units; three sections of one screen
  static constexpr float kSectionLength = 1024.f;
  static constexpr float kStarStep = 93.09091f;  // 1024 / 11 between star slots
  static constexpr float kStarDropY = 600.f;
  static constexpr float kStarScale = 100.f;
  static constexpr engine::Vec2 kItemDrop{50.f, 600.f};
  static constexpr float kItemScale = 200.f;
  static constexpr float kHillSpeed = 0.2f;  // of the ground's speed
  static constexpr float kSpeedStep = 0.1f;  // speed factor per ramp step
  static constexpr float kSpeedStepSeconds = 0.1f;
  // The gauge's circle runs from kGageStart over kGageLength while the ground scrolls the whole
  // course plus kGageExtra.
  static constexpr float kGageStart = 319.5f;
  static constexpr float kGageLength = 365.f;
  static constexpr float kGageExtra = 700.f;
  static constexpr engine::Vec2 kRecordPosition{800.f, 550.f};
  static constexpr const char* kRecordFormat = "X ";

  // --- the vehicle --------------------------------------------------------------------------
  static constexpr float kCarX = 229.f;      // where the vehicle in use is held, holder units
  static constexpr float kMaxTilt = 40.f;    // degrees either way
  static constexpr float kZoomFrom = 450.f;  // vehicle heights of the zoom, holder units
  static constexpr float kZoomTo = 900.f;
  static constexpr float kJumpHeight = 270.f;
  static constexpr float kJumpSeconds = 0.5f;
  static constexpr float kJumpAngle = 30.f;
  static constexpr float kFinishOffset = 800.f;  // into the finish piece, at ground scale 1
  static constexpr float kFinishX = 835.f;       // where the vehicle rolls to
  static constexpr float kFinishRollSeconds = 1.f;
  static constexpr int kFinishJumpSounds = 3;  // one a second

  // --- birds and clouds ---------------------------------------------------------------------
  static constexpr float kBirdEvery = 4.f;  // seconds
  static constexpr float kCloudEvery = 3.f;
  static constexpr float kBirdStartX = 2000.f, kBirdEndX = -100.f, kBirdSpeed = 200.f;
  static constexpr float kCloudStartX = 2350.f, kCloudEndX = -300.f, kCloudSpeed = 150.f;

  // --- items --------------------------------------------------------------------------------
  static constexpr float kBoostSeconds = 6.f;
  static constexpr float kBlinkSeconds = 2.f;  // the boost's last seconds
  static constexpr int kBlinkCount = 10;
  static constexpr float kBlinkHalfSeconds = 0.1f;
  static constexpr float kPullReach = 500.f;  // holder x within which a boost pulls stars
  static constexpr float kPullSpeed = 700.f;  // design units per second
  static constexpr float kBombJumpPower = 250.f;
  static constexpr float kBombSpinSeconds = 0.8f;
  static constexpr float kBombTurn = 1080.f;  // degrees, three whole turns
  static constexpr float kBombRestSeconds = 0.5f;
  static constexpr float kSkyHeight = 1000.f;
  static constexpr float kSkyClimbSeconds = 0.7f;
  static constexpr float kSkyHoverSeconds = 0.6f;
  static constexpr float kSkyFallDelay = 1.f;
  static constexpr float kSkyStarAhead = 650.f;
  static constexpr float kSkyStarScale = 500.f;
  static constexpr int kSkyStarOrder = 3;
  static constexpr int kSkyBonus = 20;           // stars, the big one included
  static constexpr float kStarSoundGap = 0.05f;  // physics seconds between small star sounds

  std::string typeName() const override { return "Repair_Run"; }

  // --- what the game calls ------------------------------------------------------------------
  void setCar();
  void startGame() override;
  engine::Event<>& endEvent() override { return endRepairEvent_Run; }

  // --- the course and the vehicle -----------------------------------------------------------
  engine::SceneObject* getCarObj() const;
  void setRepairGame();
  void makeGround();
  void makeStar(engine::SceneObject* groundObj);
  void makeItem(engine::SceneObject* groundObj);
  void makeBird();
  void makeCloud();
  void speedUp(float lastSpeed, bool isUp);
  void touchBegan();
  void setJump(bool isSky);
  void endJump();

  // --- stars and items (repair_run_items.cpp) -----------------------------------------------
  void setRecord(bool isBig);
  void setBomb();
  void setSkyJump();
  void setBoost();

  void onCreate() override;
  void onFixedUpdate() override;

  // --- fields -------------------------------------------------------------------------------
  EndRepairEvent_Run endRepairEvent_Run;
  int MAX_CNT = 6;  // ordinary ground pieces before the finish
  // The stars on the course not yet collected (entries whose star is gone read none).
  std::vector<engine::Ref<engine::SceneObject>> starObjList;

  bool _isUpdateEnable = false;
  int _successCnt = 0;
  float _maxScale = 1.f;
  float _minScale = 0.5f;
  engine::Ref<engine::SceneObject> _prefabsObj;
  engine::Ref<engine::SceneObject> _bgObj;
  engine::Ref<engine::SceneObject> _recordObj;
  engine::Ref<engine::SceneObject> _gageObj;
  std::vector<engine::Ref<engine::SceneObject>> _carObjList;
  int _carIdx = 0;
  float _boostSpeedVal = 0.f;
  std::vector<int> _groundKindIdxList;
  int _groundCnt = 0;
  std::vector<std::string> _itemKindList;
  bool _isFinish = false;
  bool _isBomb = false;
  bool _isJump = false;
  bool _isBlink = false;
  float _boostTime = -1.f;
  bool _isSoundEnabled = true;
  float _soundTime = 0.f;

 private:
  // The frame's work before the touch test: the scroll, the zoom, the vehicle, the finish.
  void beforeTouch() override;
  void pressed() override { touchBegan(); }
  engine::SceneObject* carHolder() const;
  static engine::SkeletonAnimation* skeletonOf(engine::SceneObject* obj);
  engine::SceneObject* prefab(const std::string& path) const;
  // Copies a template object of "Prefabs" under `parent`, active.
  engine::SceneObject* makeFromPrefab(engine::SceneObject* source, engine::SceneObject* parent,
                                      const std::string& name, engine::Vec2 position,
                                      engine::Vec3 scale);
  void armLanding();
  bool touchesGround(engine::SceneObject* car) const;
  void updateZoom();
  void holdCar();
  void scrollHills(float dt);
  void updateGage(float groundX, float groundScale);
  void recyclePieces(float groundX, float groundScale);
  void checkFinish(float groundX, float groundScale);
  void finish();
  // The boost (repair_run_items.cpp).
  void boostFrame(float dt);
  void pullStars();
  void endBoost();
  void boostAnimationComplete(const engine::TrackEvent& e);
  void skyJumpBonus();

  engine::Ref<engine::SceneObject> _holderObj;  // "Car", named "Car_jump" while a landing is armed
  engine::Ref<engine::SceneObject> _groundObj;
  engine::Ref<engine::SceneObject> _mountainObj;
  engine::Ref<engine::SceneObject> _gageCircle;
  engine::Ref<engine::SceneObject> _recordStar;
  engine::Ref<engine::ui::Text> _recordText;
  engine::Ref<engine::SceneObject> _skyStar;
  float _mountainWidth = 0.f;
};
