/*
 * Drives a skeleton's alpha from onUpdate. fadeTo and setFirstAlpha only record values; the next
 * unpaused update applies them, at once when _isDirect is set, otherwise in steps proportional to
 * the frame time.
 */
#include "core/my_skeleton.h"

#include <algorithm>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

RUMO_COMPONENT(MySkeleton) {
  type.field("firstAlpha", &MySkeleton::firstAlpha);
}

void MySkeleton::onCreate() {
  _animation = object().getComponent<engine::SkeletonAnimation>();
  _isFadeStart = false;
  _time = 0.f;
  _duration = 0.f;
  _startAlpha = firstAlpha;
  _curAlpha = firstAlpha;
  _isDirect = true;
}

// Reaches the skeleton only while _isDirect is still set, as it is between onCreate and the first
// update.
void MySkeleton::setFirstAlpha(float a) {
  firstAlpha = a;
  _startAlpha = a;
  _curAlpha = a;
}

void MySkeleton::fadeTo(float alpha, float duration) {
  _time = 0.f;
  _duration = duration;
  _endAlpha = std::clamp(alpha, 0.f, 1.f);
  _isFadeStart = true;
  // From what shows now, so that a fade cut short by another still reaches the new target.
  _startAlpha = _curAlpha;
  // Makes the next update apply the target directly. The fade then counts as reached in that same
  // update, which returns before dividing by _duration.
  if (duration <= 0.f) {
    _startAlpha = _endAlpha;
    _isDirect = true;
  }
}

float MySkeleton::shownAlpha() const {
  const engine::SkeletonAnimation* animation = _animation.get();
  return animation ? animation->alpha() : _curAlpha;
}

void MySkeleton::apply(float alpha) {
  if (engine::SkeletonAnimation* animation = _animation.get()) animation->setAlpha(alpha);
  _curAlpha = alpha;
}

void MySkeleton::onUpdate() {
  if (Util::getInstance().isPause) return;
  if (_isDirect) {
    apply(_startAlpha);
    _isDirect = false;
  }
  if (!_isFadeStart) return;
  if (engine::reached(_time, _duration)) {
    _isFadeStart = false;
    _startAlpha = shownAlpha();
    _curAlpha = _startAlpha;
    return;
  }
  float dt = world().time().deltaTime();
  _time += dt;
  float rate = (_endAlpha - _startAlpha) / _duration;
  // Steps on from the alpha the skeleton has now: fading 1 to 0 over 1 s, a frame of 0.25 s gives
  // 1 - 0.25 = 0.75.
  float next = std::clamp(shownAlpha() + rate * dt, 0.f, 1.f);
  // The last step lands on the target instead of passing it by a rounding error.
  if (engine::reached(_time, _duration)) next = _endAlpha;
  apply(next);
}
