#pragma once
// SkeletonSystem: the world's service that advances every skeleton in the animation phase,
// in creation order, by the frame's scaled time, and delivers each one's events right after
// its update. Entries set while the phase runs (by a listener, say) advance from the next
// frame; skeletons made while it runs join from the next frame too.

#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace engine {

class SkeletonAnimation;

class SkeletonSystem : public Service {
 public:
  explicit SkeletonSystem(World& world);

  void add(SkeletonAnimation& skeleton);
  size_t count() const { return skeletons_.size(); }

 private:
  void update();

  World& world_;
  double lastTime_ = 0.0;
  std::vector<Ref<SkeletonAnimation>> skeletons_;
};

}  // namespace engine
