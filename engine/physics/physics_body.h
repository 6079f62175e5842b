#pragma once
// PhysicsBody: makes its object (and the colliders on it and below it) move under Box2D. A
// dynamic body falls and is pushed; a kinematic one moves only by its velocity or by whoever
// moves its object; a static one stays. The settings are plain fields so that content can set
// them before the body is created; a change takes effect at the next call below or physics
// step, whichever comes first.
//
// Units: design units (du), seconds, degrees, kilograms. Forces and impulses are in kg du/s^2
// and kg du/s, torques and angular impulses in kg du^2/s^2 and kg du^2/s.

#include <cstdint>
#include <string>

#include "engine/math/math.h"
#include "engine/physics/contact.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace engine {

class PhysicsWorld;

class PhysicsBody : public Component {
 public:
  std::string typeName() const override { return "PhysicsBody"; }

  BodyType bodyType = BodyType::Dynamic;
  float mass = 1.f;           // kg; the inertia follows the colliders' shape, scaled to it
  float gravityScale = 1.f;   // times the world's gravity
  float linearDrag = 0.f;     // 1/s
  float angularDrag = 0.05f;  // 1/s
  bool simulated = true;      // off: in no contact and not moved, but kept in the world

  Vec2 velocity() const;  // du/s
  void setVelocity(Vec2 velocity);
  float angularVelocity() const;  // deg/s, counter-clockwise
  void setAngularVelocity(float degreesPerSecond);
  bool isKinematic() const { return bodyType == BodyType::Kinematic; }
  // The kinematic switch: kinematic, or back to dynamic.
  void setKinematic(bool kinematic);

  // At the centre of mass, acting during the next step only.
  void addForce(Vec2 force);
  void addTorque(float torque);
  // At the centre of mass, changing the velocity at once (dynamic bodies only).
  void addImpulse(Vec2 impulse);
  void addAngularImpulse(float impulse);

  // kg du^2 about the centre of mass: from the colliders scaled to the mass, 1 without any.
  float inertia() const;
  // In the physics world (enabled on an active object).
  bool inWorld() const { return id_ != 0; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics() const;

  uint32_t id_ = 0;  // its record in the physics world while in it
  // Kept while out of the world, restored when it comes back.
  Vec2 savedVelocity_;
  float savedAngularVelocity_ = 0.f;
};

}  // namespace engine
