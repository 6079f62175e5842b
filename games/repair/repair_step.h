#pragma once
// The frame every repair step shares: a component on a step object that a repair game builds
// inactive, activates under its blind, binds (its end-event listener and injected fields) and
// starts. The step loads its shared content from "repair_common", takes touches through the
// shared pump while its touch is on, marks single successes with a small sparkle and its own
// end with the big one, and raises its end event once. It never destroys itself: the game
// removes the step object at the next step change.
//
// A game may drive every step alike through endEvent() and startGame(); the named fields
// (`endRepairEvent_Scane_1`, ...) are the same events.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/tween_id_default.h"
#include "engine/audio/audio_clip.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/sequence.h"
#include "games/repair/repair_common_assets.h"
#include "menus/touch_pump.h"

class RepairStep : public engine::Component {
 public:
  static constexpr const char* kJumpSound = "Sound/snd_jump";
  static constexpr const char* kClickSound = "Sound/snd_click";
  // The small sparkle of one success.
  static constexpr engine::Vec2 kSmallSparkleSize{80.f, 80.f};
  static constexpr int kSmallSparkleType = 2;
  static constexpr int kSparkleOrder = 1000;
  // Content lists (spots, nuts, ...) longer than this are cut there: a step is a short play.
  static constexpr size_t kMaxListSize = 64;

  // Public for the game: called when the blind of the step change has gone.
  virtual void startGame() = 0;
  // The step's end event, whatever its own type.
  virtual engine::Event<>& endEvent() = 0;
  bool isEnded() const { return _isEnded; }

  // The touch pump: press, held frames and release of this frame, while touch is on.
  void onLateUpdate() override;

  std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> _soundDict;
  bool _isTouchEnable = false;
  bool _isBeginTouch = false;
  engine::Vec2 _designSize{1024.f, 614.f};

 protected:
  // --- creation ----------------------------------------------------------------------------
  // The design size read, both flags off; the first thing each step's creation does.
  void initFrame();
  // Each clip by the loading rule into _soundDict under its bare name, in list order.
  void loadClips(const RepairCommonAssets& assets, std::initializer_list<const char*> names);
  // A content fault found at creation, in the step's name.
  void logContent(std::string_view text) const;

  // --- sounds: narrations and cues at volume 1 ---------------------------------------------
  // A clip of _soundDict; -1 and nothing played when the clip is missing.
  int playSound(std::string_view name, float delay = 0.f) const;
  static int playClip(const std::shared_ptr<engine::AudioClip>& clip, float delay = 0.f);
  static int playResource(const char* path, float delay = 0.f);
  // Stops the loop whose id the field holds (a release missed during a pause would leave it
  // playing), then starts the named clip looping and keeps its id there.
  void playLoop(int& sndId, std::string_view name) const;
  static void stopSound(int& sndId);

  // --- sparkles ----------------------------------------------------------------------------
  // On a new child "bling" of the step object, at a point of the step's space.
  void playSmallSparkle(engine::Vec2 at);
  void playBigSparkle();

  // --- the end -----------------------------------------------------------------------------
  // Raises endEvent() the first time only.
  void raiseEnd();
  // A sequence of one wait and one callback that dies with this step; 0 s runs at the next
  // tween update.
  engine::Sequence& after(float seconds, std::function<void()> fn);

  // --- skeletons, in the steps' wording ----------------------------------------------------
  static engine::SkeletonAnimation* skeletonOf(const engine::Ref<engine::SceneObject>& obj);
  // Setup pose and no tracks.
  static void resetSkeleton(engine::SkeletonAnimation* skeleton);
  // Reset, then the animation on the track.
  static void restartAnimation(engine::SkeletonAnimation* skeleton, int track,
                               std::string_view name, bool loop, float startTime = 0.f);
  // Whether the skeleton has every named animation (a completion that never comes would
  // leave the step waiting for ever).
  static bool hasAnimations(const engine::SkeletonAnimation* skeleton,
                            std::initializer_list<const char*> names);

  // --- what the pump hands on --------------------------------------------------------------
  // Each late frame while the game is not paused, before the touch test.
  virtual void beforeTouch() {}
  virtual void pressed() {}
  virtual void held() {}
  virtual void released() {}

 private:
  bool _isEnded = false;
  TouchPump _pump;
};
