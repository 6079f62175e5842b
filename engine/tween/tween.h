#pragma once
// Tween: something that changes over time on the tween clock - one value (a tweener, made by the
// calls of tweens.h) or a timeline of them (Sequence). The world's TweenService owns every tween
// and updates it in the frame's tween phase; other code holds a Ref<Tween>, which reads none
// once the tween has completed or been killed. Set-up calls chain:
//
//   engine::moveTo(card, slotPosition, 1.f).setEase(engine::Ease::InExpo).setId(kCardFlight);
//
// A tween dies silently with its target or owner object. Killing runs no callback; completing
// shows the end values and runs the completion callback once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/ease.h"

namespace engine {

enum class LoopType : uint8_t {
  Restart,      // each loop starts again from the start values
  Yoyo,         // every second loop runs back to the start
  Incremental,  // each loop goes on by the change of the first
};

class Sequence;
class TweenService;

// The games number their tweens with enums of their own.
template <class E>
concept EnumId = std::is_enum_v<E>;

class Tween : public Tracked {
 public:
  using Callback = std::function<void()>;
  ~Tween() override;

  // --- set-up (each returns the tween) ---------------------------------------------------
  // A top-level tween carries at most one int id and one string id; ids are shared by all.
  Tween& setId(int id);
  Tween& setId(std::string id);
  template <EnumId E>
  Tween& setId(E id) {
    return setId(static_cast<int>(id));
  }
  // The object the tween animates or belongs with: by-target calls reach the tween, and it dies
  // with the object. Tweens of an object's properties have it as their target already.
  Tween& setTarget(SceneObject* target);
  // Whose code made the tween (default: the target); the tween dies with it too. A tween whose
  // setter or callbacks use a component names that component, so they never run without it.
  Tween& setOwner(SceneObject* owner);
  Tween& setOwner(Component* owner);
  // Before the first loop only; negative reads as 0.
  Tween& setDelay(float seconds);
  // Plays in all; -1 (or any negative) is endless. Sequences loop by restarting.
  Tween& setLoops(int loops, LoopType type = LoopType::Restart);
  Tween& setEase(EaseCurve curve);
  Tween& setEase(Ease ease, float overshootOrAmplitude, float period = kDefaultElasticPeriod);
  // Multiplies the clock of this tween; negative reads as 0. Settable at any time.
  Tween& setTimeScale(float scale);
  // Unscaled time runs on while the game's time scale is 0 (a pause).
  Tween& setUnscaledTime(bool unscaled = true);
  // The end becomes the start plus the given value (a tweener's set-up; sequences ignore it).
  Tween& setRelative(bool relative = true);
  Tween& onStart(Callback fn);     // once, when it first starts after its delay
  Tween& onUpdate(Callback fn);    // after each update that moved it
  Tween& onStep(Callback fn);      // at the end of every loop
  Tween& onComplete(Callback fn);  // after the last loop; never for endless loops

  // --- control; on a tween inside a sequence these do nothing (control its sequence) -----
  void kill(bool complete = false);
  // End values applied at once, the completion callback run once, the tween gone.
  void complete();
  void pause();
  void play();
  // Back to the captured start values, at time 0 with its delay, playing.
  void restart();

  // --- state ------------------------------------------------------------------------------
  // Alive: neither completed nor killed (paused, delayed and time-scale-0 tweens run).
  bool isRunning() const { return !dead_; }
  bool isPaused() const { return paused_; }
  bool isNested() const { return parent_ != nullptr; }
  bool hasIntId() const { return hasIntId_; }
  int intId() const { return intId_; }
  const std::string& stringId() const;
  SceneObject* target() const { return target_.get(); }
  SceneObject* owner() const { return owner_.get(); }
  float delay() const { return static_cast<float>(delay_); }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  int completedLoops() const { return loopsDone_; }
  float timeScale() const { return timeScale_; }
  bool usesUnscaledTime() const { return unscaled_; }
  const EaseCurve& ease() const { return ease_; }
  // One loop, without the delay.
  float duration() const { return static_cast<float>(length_); }

 protected:
  Tween() = default;

  // --- what each kind supplies ---
  // Reads the start values (a tweener); called once, at the first start.
  virtual void captureStart() {}
  // Top level: plays the current loop from `from` to `to` seconds (to <= the loop's length).
  // False when a callback killed, paused or restarted the tween; it then set its own position.
  virtual bool playSegment(double from, double to) = 0;
  // Top level: a new loop begins.
  virtual void beginPass() {}
  // Nested: shows the state at `local` seconds since its place in the sequence (delay
  // included). `early` / `late` let it run on before its start or past its end (a sequence
  // curve that overshoots). False when a callback interrupted the top-level tween.
  virtual bool render(double local, bool early, bool late) = 0;
  // Nested: the earliest callback not yet run this pass at or before `until` (local seconds),
  // or infinity; then runs every such callback due at `time`. False when interrupted.
  virtual double nextEvent(double until) const;
  virtual bool fireEventsAt(double time);
  // Nested: the parent starts a new pass.
  virtual void resetPass();
  // End values of the last loop / start values, no callbacks.
  virtual void applyEnd() = 0;
  virtual void applyStart() = 0;
  // Whether everything it writes to still exists.
  virtual bool bindingsAlive() const { return ownBindingsAlive(); }
  // Its target and owner, without what it holds inside.
  bool ownBindingsAlive() const {
    return (targetSlot_ == kNoSlot || target_.alive()) &&
           (ownerSlot_ == kNoSlot || owner_.alive()) &&
           (!hasOwnerComponent_ || ownerComponent_.alive());
  }
  virtual bool isSequence() const { return false; }
  // A set-up call changed the delay, loops or relative flag.
  virtual void setupChanged() {}

  // For kinds that find their object gone while writing: the top-level tween dies silently.
  void bindingLost();
  // Loops when nested: an endless loop inside a sequence plays once.
  int nestedLoops() const { return loops_ < 0 ? 1 : loops_; }
  // Delay plus every loop, as a nested element.
  double nestedSpan() const { return delay_ + length_ * nestedLoops(); }
  // A change of span tells the sequence that holds it.
  void spanChanged();
  Tween& root();
  // Runs a callback safely (it may replace itself, kill, pause or restart anything); whether
  // the top-level tween goes on unchanged.
  bool run(Callback& fn);

  struct Extras {  // what few tweens have, kept apart to keep tweens small
    Callback start, update, step, complete;
    std::string stringId;
  };
  Extras& extras();
  bool hasStart() const { return extras_ && extras_->start; }
  bool hasUpdate() const { return extras_ && extras_->update; }
  bool hasStep() const { return extras_ && extras_->step; }
  bool hasComplete() const { return extras_ && extras_->complete; }
  // The callbacks of a nested tween as events on its parent's timeline.
  double nextOwnEvent(double until, bool ends) const;
  bool fireOwnStart(double time);
  bool fireOwnEnds(double time);

  // Read by every update, so they come first and together.
  bool dead_ : 1 = false;
  bool paused_ : 1 = false;
  bool ticked_ : 1 = false;  // updated at least once: it can no longer join a sequence
  bool delayDone_ : 1 = true;
  bool started_ : 1 = false;      // the start callback's moment has passed
  bool passPending_ : 1 = false;  // a loop ended; the next begins at the next step
  bool unscaled_ : 1 = false;
  bool captured_ : 1 = false;  // start values read
  bool early_ : 1 = false;     // a zero-length tween that applied its end inside its making call
  bool relative_ : 1 = false;
  bool hasIntId_ : 1 = false;
  bool completeFired_ : 1 = false;  // nested: this pass
  bool hasOwnerComponent_ : 1 = false;
  LoopType loopType_ = LoopType::Restart;
  float timeScale_ = 1.f;
  uint32_t targetSlot_ = kNoSlot;  // counted in the service's watch list while alive
  uint32_t ownerSlot_ = kNoSlot;
  double loopPos_ = 0;  // seconds into the current loop
  double length_ = 0;   // of one loop
  int loops_ = 1;
  int loopsDone_ = 0;
  std::unique_ptr<Extras> extras_;
  EaseCurve ease_;

  TweenService* service_ = nullptr;
  Sequence* parent_ = nullptr;  // the sequence that owns it, when nested
  Ref<SceneObject> target_;
  Ref<SceneObject> owner_;
  Ref<Component> ownerComponent_;
  double delay_ = 0;
  double delayElapsed_ = 0;
  uint64_t serial_ = 0;  // creation order
  int intId_ = 0;
  int stepsFired_ = 0;  // nested: loop ends whose callback ran this pass
  uint32_t epoch_ = 0;  // advanced by restart, so a running update knows to stop

  static constexpr uint32_t kNoSlot = 0xffffffffu;

 private:
  friend class TweenService;
  friend class Sequence;

  bool controllable() const;
  // Top level: one update of dt seconds of its clock.
  void tick(double dt);
  void advance(double dt);
  void retireRefs() { invalidateRefs(); }
};

}  // namespace engine
