#pragma once
// HingeJoint: the two bodies turn about one shared point (a nozzle on a shower head, a shield
// on an arm, a hanging car); with limits it swings only so far, with a motor it turns itself.

#include "engine/physics/anchored_joint.h"

namespace engine {

class HingeJoint : public AnchoredJoint {
 public:
  std::string typeName() const override { return "HingeJoint"; }

  bool useLimits = false;
  float lowerAngle = 0.f;  // degrees, own body relative to the connected one since connection
  float upperAngle = 0.f;
  bool useMotor = false;
  float motorSpeed = 0.f;          // deg/s
  float maxMotorTorque = 10000.f;  // kg du^2/s^2

  // The present angle in degrees, measured as the limits are; 0 when not connected.
  float angle() const;

 protected:
  void key(std::vector<float>& out) const override;
  b2Joint* build(PhysicsWorld& physics, b2Body* own, b2Body* other) override;
};

}  // namespace engine
