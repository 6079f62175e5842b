/*
 * Ties a body to a moving world point through a Box2D mouse joint. build() creates the joint and
 * at once calls update(), which copies target, force and spring settings onto it and can run again
 * on the same joint.
 */
#include "engine/physics/target_joint.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// NaN, infinity and negatives all become 0.
float nonNegative(float v) {
  return std::isfinite(v) && v > 0.f ? v : 0.f;
}

}  // namespace

void TargetJoint::key(std::vector<float>& out) const {
  // Just the fields that build() alone reads; update() applies the others to a live joint.
  out.insert(out.end(), {anchor.x, anchor.y, enableCollision ? 1.f : 0.f});
}

b2Joint* TargetJoint::build(PhysicsWorld& physics, b2Body* own, b2Body* ground) {
  b2MouseJointDef def;
  def.bodyA = ground;
  def.bodyB = own;
  // Box2D takes the anchor as the point where the target starts; the target follows.
  Vec2 at = object().transformPoint(anchor) / kUnitsPerMetre;
  def.target.Set(at.x, at.y);
  def.collideConnected = enableCollision;
  auto* joint = static_cast<b2MouseJoint*>(physics.box2d().CreateJoint(&def));
  // The definition sets no force or spring, so they are applied here.
  update(joint);
  return joint;
}

void TargetJoint::update(b2Joint* joint) {
  auto* mouse = static_cast<b2MouseJoint*>(joint);
  if (std::isfinite(target.x) && std::isfinite(target.y) && std::fabs(target.x) < 1.0e7f &&
      std::fabs(target.y) < 1.0e7f) {
    mouse->SetTarget(b2Vec2(target.x / kUnitsPerMetre, target.y / kUnitsPerMetre));
  } else {
    log("physics: the target of " + object().name() + " is not a finite place in range");
    // Falls back to the joint's last accepted target, so one bad value is not logged again at the
    // next update.
    target = Vec2{mouse->GetTarget().x, mouse->GetTarget().y} * kUnitsPerMetre;
  }
  mouse->SetMaxForce(nonNegative(maxForce) / kUnitsPerMetre);
  float stiffness = 0.f, damping = 0.f;
  // Derived from the bodies' masses: 5 Hz and ratio 1 on 2 kg give a stiffness near 1974 and a
  // damping near 126.
  b2LinearStiffness(stiffness, damping, nonNegative(frequency), nonNegative(dampingRatio),
                    mouse->GetBodyA(), mouse->GetBodyB());
  mouse->SetStiffness(stiffness);
  mouse->SetDamping(damping);
}

}  // namespace engine
