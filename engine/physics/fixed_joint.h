#pragma once
// FixedJoint: one body rides exactly on the other, in position and rotation, as placed at
// connection. The wrapper places the follower itself before and after every step, so the
// follow is exact rather than springy: the dynamic body follows the other one; when both or
// neither are dynamic, this object's body follows the connected one.

#include "engine/physics/anchored_joint.h"

namespace engine {

class FixedJoint : public AnchoredJoint {
 public:
  std::string typeName() const override { return "FixedJoint"; }

 protected:
  void key(std::vector<float>& out) const override;
  b2Joint* build(PhysicsWorld& physics, b2Body* own, b2Body* other) override;
};

}  // namespace engine
