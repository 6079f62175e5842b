#include "engine/physics/anchored_joint.h"

#include "engine/physics/physics_body.h"

namespace engine {

PhysicsBody* AnchoredJoint::other() const {
  return connectedBody.get();
}

// A connected body that was named but has been destroyed: the joint does not fall back to
// the world, it waits for a new one.
bool AnchoredJoint::otherMissing() const {
  return !(connectedBody == Ref<PhysicsBody>()) && !connectedBody;
}

void AnchoredJoint::configure(PhysicsWorld&, b2Body*, b2Body*) {
  if (!autoConfigureConnectedAnchor) return;
  Vec2 at = object().transformPoint(anchor);
  PhysicsBody* to = connectedBody.get();
  connectedAnchor = to ? to->object().inverseTransformPoint(at) : at;
}

void AnchoredJoint::anchorKey(std::vector<float>& out) const {
  out.insert(out.end(), {anchor.x, anchor.y, connectedAnchor.x, connectedAnchor.y,
                         enableCollision ? 1.f : 0.f});
}

}  // namespace engine
