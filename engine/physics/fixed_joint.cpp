/*
 * Welds the own body to the other at their anchors, using the angle between them recorded at
 * connection, so that a rebuilt weld keeps the original pose.
 */
#include "engine/physics/fixed_joint.h"

#include <box2d/box2d.h>

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace engine {

void FixedJoint::key(std::vector<float>& out) const {
  anchorKey(out);
}

b2Joint* FixedJoint::build(PhysicsWorld& physics, b2Body* own, b2Body* other) {
  // The weld keeps the solver's impulses sensible between the placements the world makes.
  b2WeldJointDef def;
  // Box2D takes the weld angle as B less A, and referenceAngle() is own less other, so own must be
  // B.
  def.bodyA = other;
  def.bodyB = own;
  PhysicsBody* to = connectedBody.get();
  Vec2 a = to ? PhysicsWorld::bodyLocalPoint(other, to->object(), connectedAnchor)
              : connectedAnchor / kUnitsPerMetre;
  Vec2 b = PhysicsWorld::bodyLocalPoint(own, object(), anchor);
  def.localAnchorA.Set(a.x, a.y);
  def.localAnchorB.Set(b.x, b.y);
  def.referenceAngle = referenceAngle();
  def.stiffness = 0.f;
  def.damping = 0.f;
  def.collideConnected = enableCollision;
  return physics.box2d().CreateJoint(&def);
}

}  // namespace engine
