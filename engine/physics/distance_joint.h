#pragma once
// DistanceJoint: keeps the two anchors a distance apart, like a rod; with maxDistanceOnly like
// a rope, which may slacken but not stretch (a towed car).

#include "engine/physics/anchored_joint.h"

namespace engine {

class DistanceJoint : public AnchoredJoint {
 public:
  DistanceJoint() { autoConfigureConnectedAnchor = false; }
  std::string typeName() const override { return "DistanceJoint"; }

  float distance = 100.f;  // du
  // On: at connection the distance is set to the anchors' present distance.
  bool autoConfigureDistance = true;
  bool maxDistanceOnly = false;

 protected:
  void configure(PhysicsWorld& physics, b2Body* own, b2Body* other) override;
  void key(std::vector<float>& out) const override;
  b2Joint* build(PhysicsWorld& physics, b2Body* own, b2Body* other) override;
};

}  // namespace engine
