#pragma once
// Kolt's repair visit, the only one without a second scan, with the sand transfer as its own
// scene (step 5): the mechanic, a pile of sand with a bar of the sand left, and a gauge of the
// sand moved. While a finger is held on the mechanic or on the sand bar the mechanic works,
// the gauge fills and the sand bar empties at 20 points a second; letting go stops both where
// they are. A full gauge ends the scene and the mechanic cheers.

#include <string>

#include "core/my_progress.h"
#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "games/repair/repair_game_frame.h"

class GameRepairKolt : public RepairGameFrame {
 public:
  enum TweenId { NONE = TweenIdDefault::InGame, SAND_PROGRESS };

  static constexpr int kSandStep = 5;
  static constexpr float kRate = 20.f;  // points a second of holding
  static constexpr float kFull = 100.f;
  static constexpr float kWumiRadius = 200.f;  // design units, inclusive
  static constexpr float kSandRadius = 150.f;
  static constexpr const char* kWorkSound = "Sound/snd_paint";
  static constexpr int kWumiTrack = 0;

  GameRepairKolt();
  std::string typeName() const override { return "GameRepairKolt"; }

  void touchBegan() override;
  void touchEnded() override;

  // The bar of the sand left (on "Sand"/"progress"); none before the scene.
  MyProgress* sandProgress() const;

  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<MyProgress> _gageProgress;
  engine::Ref<engine::SceneObject> _sandObj;
  int _sndId = -1;

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  // Whether a press at p, in the panel's space, lies in the mechanic's or the sand's zone.
  bool inZone(engine::Vec2 p) const;
  void setWumi(const char* animation);
  void sceneDone();

  bool _isSceneDone = false;
};
