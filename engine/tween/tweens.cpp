/*
 * Makes the concrete tweens and passes the control calls on to the tween service. A creating call
 * checks its object, hands a new Tweener to the service, sets the target if there is one, and then
 * lets a zero-length tween show its end at once. From then on the service owns the tween and the
 * caller holds a reference. Each kind reads its start in captureValues and writes a blend of start
 * and end in applyProgress, so the second relies on the first having run.
 */
#include "engine/tween/tweens.h"

#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/scene/colored.h"
#include "engine/scene/world.h"
#include "engine/tween/tweener.h"

namespace engine {
namespace {

// Exact at both ends and for equal ends, so end values are exactly what was asked.
float mix(float a, float b, float t) {
  // In floats a + (b - a) can miss b by a rounding step, so 1 returns b itself. A t outside 0 to 1
  // carries on along the same line.
  return t == 1.f ? b : a + (b - a) * t;
}
Vec2 mix(Vec2 a, Vec2 b, float t) {
  return {mix(a.x, b.x, t), mix(a.y, b.y, t)};
}
Vec3 mix(Vec3 a, Vec3 b, float t) {
  return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)};
}

// Bits, so axes join with | and are tested with &: kXY is 3 and kXYZ is 7.
enum Axis : unsigned { kX = 1, kY = 2, kZ = 4, kXY = kX | kY, kXYZ = kX | kY | kZ };

// Local position, world position or local scale of the target, on some axes; the others keep
// whatever they hold when it writes, so tweens of different axes combine.
class TransformTween final : public Tweener {
 public:
  enum class Property { LocalPosition, WorldPosition, LocalScale };
  // end holds the numbers as asked. Whether they are a place or a distance is decided in
  // captureValues, because setRelative is chained after construction.
  TransformTween(Property property, unsigned axes, Vec3 end, float duration)
      : Tweener(duration), property_(property), axes_(axes), given_(end) {}

 private:
  Vec3 read(const SceneObject& o) const {
    switch (property_) {
      case Property::LocalPosition:
        return o.localPosition();
      case Property::WorldPosition:
        return o.position();
      case Property::LocalScale:
        return o.localScale();
    }
    // Reached only by a value outside the enum; the three named properties return above.
    return {};
  }
  void write(SceneObject& o, Vec3 v) const {
    switch (property_) {
      case Property::LocalPosition:
        o.setLocalPosition(v);
        break;
      case Property::WorldPosition:
        o.setPosition(v);
        break;
      case Property::LocalScale:
        o.setLocalScale(v);
        break;
    }
  }
  void captureValues() override {
    SceneObject* o = target_.get();
    // Nothing can be read without the target, so start_ and end_ stay as they are. Tweener::render
    // checks dead_ right after the capture and shows nothing.
    if (!o) return bindingLost();
    start_ = read(*o);
    end_ = start_;
    auto pick = [&](unsigned axis, float& end, float start, float given) {
      // With start 10 and given 1, the end is 11 when relative and 1 otherwise. Parts of given_ on
      // axes that were not asked for are ignored.
      if (axes_ & axis) end = relative_ ? start + given : given;
    };
    pick(kX, end_.x, start_.x, given_.x);
    pick(kY, end_.y, start_.y, given_.y);
    pick(kZ, end_.z, start_.z, given_.z);
  }
  void applyProgress(float e) override {
    SceneObject* o = target_.get();
    if (!o) return bindingLost();
    // Read afresh at each write: putting back the y captured at the start would undo a moveYTo
    // running on the same object.
    Vec3 v = read(*o);
    if (axes_ & kX) v.x = mix(start_.x, end_.x, e);
    if (axes_ & kY) v.y = mix(start_.y, end_.y, e);
    if (axes_ & kZ) v.z = mix(start_.z, end_.z, e);
    write(*o, v);
  }

  Property property_;
  unsigned axes_;
  Vec3 given_, start_, end_;
};

// Turns the target about z. Angles are not wrapped, so a direct turn from 0 to 360 is a full turn
// and a shortest one may end beyond 360.
class RotateTween final : public Tweener {
 public:
  RotateTween(float degrees, RotateMode mode, float duration)
      : Tweener(duration), mode_(mode), given_(degrees) {}

 private:
  void captureValues() override {
    SceneObject* o = target_.get();
    if (!o) return bindingLost();
    start_ = o->localEulerRaw().z;
    // setRelative wins over the mode: given_ is then a change in degrees even for Direct and
    // Shortest.
    if (relative_ || mode_ == RotateMode::Relative) {
      end_ = start_ + given_;
    } else if (mode_ == RotateMode::Shortest) {
      // fmod leaves a change between -360 and 360, so one correction is enough to bring it above
      // -180 and up to 180. From 350 to 10 it is -340, then 20, and the end is 370; from 10 to 350
      // it is 340, then -20, and the end is -10. Exactly half a turn goes up.
      float change = std::fmod(given_ - start_, 360.f);
      if (change > 180.f) change -= 360.f;
      if (change <= -180.f) change += 360.f;
      end_ = start_ + change;
    } else {
      end_ = given_;
    }
  }
  void applyProgress(float e) override {
    SceneObject* o = target_.get();
    if (!o) return bindingLost();
    o->setLocalRotationZ(mix(start_, end_, e));
  }

  RotateMode mode_;
  float given_, start_ = 0, end_ = 0;
};

// Moves x and y along a straight line and adds an arc to y for each jump. A negative power makes
// the arcs dip.
class JumpTween final : public Tweener {
 public:
  // Zero or negative counts become one jump, so the arc is always there.
  JumpTween(Vec2 end, float power, int jumps, float duration)
      : Tweener(duration), given_(end), power_(power), jumps_(jumps > 0 ? jumps : 1) {}

 private:
  void captureValues() override {
    SceneObject* o = target_.get();
    if (!o) return bindingLost();
    start_ = o->localPosition().xy();
    end_ = relative_ ? start_ + given_ : given_;
    // A jump with no way to go in x leaves x alone, so that a moveXTo can run beside it.
    writesX_ = start_.x != end_.x;
  }
  void applyProgress(float e) override {
    SceneObject* o = target_.get();
    if (!o) return bindingLost();
    Vec2 line = mix(start_, end_, e);
    // Each jump is a parabola over its share of the way, peaking at power halfway.
    float hops = static_cast<float>(jumps_) * e;
    // u is the place within the current jump. With 3 jumps at e = 1/6, hops is 0.5 and 4 * u * (1
    // - u) is 1, the peak. At e = 1 hops is a whole number, u is 0 and y ends on the line.
    float u = hops - std::floor(hops);
    Vec3 p = o->localPosition();
    if (writesX_) p.x = line.x;
    p.y = line.y + power_ * 4.f * u * (1.f - u);
    o->setLocalPosition(p);
  }

  Vec2 given_, start_, end_;
  float power_;
  int jumps_;
  bool writesX_ = true;
};

// Fades a component's whole colour or just its alpha. It knows the component twice: component_
// tells whether it is still there, and colored_ gives access to the colour.
class ColorTween final : public Tweener {
 public:
  ColorTween(Component& component, Colored& colored, Color end, bool alphaOnly, float duration)
      : Tweener(duration),
        component_(&component),
        colored_(&colored),
        given_(end),
        alphaOnly_(alphaOnly) {}

 private:
  // The component can be destroyed while its object lives on, so checking the target alone would
  // not be enough.
  bool bindingsAlive() const override { return Tween::bindingsAlive() && component_.alive(); }
  void captureValues() override {
    if (!component_) return bindingLost();
    start_ = colored_->tweenColor();
    auto pick = [&](float start, float given) { return relative_ ? start + given : given; };
    end_ = start_;
    end_.a = pick(start_.a, given_.a);
    // For a fade the red, green and blue in given_ are mere filler and must not reach end_.
    if (!alphaOnly_) {
      end_.r = pick(start_.r, given_.r);
      end_.g = pick(start_.g, given_.g);
      end_.b = pick(start_.b, given_.b);
    }
  }
  void applyProgress(float e) override {
    if (!component_) return bindingLost();
    // colored_ lives as long as its component: they are one object.
    Color c = colored_->tweenColor();
    // c was read just now, so a fade keeps whatever red, green and blue the component has at this
    // moment.
    c.a = mix(start_.a, end_.a, e);
    if (!alphaOnly_) {
      c.r = mix(start_.r, end_.r, e);
      c.g = mix(start_.g, end_.g, e);
      c.b = mix(start_.b, end_.b, e);
    }
    colored_->setTweenColor(c);
  }

  Ref<Component> component_;
  // Not owned and unable to tell when the component is gone; test component_ before each use.
  Colored* colored_;
  Color given_, start_, end_;
  bool alphaOnly_;
};

// Tweens a value reached through two functions. There is no object to watch here, so whatever the
// functions refer to must outlive the tween. T needs a + and an overload of mix.
template <class T>
class ValueTween final : public Tweener {
 public:
  ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration)
      : Tweener(duration), get_(std::move(get)), set_(std::move(set)), given_(end) {}

 private:
  void captureValues() override {
    // Without a getter the value starts from T{}, and a relative end then equals given_.
    start_ = get_ ? get_() : T{};
    end_ = relative_ ? start_ + given_ : given_;
  }
  void applyProgress(float e) override {
    // Without a setter the tween still takes its time, but writes nothing.
    if (set_) set_(mix(start_, end_, e));
  }

  std::function<T()> get_;
  std::function<void(T)> set_;
  T given_, start_{}, end_{};
};

TweenService& currentService() {
  return World::current().service<TweenService>();
}

// Shared by the kinds that work on an object. A null or destroyed object gives the service's dead
// tween rather than null, so the caller can go on chaining.
Tween& objectTween(SceneObject* object, std::unique_ptr<Tweener> made) {
  if (!object) {
    log("a tween was asked for without an object");
    return currentService().deadTween();
  }
  // The service comes from the object's own world, which need not be the current one. A null
  // object has no world to ask, hence the current service above.
  TweenService& service = object->world().service<TweenService>();
  if (object->destroyed()) return service.deadTween();  // it would die at once, silently
  auto& tween = static_cast<Tweener&>(service.add(std::move(made)));
  // Has to come before applyAtOnceIfDue: a zero-length tween reads and writes its target inside
  // that call.
  tween.setTarget(object);
  tween.applyAtOnceIfDue();
  return tween;
}

Tween& transformTween(SceneObject* object, TransformTween::Property property, unsigned axes,
                      Vec3 end, float duration) {
  return objectTween(object, std::make_unique<TransformTween>(property, axes, end, duration));
}

template <class T>
Tween& valueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  // No target is set, so a selector by object does not find this tween unless the caller gives it
  // one.
  auto& tween = static_cast<Tweener&>(currentService().add(
      std::make_unique<ValueTween<T>>(std::move(get), std::move(set), end, duration)));
  tween.applyAtOnceIfDue();
  return tween;
}

Tween& colorTween(Component* component, Color end, bool alphaOnly, float duration) {
  if (!component) {
    log("a colour tween was asked for without a component");
    return currentService().deadTween();
  }
  TweenService& service = component->world().service<TweenService>();
  if (component->destroyed()) return service.deadTween();
  // Having a colour is a separate interface that a component may lack. That is known only at run
  // time, so it ends in a log line and a dead tween.
  auto* colored = dynamic_cast<Colored*>(component);
  if (!colored) {
    log("no colour to tween on " + component->typeName() + " of " + component->object().name());
    return service.deadTween();
  }
  auto& tween = static_cast<Tweener&>(
      service.add(std::make_unique<ColorTween>(*component, *colored, end, alphaOnly, duration)));
  // The object, not the component, is the target, so selecting by object also finds colour tweens.
  tween.setTarget(&component->object());
  tween.applyAtOnceIfDue();
  return tween;
}

}  // namespace

using Property = TransformTween::Property;

Tween& moveTo(SceneObject* object, Vec2 p, float duration) {
  return transformTween(object, Property::LocalPosition, kXY, Vec3{p}, duration);
}
Tween& moveXTo(SceneObject* object, float x, float duration) {
  // The 0 for y is filler: kX keeps it from being used.
  return transformTween(object, Property::LocalPosition, kX, Vec3{x, 0}, duration);
}
Tween& moveYTo(SceneObject* object, float y, float duration) {
  return transformTween(object, Property::LocalPosition, kY, Vec3{0, y}, duration);
}
Tween& moveWorldTo(SceneObject* object, Vec2 p, float duration) {
  return transformTween(object, Property::WorldPosition, kXY, Vec3{p}, duration);
}
Tween& scaleTo(SceneObject* object, float s, float duration) {
  return transformTween(object, Property::LocalScale, kXYZ, Vec3{s, s, s}, duration);
}
Tween& scaleTo(SceneObject* object, Vec2 s, float duration) {
  // Leaves z alone, unlike the single-number form above.
  return transformTween(object, Property::LocalScale, kXY, Vec3{s}, duration);
}
Tween& scaleXTo(SceneObject* object, float x, float duration) {
  return transformTween(object, Property::LocalScale, kX, Vec3{x, 0}, duration);
}
Tween& scaleYTo(SceneObject* object, float y, float duration) {
  return transformTween(object, Property::LocalScale, kY, Vec3{0, y}, duration);
}

Tween& rotateTo(SceneObject* object, float degrees, float duration, RotateMode mode) {
  return objectTween(object, std::make_unique<RotateTween>(degrees, mode, duration));
}

Tween& jumpTo(SceneObject* object, Vec2 end, float power, int jumps, float duration) {
  return objectTween(object, std::make_unique<JumpTween>(end, power, jumps, duration));
}

Tween& colorTo(Component* colored, Color color, float duration) {
  return colorTween(colored, color, false, duration);
}

Tween& fadeTo(Component* colored, float alpha, float duration) {
  // The black is filler too, since alphaOnly keeps the tween from touching anything but alpha.
  return colorTween(colored, Color{0, 0, 0, alpha}, true, duration);
}

Tween& tweenTo(std::function<float()> get, std::function<void(float)> set, float end,
               float duration) {
  return valueTween(std::move(get), std::move(set), end, duration);
}
Tween& tweenTo(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
  return valueTween(std::move(get), std::move(set), end, duration);
}
Tween& tweenTo(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
  return valueTween(std::move(get), std::move(set), end, duration);
}

Sequence& sequence() {
  // Starts out empty and already belongs to the service; tweens are appended afterwards.
  return static_cast<Sequence&>(currentService().add(std::make_unique<Sequence>()));
}

// This and the control calls below ask the current world's service, while object tweens join the
// service of their object's world. They reach such a tween only when both are the same service.
int killTweens(const TweenSelector& which, bool complete) {
  return currentService().kill(which, complete);
}
int killAllTweens(bool complete) {
  return currentService().killAll(complete);
}
int completeTweens(const TweenSelector& which) {
  return currentService().complete(which);
}
int pauseTweens(const TweenSelector& which) {
  return currentService().pause(which);
}
int playTweens(const TweenSelector& which) {
  return currentService().play(which);
}
int restartTweens(const TweenSelector& which) {
  return currentService().restart(which);
}
bool isTweenRunning(const TweenSelector& which) {
  return currentService().isRunning(which);
}
std::vector<Ref<Tween>> tweensOf(const TweenSelector& which) {
  return currentService().list(which);
}
Ref<Tween> firstTweenOf(const SceneObject* target) {
  return currentService().first(TweenSelector(target));
}
bool hasTweens(const SceneObject* target) {
  // The same question as isTweenRunning, so a paused tween counts here as well.
  return currentService().isRunning(TweenSelector(target));
}

void setDefaultEase(Ease ease) {
  currentService().setDefaultEase(ease);
}
Ease defaultEase() {
  return currentService().defaultEase();
}

}  // namespace engine
