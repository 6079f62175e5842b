// Tweens under any mix of making, nesting, control, destroys and frames, with callbacks that do
// the same from inside the tween phase: never a crash, a leak or a callback of a dead tween.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/colored.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

namespace {

// A component for fadeTo() to work on: the tween reaches the colour only through the two
// overrides, which share one plain field.
class Swatch : public engine::Component, public engine::Colored {
 public:
  engine::Color tweenColor() const override { return color; }
  void setTweenColor(engine::Color c) override { color = c; }
  engine::Color color;
};

// Turns one input into one run. Choices are read from in_ as the run goes, callbacks included, so
// adding, dropping or moving a Consume call changes what stored inputs do.
class Driver {
 public:
  explicit Driver(FuzzedDataProvider& in) : in_(in) {
    for (int i = 0; i < 4; ++i) objects_.push_back(world_.createObject("o"));
  }

  void run() {
    // The cap counts only the steps taken here; those made inside callbacks are bounded by their
    // depth instead.
    int steps = 0;
    while (in_.remaining_bytes() > 0 && ++steps < 400) act(0);
    // With the input used up, callbacks take no further steps, so these frames only let the
    // remaining tweens play on.
    for (int i = 0; i < 5; ++i) world_.frame();
  }

 private:
  engine::SceneObject* object() {
    auto& slot = objects_[in_.ConsumeIntegralInRange<size_t>(0, objects_.size() - 1)];
    if (!slot) slot = world_.createObject("o");  // a destroyed one comes back new
    return slot.get();
  }
  // Serves as duration, delay, insert position, time scale and frame length alike, so zero and
  // negative values reach each of those.
  float seconds() {
    static constexpr float kChoices[] = {0.f, -1.f, 1.f / 60.f, 0.1f, 0.5f, 1.f, 2.f};
    return kChoices[in_.ConsumeIntegralInRange<size_t>(0, std::size(kChoices) - 1)];
  }
  // Ids and texts come from the same small sets that tween() assigns, so a selector has a fair
  // chance to hit something.
  engine::TweenSelector selector() {
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0:
        return engine::TweenSelector(in_.ConsumeIntegralInRange(0, 3));
      case 1:
        return engine::TweenSelector(kTexts[in_.ConsumeIntegralInRange(0, 1)]);
      case 2:
        return engine::TweenSelector(object());
      default:
        return engine::TweenSelector::all();
    }
  }
  // A callback that does one more step of the input when it runs; one of a tween that is no
  // longer alive must never run.
  engine::Tween::Callback callback(int depth, engine::Tween* of = nullptr) {
    // The Ref reads null once the tween is dead. The checked flag is needed because a callback
    // made without a tween has a null owner from the start.
    engine::Ref<engine::Tween> owner(of);
    return [this, depth, owner, checked = of != nullptr] {
      if (checked && !owner) __builtin_trap();
      // Depth stops callbacks from feeding on each other without end: one made at depth 3 still
      // runs act(4), but those made there have depth 4 and take no step.
      if (depth <= 3 && in_.remaining_bytes() > 0) act(depth + 1);
    };
  }

  engine::Tween& tween(int depth) {
    engine::SceneObject* o = object();
    engine::Tween* t = nullptr;
    switch (in_.ConsumeIntegralInRange(0, 7)) {
      case 0:
        t = &engine::moveTo(o, {10, 20}, seconds());
        break;
      case 1:
        t = &engine::moveWorldTo(o, {-5, 5}, seconds());
        break;
      case 2:
        t = &engine::scaleTo(o, 2.f, seconds());
        break;
      case 3:
        t = &engine::rotateTo(o, 720.f, seconds(),
                              static_cast<engine::RotateMode>(in_.ConsumeIntegralInRange(0, 2)));
        break;
      case 4:
        t = &engine::jumpTo(o, {30, 0}, -20.f, in_.ConsumeIntegralInRange(0, 3), seconds());
        break;
      case 5: {
        auto* s = o->getComponent<Swatch>();
        t = &engine::fadeTo(s ? s : o->addComponent<Swatch>(), 0.f, seconds());
        break;
      }
      case 6:
        t = &engine::tweenTo([this] { return value_; }, [this](float v) { value_ = v; }, 1.f,
                             seconds());
        break;
      default: {
        engine::Sequence& s = engine::sequence();
        // Nesting stops at depth 3: starting from act(0), sequences at depths 0, 1 and 2 can take
        // parts, and one at depth 3 stays empty whatever number is drawn.
        int parts = in_.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < parts && depth < 3; ++i) {
          switch (in_.ConsumeIntegralInRange(0, 5)) {
            case 0:
              s.append(tween(depth + 1));
              break;
            case 1:
              s.join(tween(depth + 1));
              break;
            case 2:
              s.insert(seconds(), tween(depth + 1));
              break;
            case 3:
              s.prepend(tween(depth + 1));
              break;
            case 4:
              s.appendInterval(seconds());
              break;
            default:
              s.insertCallback(seconds(), callback(depth, &s));
              break;
          }
        }
        t = &s;
        break;
      }
    }
    if (in_.ConsumeBool()) t->setId(in_.ConsumeIntegralInRange(0, 3));
    if (in_.ConsumeBool()) t->setId(kTexts[in_.ConsumeIntegralInRange(0, 1)]);
    if (in_.ConsumeBool()) t->setDelay(seconds());
    if (in_.ConsumeBool())
      t->setLoops(in_.ConsumeIntegralInRange(-1, 3),
                  static_cast<engine::LoopType>(in_.ConsumeIntegralInRange(0, 2)));
    if (in_.ConsumeBool()) t->setEase(static_cast<engine::Ease>(in_.ConsumeIntegralInRange(0, 30)));
    if (in_.ConsumeBool()) t->onStart(callback(depth, t));
    if (in_.ConsumeBool()) t->onStep(callback(depth, t));
    // No tween is passed here: finish() retires the tween before it runs this callback, so a
    // checked Ref would already read null and trap.
    if (in_.ConsumeBool()) t->onComplete(callback(depth));
    if (in_.ConsumeBool()) t->setTarget(object());
    if (in_.ConsumeBool()) t->setOwner(object());
    return *t;
  }

  void act(int depth) {
    switch (in_.ConsumeIntegralInRange(0, 11)) {
      case 0:
      case 1:
        tween(depth);
        break;
      case 2:
        engine::killTweens(selector(), in_.ConsumeBool());
        break;
      case 3:
        engine::completeTweens(selector());
        break;
      case 4:
        engine::pauseTweens(selector());
        break;
      case 5:
        engine::playTweens(selector());
        break;
      case 6:
        engine::restartTweens(selector());
        break;
      case 7:
        engine::killAllTweens(in_.ConsumeBool());
        break;
      case 8:
        world_.destroy(object());
        break;
      case 9:
        world_.time().setTimeScale(in_.ConsumeBool() ? 0.f : 1.f);
        break;
      case 10:
        for (auto& t : engine::tweensOf(selector())) t->setTimeScale(seconds());
        break;
      default:
        // Frames start only from run(): a deeper step may already be inside a frame's tween phase,
        // so there this choice does nothing.
        if (depth == 0) world_.frame(in_.ConsumeBool() ? engine::kFrameSeconds : seconds());
        break;
    }
  }

  static constexpr const char* kTexts[] = {"bb0", "bb1"};
  FuzzedDataProvider& in_;
  engine::World world_;
  std::vector<engine::Ref<engine::SceneObject>> objects_;
  float value_ = 0;
};

}  // namespace

// A new Driver, and with it a new World, for each input keeps one run's state out of the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Driver(in).run();
  return 0;
}
