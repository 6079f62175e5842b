#include "engine/skeleton/skeleton_system.h"

#include <algorithm>

#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton_animation.h"

namespace engine {

SkeletonSystem::SkeletonSystem(World& world) : world_(world) {
  // Made before this frame's animation phase: this frame's time is still owed.
  lastTime_ = world.time().time();
  if (world.phase() <= Phase::Animation) lastTime_ -= world.time().deltaTime();
  world.addPhaseHook(Phase::Animation, [this] { update(); });
}

void SkeletonSystem::add(SkeletonAnimation& skeleton) {
  skeletons_.push_back(Ref<SkeletonAnimation>(&skeleton));
}

void SkeletonSystem::update() {
  // Game clocks run in double, so 60 frames of 1/60 s make exactly one second of track time.
  double now = world_.time().time();
  double dt = std::max(0.0, now - lastTime_);
  lastTime_ = now;
  uint64_t serialLimit = AnimationState::latestSerial();
  size_t n = skeletons_.size();
  for (size_t i = 0; i < n; ++i) {
    SkeletonAnimation* s = skeletons_[i].get();
    if (s && s->isActiveAndEnabled()) s->advance(dt, serialLimit);
  }
  std::erase_if(skeletons_, [](const Ref<SkeletonAnimation>& r) { return !r.alive(); });
}

}  // namespace engine
