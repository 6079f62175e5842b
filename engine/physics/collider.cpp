/*
 * Ties a collider's life to the physics world: creation takes an order number, enabling and
 * disabling enter and leave the world, and the queries return nothing while the collider is
 * outside it.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"

namespace engine {

void Collider::onCreate() {
  index_ = world().service<PhysicsWorld>().nextColliderIndex();
}

void Collider::onEnable() {
  world().service<PhysicsWorld>().addCollider(*this);
}

void Collider::onDisable() {
  if (!inWorld_) return;
  // Without a physics world there is nothing to leave.
  if (auto* p = world().findService<PhysicsWorld>()) p->removeCollider(*this);
}

PhysicsBody* Collider::attachedBody() const {
  auto* p = inWorld_ ? world().findService<PhysicsWorld>() : nullptr;
  return p ? p->ownerOf(*this) : nullptr;
}

std::vector<Collider*> Collider::touching() const {
  auto* p = inWorld_ ? world().findService<PhysicsWorld>() : nullptr;
  return p ? p->touching(*this) : std::vector<Collider*>{};
}

}  // namespace engine
