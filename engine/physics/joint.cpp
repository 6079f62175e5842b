/*
 * Registers a joint with the physics world on enabling and removes it on disabling. Queries go by
 * the id: while it is 0 they answer with no joint and an angle of 0.
 */
#include "engine/physics/joint.h"

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"

namespace engine {

PhysicsBody* Joint::body() const {
  return object().getComponent<PhysicsBody>();
}

void Joint::onEnable() {
  world().service<PhysicsWorld>().addJoint(*this);
}

void Joint::onDisable() {
  if (id_ == 0) return;
  // Looks the service up without requiring it, as it may be absent by now.
  if (auto* p = world().findService<PhysicsWorld>()) p->removeJoint(*this);
}

b2Joint* Joint::box2dJoint() const {
  auto* p = id_ != 0 ? world().findService<PhysicsWorld>() : nullptr;
  return p ? p->jointOf(*this) : nullptr;
}

bool Joint::connected() const {
  return box2dJoint() != nullptr;
}

float Joint::referenceAngle() const {
  auto* p = id_ != 0 ? world().findService<PhysicsWorld>() : nullptr;
  return p ? p->referenceAngleOf(*this) : 0.f;
}

}  // namespace engine
