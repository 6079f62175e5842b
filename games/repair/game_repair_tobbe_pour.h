#pragma once
// Tobbe's own scene, the pouring. While a finger is down anywhere the vehicle turns into its
// pouring position and then pours: the level "Oil" rises at 40 units per second from the height
// it has, flickering between its frames "1" and "2"; a release turns the vehicle back and keeps
// the level where it is. At the top (local y 145.2) the vehicle shows itself full, the mechanic
// cheers, two big sparkles follow a second apart, card 3 a second later, and endScene (the
// game's NEXT_STEP) 3 s after the card.
//
// The pour state is the name of the vehicle's skeleton object: "1" idle, "2" turning into
// position, "3" pouring, "4" turning back. The mechanic's object is "1" idle or "2" working.
//
// The scene sits on the step-5 object; the game sets soundObject and panel (the touch space),
// calls makeStep() when the step becomes current and startGame() when its blind has gone.

#include <string>

#include "core/sound_object.h"
#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "menus/touch_pump.h"

class GameRepairTobbePour : public engine::Component {
 public:
  static constexpr float kFrameTime = 0.5f;
  static constexpr float kTopY = 145.2f;
  static constexpr float kRiseSpeed = 40.f;  // units per second
  static constexpr float kJumpDelay = 0.8f;
  static constexpr int kJumpLoops = 2;  // the cheer's loops that still jump after the first
  static constexpr float kSparkleGap = 1.f;
  static constexpr float kNextDelay = 3.f;
  static constexpr int kCard = 3;
  static constexpr int kSuccessTrack = 10;
  static constexpr const char* kJumpSound = "Sound/snd_jump";

  enum class TweenId { NONE = 1000, OIL_CHANGE = 1001, OIL_MOVE = 1002 };

  std::string typeName() const override { return "GameRepairTobbePour"; }

  // Binds "wumi_spine", "tobbe_spine" and "Oil" with its frames; false when one is missing.
  bool makeStep();
  void startGame();  // START_GAME: the narration and touches in
  void touchBegan();
  void touchEnded();
  void onLateUpdate() override;

  // The pour state, "" before makeStep.
  std::string pourState() const;
  bool isSuccess() const { return _isSuccess; }
  // Seconds a pour takes from local height y0 to the top; never below 0.
  static float riseSeconds(float y0);

  // --- set by the game -------------------------------------------------------------------
  SoundObject soundObject;
  engine::Ref<engine::SceneObject> panel;
  engine::Event<> endScene;

  engine::Ref<engine::SkeletonAnimation> _wumiAnimation;
  engine::Ref<engine::SkeletonAnimation> _tobbeAnimation;
  engine::Ref<engine::SceneObject> _oilObj;
  int _sndId = -1;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;

 private:
  void pourComplete(const engine::TrackEvent& e);
  void wumiComplete(const engine::TrackEvent& e);
  void startPour();
  void success();
  void swapFrame();
  void stopPourSound();
  void killOil();
  int playSound(const char* name, float delay = 0.f, bool loop = false) const;
  engine::SceneObject* frame(const char* name) const;
  static void restart(engine::SkeletonAnimation* skeleton, int track, const char* name, bool loop,
                      bool reset = true);

  TouchPump _pump;
  bool _isBound = false;
  bool _isSuccess = false;
};
