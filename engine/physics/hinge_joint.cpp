/*
 * Builds a Box2D revolute joint from settings in degrees and design units, and reads its angle
 * back in degrees. The key covers limits and motor, so changing either makes a new joint; the
 * reference angle outlives that, so the zero of the limits does not shift in mid-swing.
 */
#include "engine/physics/hinge_joint.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/log/log.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace engine {

void HingeJoint::key(std::vector<float>& out) const {
  anchorKey(out);
  out.insert(out.end(), {useLimits ? 1.f : 0.f, lowerAngle, upperAngle, useMotor ? 1.f : 0.f,
                         motorSpeed, maxMotorTorque});
}

b2Joint* HingeJoint::build(PhysicsWorld& physics, b2Body* own, b2Body* other) {
  b2RevoluteJointDef def;
  // Box2D measures the angle of body B against body A: the own body against the other.
  def.bodyA = other;
  def.bodyB = own;
  PhysicsBody* to = connectedBody.get();
  Vec2 a = to ? PhysicsWorld::bodyLocalPoint(other, to->object(), connectedAnchor)
              : connectedAnchor / kUnitsPerMetre;
  Vec2 b = PhysicsWorld::bodyLocalPoint(own, object(), anchor);
  def.localAnchorA.Set(a.x, a.y);
  def.localAnchorB.Set(b.x, b.y);
  def.referenceAngle = referenceAngle();
  // Swapped only in copies, leaving the fields and the key as they were set: 30 and -30 build as
  // -30 to 30.
  float lower = lowerAngle, upper = upperAngle;
  if (useLimits && lower > upper) {
    log("physics: the hinge on " + object().name() + " has its limits the wrong way round");
    std::swap(lower, upper);
  }
  def.enableLimit = useLimits;
  def.lowerAngle = lower * kDegToRad;
  def.upperAngle = upper * kDegToRad;
  def.enableMotor = useMotor;
  def.motorSpeed = motorSpeed * kDegToRad;
  // Torque holds a length squared, hence two divisions by the scale; a negative maximum becomes 0.
  def.maxMotorTorque = std::max(0.f, maxMotorTorque) / (kUnitsPerMetre * kUnitsPerMetre);
  def.collideConnected = enableCollision;
  return physics.box2d().CreateJoint(&def);
}

float HingeJoint::angle() const {
  auto* joint = static_cast<b2RevoluteJoint*>(box2dJoint());
  return joint ? joint->GetJointAngle() * kRadToDeg : 0.f;
}

}  // namespace engine
