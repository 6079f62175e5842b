#pragma once
// PhysicsWorld: the engine service that runs Box2D under the scene. Once per fixed step, after
// the components' fixed-step calls, it
//   1. brings Box2D in line with the scene: bodies and static colliders whose object was moved
//      (by code, a tween, a parent) are teleported there, keeping their velocity; changed
//      shapes, scales, trigger flags, layers and joints are rebuilt;
//   2. finds the overlaps Box2D does not look for (pairs without a dynamic body but with a
//      kinematic one: report only, nothing is pushed);
//   3. steps Box2D by 0.02 s and writes the moved bodies back into their objects;
//   4. compares the pairs touching now with those before and delivers the ends, then the
//      begins, pair by pair in the colliders' creation order, to the components on both objects.
// A collider that leaves the world (disabled, removed, deactivated, destroyed) ends its pairs at
// once; the side still there hears that end at the next delivery.
//
// Every Box2D handle lives here, in records keyed by the components' ids: a component being
// destroyed is unreachable through its Ref before its disable call runs, and its body or
// fixtures must still be found then.
//
// Box2D runs in metres: 100 du = 1 m. Gravity is an engine setting in du/s^2.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/scene/world.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;

namespace engine {

class Joint;
class PhysicsBody;

constexpr float kUnitsPerMetre = 100.f;
constexpr int kLayerCount = 32;

class PhysicsWorld : public Service {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  // --- engine settings ------------------------------------------------------------------
  Vec2 gravity() const { return gravity_; }
  void setGravity(Vec2 unitsPerSecondSquared);
  // The layer matrix: whether colliders on these object layers meet (every pair by default).
  bool layersCollide(int a, int b) const;
  void setLayersCollide(int a, int b, bool collide);

  uint64_t stepCount() const { return steps_; }

  // --- called by the physics components -------------------------------------------------
  void addBody(PhysicsBody& body);
  void removeBody(PhysicsBody& body);
  // The body's Box2D body with its fields applied; none when it is out of the world.
  b2Body* prepare(PhysicsBody& body);
  // The same as it stands, for reading.
  b2Body* bodyOf(const PhysicsBody& body) const;
  uint32_t nextColliderIndex() { return ++colliderIndex_; }
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  PhysicsBody* ownerOf(const Collider& collider) const;
  std::vector<Collider*> touching(const Collider& collider) const;
  void addJoint(Joint& joint);
  void removeJoint(Joint& joint);
  b2Joint* jointOf(const Joint& joint) const;
  float referenceAngleOf(const Joint& joint) const;

  // For the joints' builds: where a point of an object's local space lies in a Box2D body's
  // own space (metres), and the world they are made in.
  static Vec2 bodyLocalPoint(b2Body* body, const SceneObject& object, Vec2 local);
  b2World& box2d() { return *b2_; }
  b2Body* ground() const { return ground_; }

 private:
  // The rigid part of an object's world matrix that a Box2D body can take, and the rest
  // (scale, mirror, shear) that its shapes are baked with.
  struct Placement {
    Affine2 matrix;  // the world matrix it was taken from
    Affine2 frame;   // translation and rotation, du
    Affine2 shape;   // frame^-1 * matrix
    float angle = 0.f;
    bool valid = false;
  };
  struct Applied {  // what a Box2D body was last given
    BodyType type = BodyType::Dynamic;
    float mass = 1.f, gravityScale = 1.f, linearDrag = 0.f, angularDrag = 0.05f;
    bool simulated = true;
  };
  struct BodyRecord {
    Ref<PhysicsBody> ref;
    b2Body* body = nullptr;
    Applied applied;
    Placement placement;  // when the body and its object last agreed
    bool massDirty = false;
    // The pose before the step, to see whether the step moved it.
    float angleBefore = 0.f;
    float xBefore = 0.f, yBefore = 0.f;
  };
  struct ColliderRecord {
    Ref<Collider> ref;
    uint32_t owner = 0;  // body id; 0: static
    bool ownerKnown = false;
    uint64_t ancestry = 0;         // the chain of objects the owner was looked up for
    b2Body* staticBody = nullptr;  // its own Box2D body while static
    std::vector<b2Fixture*> fixtures;
    Placement placement;  // static colliders: where their body was put
    bool placed = false;
    Collider::Geometry baked;  // what the fixtures were built from
    Affine2 bakedShape;
    bool built = false;
    bool bakedTrigger = false;
    int bakedLayer = 0;
    std::vector<uint32_t> partners;  // creation indices of the colliders it touches
  };
  struct JointRecord {
    Ref<Joint> ref;
    b2Joint* joint = nullptr;
    bool needsConnection = true;
    uint32_t connectedTo = 0;  // body id of the other body at connection (0: the world)
    float referenceAngle = 0.f;
    std::vector<float> builtKey;
    bool complained = false;
  };
  struct PairState {
    bool trigger = false;
    bool begunLow = false;  // the begin reached the lower side
    bool begunHigh = false;
  };
  // One delivery: a begin or end of a pair, to both sides or to the one still there.
  struct Delivery {
    uint64_t key = 0;
    bool begin = false;
    bool trigger = false;
    bool toLow = true, toHigh = true;  // the sides still to hear it
    // An end caused by a side leaving: only `receiver` hears it, with the other side as it
    // was when it left.
    bool leftBehind = false;
    uint32_t receiver = 0;
    Contact leftContact;
  };
  using Touch = std::pair<uint64_t, bool>;  // pair key, trigger

  void step();
  void syncBody(BodyRecord& record, PhysicsBody& body);
  void syncCollider(ColliderRecord& record, Collider& collider);
  void syncJoint(JointRecord& record, Joint& joint);
  void followFixedJoints();
  void findOwnOverlaps(std::vector<Touch>& out);
  void collectBox2dContacts(std::vector<Touch>& out);
  void writeBack(BodyRecord& record);
  void updatePairs(std::vector<Touch>& now);
  void deliver();
  void deliverSide(Delivery& d, uint32_t self, uint32_t other);
  void deliverLeftBehind(const Delivery& d);
  void call(Collider& self, const Contact& contact, bool begin, bool trigger, uint32_t otherIndex);

  void applySettings(BodyRecord& record, PhysicsBody& body);
  void refreshMass(BodyRecord& record);
  void resolveOwner(ColliderRecord& record, Collider& collider);
  void destroyFixtures(ColliderRecord& record);
  void buildFixtures(ColliderRecord& record, Collider& collider, b2Body* body,
                     const Affine2& shape);
  void placeStatic(ColliderRecord& record, const Placement& placement);
  void endPairsOf(Collider& leaving);
  void detachJointsOf(b2Body* body);
  void destroyJoint(JointRecord& record);
  Collider* liveCollider(uint32_t index) const;
  Contact contactWith(Collider& self, Collider& other, bool trigger) const;
  static Placement place(const Affine2& matrix);
  static uint64_t pairKey(uint32_t a, uint32_t b);

  std::unique_ptr<class LayerFilter> filter_;  // outlives the Box2D world that calls it
  std::unique_ptr<b2World> b2_;
  b2Body* ground_ = nullptr;  // the world's fixed point for joints without a connected body
  Vec2 gravity_{0.f, -9.81f};
  uint32_t layerMasks_[kLayerCount];

  // By id, which is also the order of registration (colliders: their creation index).
  std::map<uint32_t, BodyRecord> bodies_;
  std::map<uint32_t, ColliderRecord> colliders_;
  std::map<uint32_t, JointRecord> joints_;
  uint32_t bodyIds_ = 0, jointIds_ = 0, colliderIndex_ = 0;

  std::map<uint64_t, PairState> touching_;  // by (lower, higher) creation index
  std::vector<Delivery> pending_;           // ends of sides that left, for the next delivery
  std::vector<Delivery> batch_;
  bool delivering_ = false;
  uint64_t steps_ = 0;

  // Scratch, kept to spare allocations every step.
  std::vector<Touch> nowTouching_;
  std::vector<BodyRecord*> moved_;
  Collider::Geometry geometry_;
  std::vector<float> key_;
};

}  // namespace engine
