/*
 * Holds what single tweens and sequences share: set-up, the clock, and the running of callbacks. A
 * top-level tween is driven by tick, which spends the delay and then lets advance play as many
 * loops as the time covers, with playSegment doing the work of each kind. A nested tween is never
 * ticked; its sequence asks for its next event and fires it, with counters marking what has run in
 * this pass. Any callback may kill, pause or restart the tween, so each call goes through run, and
 * a false answer means stop at once.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/time/time.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween_service.h"

namespace engine {
namespace {

// An endless loop far shorter than a frame would otherwise spin; time owed beyond this many
// loops in one update is dropped.
constexpr int kMaxPassesPerUpdate = 1000;

double nonNegative(float seconds) {
  return seconds > 0.f ? static_cast<double>(seconds) : 0.0;
}

}  // namespace

Tween::~Tween() = default;

// --- set-up ---------------------------------------------------------------------------------

Tween& Tween::setId(int id) {
  if (dead_) return *this;
  if (service_) {
    // Once the service holds the tween, an id change goes through it; before that the fields are
    // set directly.
    service_->setIntId(*this, id);
  } else {
    intId_ = id;
    hasIntId_ = true;
  }
  return *this;
}

Tween& Tween::setId(std::string id) {
  if (dead_) return *this;
  if (service_) {
    service_->setStringId(*this, std::move(id));
  } else {
    extras().stringId = std::move(id);
  }
  return *this;
}

Tween& Tween::setTarget(SceneObject* target) {
  if (!dead_ && service_) service_->bind(*this, false, target);
  return *this;
}

Tween& Tween::setOwner(SceneObject* owner) {
  if (dead_ || !service_) return *this;
  // Drops a component named earlier, or the tween would still die with it.
  ownerComponent_.reset();
  hasOwnerComponent_ = false;
  service_->bind(*this, true, owner);
  return *this;
}

Tween& Tween::setOwner(Component* owner) {
  if (dead_ || !service_) return *this;
  if (owner && owner->destroyed()) {
    service_->retire(root());  // made for a component that is gone: it dies silently
    return *this;
  }
  service_->bind(*this, true, owner ? &owner->object() : nullptr);
  // Held as well as its object, because a component can be destroyed while the object lives on.
  ownerComponent_ = Ref<Component>(owner);
  hasOwnerComponent_ = owner != nullptr;
  return *this;
}

Tween& Tween::setDelay(float seconds) {
  if (dead_) return *this;
  if (ticked_) {
    log("a tween's delay cannot change once it plays");
    return *this;
  }
  delay_ = nonNegative(seconds);
  delayElapsed_ = 0;
  // No delay counts as already done, so tick goes straight to playing.
  delayDone_ = delay_ <= 0;
  spanChanged();
  setupChanged();
  return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
  if (dead_) return *this;
  if (ticked_) {
    log("a tween's loops cannot change once it plays");
    return *this;
  }
  // 0 becomes 1 and any negative number becomes -1, so later code needs to tell apart only endless
  // and at least one.
  loops_ = loops < 0 ? -1 : std::max(loops, 1);
  if (isSequence() && type != LoopType::Restart) {
    log("a sequence loops by restarting");
    type = LoopType::Restart;
  }
  loopType_ = type;
  spanChanged();
  setupChanged();
  return *this;
}

Tween& Tween::setEase(EaseCurve curve) {
  if (!dead_) ease_ = curve;
  return *this;
}

Tween& Tween::setEase(Ease ease, float overshootOrAmplitude, float period) {
  return setEase(EaseCurve(ease, overshootOrAmplitude, period));
}

Tween& Tween::setTimeScale(float scale) {
  // NaN and infinity become 0 as well, which stops the tween's clock; otherwise they would spread
  // into loopPos_ and stay there.
  if (!dead_) timeScale_ = std::isfinite(scale) && scale > 0.f ? scale : 0.f;
  return *this;
}

Tween& Tween::setUnscaledTime(bool unscaled) {
  if (!dead_) unscaled_ = unscaled;
  return *this;
}

Tween& Tween::setRelative(bool relative) {
  if (dead_ || isSequence()) return *this;
  // A zero-length tween that applied its end while being made has captured its start too, but may
  // still turn relative.
  if (captured_ && !early_) {
    log("a tween cannot turn relative once it has started");
    return *this;
  }
  relative_ = relative;
  setupChanged();
  return *this;
}

Tween& Tween::onStart(Callback fn) {
  if (!dead_) extras().start = std::move(fn);
  return *this;
}
Tween& Tween::onUpdate(Callback fn) {
  if (!dead_) extras().update = std::move(fn);
  return *this;
}
Tween& Tween::onStep(Callback fn) {
  if (!dead_) extras().step = std::move(fn);
  return *this;
}
Tween& Tween::onComplete(Callback fn) {
  if (!dead_) extras().complete = std::move(fn);
  return *this;
}

const std::string& Tween::stringId() const {
  // Gives the returned reference something lasting to point to when the tween has no extras.
  static const std::string kNone;
  return extras_ ? extras_->stringId : kNone;
}

Tween::Extras& Tween::extras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

// --- control --------------------------------------------------------------------------------

bool Tween::controllable() const {
  if (dead_ || !service_) return false;
  if (parent_) {
    log("a tween inside a sequence is controlled through its sequence");
    return false;
  }
  return true;
}

void Tween::kill(bool complete) {
  if (controllable()) service_->kill(*this, complete);
}
void Tween::complete() {
  if (controllable()) service_->complete(*this);
}
void Tween::pause() {
  if (controllable()) service_->pause(*this);
}
void Tween::play() {
  if (controllable()) service_->play(*this);
}
void Tween::restart() {
  if (controllable()) service_->restart(*this);
}

// --- the clock ------------------------------------------------------------------------------

void Tween::tick(double dt) {
  if (dead_ || paused_) return;
  // Set even while the delay runs, so delay, loops and a sequence's contents are fixed from the
  // first update that is not paused.
  ticked_ = true;
  dt *= timeScale_;
  if (!delayDone_) {
    delayElapsed_ += dt;
    if (!reached(delayElapsed_, delay_)) return;
    delayDone_ = true;
    // Time beyond the delay is played in the same update: a delay of 0.5 with 0.52 elapsed leaves
    // 0.02.
    dt = std::max(0.0, delayElapsed_ - delay_);
  }
  // Most updates: inside a loop, with no callback of its own to run.
  if (started_ && !passPending_ && !extras_) {
    double to = loopPos_ + dt;
    if (!reached(to, length_)) {
      // On false the position is left alone, since playSegment or a restart has already set it.
      if (playSegment(loopPos_, to)) loopPos_ = to;
      return;
    }
  }
  advance(dt);
}

// Plays dt seconds over as many loops as they reach. With length 0.5, position 0.49 and dt 0.03,
// it plays to 0.5, runs the end-of-loop steps, and carries 0.02 into the next loop.
void Tween::advance(double dt) {
  if (!started_) {
    started_ = true;
    if (!captured_) captureStart();
    // Reading the start values can find the object gone.
    if (dead_) return;
    if (hasStart() && !run(extras_->start)) return;
  }
  const double length = length_;
  int passes = 0;
  for (;;) {
    // The new loop is begun here, not where the old one ends, so a pause in the step callback
    // leaves the end values showing until play.
    if (passPending_) {
      passPending_ = false;
      loopPos_ = 0;
      beginPass();
      if (dead_) return;
    }
    double to = loopPos_ + dt;
    bool endsPass = reached(to, length);
    double end = endsPass ? length : to;
    if (!playSegment(loopPos_, end)) return;
    loopPos_ = end;
    if (hasUpdate() && !run(extras_->update)) return;
    if (!endsPass) return;
    dt = std::max(0.0, to - length);
    // Counted before the step callback, which therefore sees its own loop in completedLoops().
    ++loopsDone_;
    bool last = loops_ >= 0 && loopsDone_ >= loops_;
    // Set before the step callback, so that an interruption there does not lose the turn to the
    // next loop.
    if (!last) passPending_ = true;
    uint32_t epoch = epoch_;
    if (hasStep() && !run(extras_->step)) {
      // A pause in the last step still completes: the end is reached.
      if (!last || dead_ || epoch != epoch_) return;
    }
    if (last) {
      service_->finish(*this);
      return;
    }
    // Finite loops end by their count; an endless one of zero length uses up no time and gets one
    // pass per update.
    if (loops_ < 0 && (length <= 0 || ++passes >= kMaxPassesPerUpdate)) return;
  }
}

// Judges the result on the root, because a nested callback can end or pause the whole sequence. It
// reads the root after the call, so a tween retired by its own callback has to stay allocated
// until this returns.
bool Tween::run(Callback& fn) {
  Tween& top = root();
  uint32_t epoch = top.epoch_;
  if (fn) {
    // Moved out first: a callback that sets its own replacement would otherwise destroy the
    // function object while it runs.
    Callback call = std::move(fn);
    fn = nullptr;
    call();
    if (!fn) fn = std::move(call);  // unless it set a new one
  }
  // The callback may have destroyed what the tween belongs to (a component alone tells no one).
  if (!top.dead_ && !top.ownBindingsAlive() && service_) service_->retire(top);
  // The epoch catches a restart, after which the tween is neither dead nor paused but the caller's
  // position is out of date.
  return !top.dead_ && !top.paused_ && top.epoch_ == epoch;
}

Tween& Tween::root() {
  Tween* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Tween::bindingLost() {
  // Retires the root, so one nested tween losing its object ends its whole sequence.
  if (service_) service_->retire(root());
}

void Tween::spanChanged() {
  if (parent_) parent_->layoutChanged();
}

// --- a nested tween's own callbacks ---------------------------------------------------------

double Tween::nextOwnEvent(double until, bool ends) const {
  const double limit = until + kTimeEpsilon;
  double best = Sequence::kNever;
  if (!ends) {
    if (!started_ && hasStart() && delay_ <= limit) best = delay_;
    return best;
  }
  const double length = length_;
  const int n = nestedLoops();
  if (hasStep() && stepsFired_ < n) {
    double t = delay_ + length * (stepsFired_ + 1);
    if (t <= limit) best = std::min(best, t);
  }
  if (hasComplete() && !completeFired_) {
    double t = delay_ + length * n;
    if (t <= limit) best = std::min(best, t);
  }
  return best;
}

bool Tween::fireOwnStart(double time) {
  if (started_ || !hasStart() || delay_ > time + kTimeEpsilon) return true;
  // Marked before the call, so a callback that interrupts is not found due again.
  started_ = true;
  return run(extras_->start);
}

bool Tween::fireOwnEnds(double time) {
  const double limit = time + kTimeEpsilon;
  const double length = length_;
  const int n = nestedLoops();
  // Loops because several ends can be due at once: with zero length, all of them fall at the
  // delay.
  while (hasStep() && stepsFired_ < n && delay_ + length * (stepsFired_ + 1) <= limit) {
    ++stepsFired_;
    if (!run(extras_->step)) return false;
  }
  if (hasComplete() && !completeFired_ && delay_ + length * n <= limit) {
    completeFired_ = true;
    if (!run(extras_->complete)) return false;
  }
  return true;
}

double Tween::nextEvent(double until) const {
  return std::min(nextOwnEvent(until, false), nextOwnEvent(until, true));
}

bool Tween::fireEventsAt(double time) {
  // An interrupted start callback stops the end callbacks from running.
  return fireOwnStart(time) && fireOwnEnds(time);
}

void Tween::resetPass() {
  // started_ is left as it is, so the start callback runs once even when the parent sequence
  // loops.
  stepsFired_ = 0;
  completeFired_ = false;
}

}  // namespace engine
