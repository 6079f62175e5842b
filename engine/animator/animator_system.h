#pragma once
// AnimatorSystem: the world's service that advances every animator in the animation phase,
// in creation order, by the frame's scaled time.

#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace engine {

class Animator;

class AnimatorSystem : public Service {
 public:
  explicit AnimatorSystem(World& world);
  void add(Animator& animator);

 private:
  void update();

  World& world_;
  double lastTime_ = 0.0;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
