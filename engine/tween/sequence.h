#pragma once
// Sequence: a timeline of tweens and callbacks. Appended ones play one after another, joined
// ones with the one before, inserted ones at a given time; intervals leave room. Its own ease
// (Linear unless set, whatever the default of tweens) shapes how its tweens move along the whole
// timeline, while its callbacks and the start and end callbacks of its tweens keep their times.
// Callbacks due at one time run in the order they were added.
//
//   engine::sequence()
//       .append(engine::fadeTo(blind, 0.f, 0.5f))
//       .appendCallback([this] { playNarration(); })
//       .appendInterval(2.f)
//       .appendCallback([this] { openingReady(); });
//
// A sequence is built before it first plays, from tweens that have not played yet; a tween in a
// sequence follows the sequence's clock, and its ids serve nothing (control its sequence).

#include <limits>
#include <vector>

#include "engine/tween/tween.h"

namespace engine {

class Sequence final : public Tween {
 public:
  Sequence() = default;
  ~Sequence() override;

  Sequence& append(Tween& tween);
  // Starts with the element added last (tween, interval or callback).
  Sequence& join(Tween& tween);
  Sequence& insert(float time, Tween& tween);
  // Before everything so far, which moves back by the tween's length.
  Sequence& prepend(Tween& tween);
  Sequence& appendInterval(float seconds);
  Sequence& appendCallback(Callback fn);
  Sequence& insertCallback(float time, Callback fn);

  // The set-up of Tween, answering the sequence for chaining.
  Sequence& setId(int id) { return self(Tween::setId(id)); }
  Sequence& setId(std::string id) { return self(Tween::setId(std::move(id))); }
  template <EnumId E>
  Sequence& setId(E id) {
    return self(Tween::setId(static_cast<int>(id)));
  }
  Sequence& setTarget(SceneObject* target) { return self(Tween::setTarget(target)); }
  Sequence& setOwner(SceneObject* owner) { return self(Tween::setOwner(owner)); }
  Sequence& setOwner(Component* owner) { return self(Tween::setOwner(owner)); }
  Sequence& setDelay(float seconds) { return self(Tween::setDelay(seconds)); }
  Sequence& setLoops(int loops) { return self(Tween::setLoops(loops)); }
  Sequence& setEase(EaseCurve curve) { return self(Tween::setEase(curve)); }
  Sequence& setEase(Ease ease, float overshootOrAmplitude, float period = kDefaultElasticPeriod) {
    return self(Tween::setEase(ease, overshootOrAmplitude, period));
  }
  Sequence& setTimeScale(float scale) { return self(Tween::setTimeScale(scale)); }
  Sequence& setUnscaledTime(bool unscaled = true) { return self(Tween::setUnscaledTime(unscaled)); }
  Sequence& onStart(Callback fn) { return self(Tween::onStart(std::move(fn))); }
  Sequence& onUpdate(Callback fn) { return self(Tween::onUpdate(std::move(fn))); }
  Sequence& onStep(Callback fn) { return self(Tween::onStep(std::move(fn))); }
  Sequence& onComplete(Callback fn) { return self(Tween::onComplete(std::move(fn))); }

 private:
  friend class Tween;
  friend class TweenService;

  // A tween or a callback at its place on the timeline.
  struct Element {
    double start = 0;
    std::unique_ptr<Tween> tween;  // none: a callback
    Callback callback;
    bool fired = false;  // a callback, this pass
  };
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  Sequence& self(Tween&) { return *this; }
  bool canChange(const char* what);
  void place(double start, Tween& tween);
  void placeCallback(double start, Callback fn);
  void layoutChanged();

  bool isSequence() const override { return true; }
  bool playSegment(double from, double to) override;
  void beginPass() override;
  bool render(double local, bool early, bool late) override;
  double nextEvent(double until) const override;
  bool fireEventsAt(double time) override;
  void resetPass() override;
  void applyEnd() override;
  void applyStart() override;
  bool bindingsAlive() const override;

  // Inside one pass, in the sequence's own seconds.
  double nextInnerEvent(double until) const;
  bool fireInnerAt(double time);
  void resetInner();
  double shapedTime(double position) const;
  bool renderElements(double shaped, bool early, bool late);

  std::vector<Element> elements_;  // by start, then insertion
  double lastInsert_ = 0;          // where join places
  double intervalEnd_ = 0;
  double shown_ = 0;  // the shaped time the elements show
  int pass_ = 0;      // nested: the pass its callbacks are in
};

}  // namespace engine
