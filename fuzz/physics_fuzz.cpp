// A body and a collider with settings read from arbitrary bytes, stepped: collider fields come
// from downloaded packs, and Box2D aborts the program on a shape or number it cannot take.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/log/trace.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/distance_joint.h"
#include "engine/physics/edge_collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/target_joint.h"
#include "engine/scene/world.h"

namespace {

// Takes the input from the front, one value at a time. Once the bytes run out each read gives
// zero, so even an empty input runs the whole scenario instead of stopping partway.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  float real() {
    float f = 0.f;
    // Braces evaluate left to right, so the four bytes keep their input order. Their bits are
    // copied unchanged, so NaN, infinities, negative and huge values reach the settings too.
    uint8_t raw[4] = {byte(), byte(), byte(), byte()};
    std::memcpy(&f, raw, sizeof f);
    return f;
  }
  engine::Vec2 point() { return {real(), real()}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine;
  // The order of the reads below is the input's layout: adding, dropping or moving one changes
  // what the later bytes mean for inputs already collected.
  Reader in{data, size};
  World world;
  SceneObject* ground = world.createObject("ground");
  ground->addComponent<BoxCollider>()->size = {1000, 10};
  SceneObject* o = world.createObject("thing");
  o->setLocalPosition(in.point());
  o->setLocalScale(Vec3{in.real(), in.real(), 1.f});
  o->setLocalRotationZ(in.real());
  // Layers 0 to 39: a byte of 85 gives 5.
  o->layer = in.byte() % 40;
  auto* body = o->addComponent<PhysicsBody>();
  body->bodyType = static_cast<BodyType>(in.byte() % 3);
  body->mass = in.real();
  body->gravityScale = in.real();
  body->linearDrag = in.real();
  Collider* collider = nullptr;
  switch (in.byte() % 4) {
    case 0:
      collider = o->addComponent<CircleCollider>();
      static_cast<CircleCollider*>(collider)->radius = in.real();
      break;
    case 1:
      collider = o->addComponent<BoxCollider>();
      static_cast<BoxCollider*>(collider)->size = in.point();
      break;
    case 2: {
      auto* polygon = o->addComponent<PolygonCollider>();
      // From 0 to 19 points, so empty, single-point and two-point outlines occur as well: a byte
      // of 42 gives 2.
      for (int n = in.byte() % 20; n > 0; --n) polygon->points.push_back(in.point());
      collider = polygon;
      break;
    }
    default: {
      auto* edge = o->addComponent<EdgeCollider>();
      // Points the component starts with are dropped, so the input alone decides the count, down
      // to none.
      edge->points.clear();
      for (int n = in.byte() % 20; n > 0; --n) edge->points.push_back(in.point());
      collider = edge;
      break;
    }
  }
  collider->offset = in.point();
  collider->isTrigger = in.byte() & 1;
  SceneObject* other = world.createObject("other");
  other->setLocalPosition(in.point());
  other->addComponent<PhysicsBody>()->bodyType = static_cast<BodyType>(in.byte() % 3);
  other->addComponent<CircleCollider>()->radius = in.real();
  // Stays null for the target joint and for no joint, which skips the shared anchor settings
  // further down.
  AnchoredJoint* anchored = nullptr;
  switch (in.byte() % 5) {
    case 0: {
      auto* hinge = o->addComponent<HingeJoint>();
      hinge->useLimits = true;
      hinge->lowerAngle = in.real();
      hinge->upperAngle = in.real();
      hinge->useMotor = true;
      hinge->motorSpeed = in.real();
      hinge->maxMotorTorque = in.real();
      anchored = hinge;
      break;
    }
    case 1: {
      auto* rope = o->addComponent<DistanceJoint>();
      rope->autoConfigureDistance = in.byte() & 1;
      rope->distance = in.real();
      rope->maxDistanceOnly = in.byte() & 1;
      anchored = rope;
      break;
    }
    case 2:
      anchored = o->addComponent<FixedJoint>();
      break;
    case 3: {
      // Not handed to anchored: its own anchor and target are read here instead.
      auto* pull = o->addComponent<TargetJoint>();
      pull->anchor = in.point();
      pull->target = in.point();
      pull->maxForce = in.real();
      pull->frequency = in.real();
      pull->dampingRatio = in.real();
      break;
    }
    default:
      break;
  }
  if (anchored) {
    anchored->anchor = in.point();
    anchored->connectedAnchor = in.point();
    anchored->autoConfigureConnectedAnchor = in.byte() & 1;
    // An even byte leaves the joint's connected body at its default.
    if (in.byte() & 1) anchored->connectedBody = other->getComponent<PhysicsBody>();
  }
  body->setVelocity(in.point());
  body->addImpulse(in.point());
  body->addAngularImpulse(in.real());
  // Each frame runs before its changes, so the first steps the scene as built and the later ones
  // meet a new scale and position. The frame after the loop takes up the third round of changes,
  // which would otherwise go unstepped.
  for (int i = 0; i < 3; ++i) {
    world.frame(kFixedStepSeconds);
    o->setLocalScale(Vec3{in.real(), in.real(), 1.f});  // rebaked at the next step
    other->setLocalPosition(in.point());                // teleported at the next step
  }
  world.frame(kFixedStepSeconds);
  Trace::current().clear();  // refusals log; the trace would grow with every input
  return 0;
}
