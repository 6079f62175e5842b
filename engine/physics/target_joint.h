#pragma once
// TargetJoint: pulls a point of its body towards a target in the world with a limited force,
// like a finger dragging it; walls still stop the body.

#include "engine/math/math.h"
#include "engine/physics/joint.h"

namespace engine {

class TargetJoint : public Joint {
 public:
  std::string typeName() const override { return "TargetJoint"; }

  Vec2 anchor;               // in this object's local units
  Vec2 target;               // world du
  float maxForce = 10000.f;  // kg du/s^2
  float frequency = 5.f;     // Hz of the pull's spring
  float dampingRatio = 1.f;

 protected:
  void key(std::vector<float>& out) const override;
  b2Joint* build(PhysicsWorld& physics, b2Body* own, b2Body* other) override;
  void update(b2Joint* joint) override;
};

}  // namespace engine
