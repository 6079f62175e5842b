#pragma once
// AnchoredJoint: a joint between a point of its own body and a point of a connected body
// (none: a fixed point of the world).

#include "engine/math/math.h"
#include "engine/physics/joint.h"
#include "engine/scene/ref.h"

namespace engine {

class AnchoredJoint : public Joint {
 public:
  Ref<PhysicsBody> connectedBody;  // may be set or changed at run time
  Vec2 anchor;                     // in this object's local units
  Vec2 connectedAnchor;            // in the connected object's local units; world du without one
  // On: at connection the connected anchor is set to where the anchor is now, so that the
  // bodies keep their placement; off: the connected anchor is used as given.
  bool autoConfigureConnectedAnchor = true;

 protected:
  PhysicsBody* other() const override;
  bool otherMissing() const override;
  void configure(PhysicsWorld& physics, b2Body* own, b2Body* other) override;
  void anchorKey(std::vector<float>& out) const;
};

}  // namespace engine
