/*
 * Advances the registered animators once per animation phase by the world time gone since the last
 * pass, then drops the refs that are no longer alive.
 */
#include "engine/animator/animator_system.h"

#include <algorithm>

#include "engine/animator/animator.h"

namespace engine {

AnimatorSystem::AnimatorSystem(World& world) : world_(world) {
  // Made before this frame's animation phase: this frame's time is still owed.
  lastTime_ = world.time().time();
  if (world.phase() <= Phase::Animation) lastTime_ -= world.time().deltaTime();
  world.addPhaseHook(Phase::Animation, [this] { update(); });
}

void AnimatorSystem::add(Animator& animator) {
  animators_.push_back(Ref<Animator>(&animator));
}

void AnimatorSystem::update() {
  double now = world_.time().time();
  double dt = std::max(0.0, now - lastTime_);
  lastTime_ = now;
  // The count is taken first, so an animator added during the loop waits for the next pass, and
  // indexing stays valid if the vector grows.
  size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (a && a->isActiveAndEnabled()) a->advance(dt);
  }
  std::erase_if(animators_, [](const Ref<Animator>& r) { return !r.alive(); });
}

}  // namespace engine
