#pragma once
// Joint: ties the body on its object to another body (or to the world). The Box2D joint is
// made at the next physics step after the joint is enabled or its settings change, and goes at
// once when the joint is disabled or either body leaves the world; enabling it again connects
// anew. The settings are plain fields, read before every step.

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class b2Body;
class b2Joint;

namespace engine {

class PhysicsBody;
class PhysicsWorld;

class Joint : public Component {
 public:
  bool enableCollision = false;  // the two bodies' colliders also meet each other

  // The body on this object that the joint moves; none without one.
  PhysicsBody* body() const;
  // The Box2D joint exists (both bodies in the world and the joint enabled).
  bool connected() const;

  void onEnable() override;
  void onDisable() override;

 protected:
  // The other body; none: the world.
  virtual PhysicsBody* other() const { return nullptr; }
  // An other body was named but is gone or out of the world: the joint waits.
  virtual bool otherMissing() const { return false; }
  // A new connection is about to be made: settings that follow the placement are taken now.
  virtual void configure(PhysicsWorld&, b2Body* /*own*/, b2Body* /*other*/) {}
  // The settings whose change needs a new Box2D joint.
  virtual void key(std::vector<float>& out) const = 0;
  virtual b2Joint* build(PhysicsWorld& physics, b2Body* own, b2Body* other) = 0;
  // Settings that an existing Box2D joint takes as they are.
  virtual void update(b2Joint*) {}

  // The Box2D joint while connected (owned by the physics world); none otherwise.
  b2Joint* box2dJoint() const;
  // Own angle less the other's at connection (radians), kept across rebuilds.
  float referenceAngle() const;

 private:
  friend class PhysicsWorld;
  uint32_t id_ = 0;
};

}  // namespace engine
