/*
 * Turns two anchors and a length into a Box2D distance joint, converting design units to metres.
 * On a new connection the configure step may replace the length with the present gap, the key
 * lists the values whose change calls for a rebuild, and build reads the same fields.
 */
#include "engine/physics/distance_joint.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace engine {

void DistanceJoint::configure(PhysicsWorld& physics, b2Body* own, b2Body* other) {
  // The base goes first because it may set connectedAnchor, which the measuring below reads.
  AnchoredJoint::configure(physics, own, other);
  if (!autoConfigureDistance) return;
  PhysicsBody* to = connectedBody.get();
  Vec2 here = object().transformPoint(anchor);
  // Without a connected body the connected anchor is already a world point.
  Vec2 there = to ? to->object().transformPoint(connectedAnchor) : connectedAnchor;
  distance = engine::distance(here, there);
}

void DistanceJoint::key(std::vector<float>& out) const {
  anchorKey(out);
  out.insert(out.end(), {distance, maxDistanceOnly ? 1.f : 0.f});
}

b2Joint* DistanceJoint::build(PhysicsWorld& physics, b2Body* own, b2Body* other) {
  b2DistanceJointDef def;
  def.bodyA = own;
  def.bodyB = other;
  PhysicsBody* to = connectedBody.get();
  Vec2 a = PhysicsWorld::bodyLocalPoint(own, object(), anchor);
  Vec2 b = to ? PhysicsWorld::bodyLocalPoint(other, to->object(), connectedAnchor)
              : connectedAnchor / kUnitsPerMetre;
  def.localAnchorA.Set(a.x, a.y);
  def.localAnchorB.Set(b.x, b.y);
  // No spring: a rigid rod, or with a zero lower limit a rope.
  def.length = std::max(0.f, distance) / kUnitsPerMetre;
  def.maxLength = def.length;
  // A distance of 100 lets a rope span 0 to 100 du and a rod exactly 100.
  def.minLength = maxDistanceOnly ? 0.f : def.length;
  def.stiffness = 0.f;
  def.damping = 0.f;
  def.collideConnected = enableCollision;
  return physics.box2d().CreateJoint(&def);
}

}  // namespace engine
