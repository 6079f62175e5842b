/*
 * Converts between the units content uses and those of Box2D, and passes calls on to the body held
 * by the physics world. Setters first refuse values that are not finite, then go through prepare,
 * so that changed fields are applied before the call acts. Out of the world, velocities are kept
 * in saved fields, while forces and impulses are dropped.
 */
#include "engine/physics/physics_body.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

constexpr float kSquaredUnitsPerMetre = kUnitsPerMetre * kUnitsPerMetre;

b2Vec2 toMetres(Vec2 v) {
  return {v.x / kUnitsPerMetre, v.y / kUnitsPerMetre};
}

// True tells the caller to stop. Callers ask before looking for the world, so a bad value does not
// reach the saved velocities either.
bool refused(bool ok, const char* what, const SceneObject& object) {
  if (!ok)
    log(std::string("physics: ") + what + " that is not a finite number is refused on " +
        object.name());
  return !ok;
}

}  // namespace

// Null while the body has no record, which spares callers from asking for a Box2D body that is not
// there.
PhysicsWorld* PhysicsBody::physics() const {
  return inWorld() ? world().findService<PhysicsWorld>() : nullptr;
}

void PhysicsBody::onEnable() {
  world().service<PhysicsWorld>().addBody(*this);
}

void PhysicsBody::onDisable() {
  if (auto* p = physics()) p->removeBody(*this);
}

Vec2 PhysicsBody::velocity() const {
  PhysicsWorld* p = physics();
  if (!p) return savedVelocity_;
  b2Vec2 v = p->bodyOf(*this)->GetLinearVelocity();
  return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
}

void PhysicsBody::setVelocity(Vec2 v) {
  if (refused(std::isfinite(v.x) && std::isfinite(v.y), "a velocity", object())) return;
  if (PhysicsWorld* p = physics())
    p->prepare(*this)->SetLinearVelocity(toMetres(v));
  else
    savedVelocity_ = v;
}

float PhysicsBody::angularVelocity() const {
  PhysicsWorld* p = physics();
  if (!p) return savedAngularVelocity_;
  return p->bodyOf(*this)->GetAngularVelocity() * kRadToDeg;
}

void PhysicsBody::setAngularVelocity(float degreesPerSecond) {
  if (refused(std::isfinite(degreesPerSecond), "an angular velocity", object())) return;
  if (PhysicsWorld* p = physics())
    p->prepare(*this)->SetAngularVelocity(degreesPerSecond * kDegToRad);
  else
    savedAngularVelocity_ = degreesPerSecond;
}

void PhysicsBody::setKinematic(bool kinematic) {
  // False gives a dynamic body even where it was static. Out of the world, setting the field is
  // enough.
  bodyType = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
  if (PhysicsWorld* p = physics()) p->prepare(*this);
}

void PhysicsBody::addForce(Vec2 force) {
  if (refused(std::isfinite(force.x) && std::isfinite(force.y), "a force", object())) return;
  // The true here and in the calls below wakes a sleeping body, which would otherwise ignore the
  // push.
  if (PhysicsWorld* p = physics()) p->prepare(*this)->ApplyForceToCenter(toMetres(force), true);
}

void PhysicsBody::addTorque(float torque) {
  if (refused(std::isfinite(torque), "a torque", object())) return;
  if (PhysicsWorld* p = physics())
    p->prepare(*this)->ApplyTorque(torque / kSquaredUnitsPerMetre, true);
}

void PhysicsBody::addImpulse(Vec2 impulse) {
  if (refused(std::isfinite(impulse.x) && std::isfinite(impulse.y), "an impulse", object())) return;
  if (PhysicsWorld* p = physics())
    p->prepare(*this)->ApplyLinearImpulseToCenter(toMetres(impulse), true);
}

void PhysicsBody::addAngularImpulse(float impulse) {
  if (refused(std::isfinite(impulse), "an angular impulse", object())) return;
  if (PhysicsWorld* p = physics())
    p->prepare(*this)->ApplyAngularImpulse(impulse / kSquaredUnitsPerMetre, true);
}

float PhysicsBody::inertia() const {
  PhysicsWorld* p = physics();
  if (!p) return 0.f;
  // Pending field changes (a new mass) are applied first, as by every call here.
  b2Body* b = p->prepare(const_cast<PhysicsBody&>(*this));
  // Box2D gives rotational inertia to dynamic bodies only.
  if (b->GetType() != b2_dynamicBody) return 0.f;
  b2MassData m;
  b->GetMassData(&m);
  // Box2D reports inertia about the body's origin, so the parallel axis term is taken off: 5 kg
  // m^2 with 2 kg centred 1 m away leaves 3 about the centre of mass.
  return (m.I - m.mass * b2Dot(m.center, m.center)) * kSquaredUnitsPerMetre;
}

}  // namespace engine
