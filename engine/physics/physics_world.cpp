/*
 * Keeps a Box2D world in step with the scene. Before each fixed step the components' fields and
 * world matrices are compared with what was last applied to Box2D, and only differences are
 * pushed. After the step the bodies that moved are written back to their objects, and the touching
 * pairs are compared with those of the previous step. Records keyed by body id, collider index and
 * joint id hold the Box2D pointers, so components come and go without touching Box2D themselves.
 * Contact events are queued as deliveries and sent last, because their handlers may remove or
 * switch either side.
 */
#include "engine/physics/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/shape_baker.h"

namespace engine {
namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Far beyond any game's, yet small enough that inertias stay finite floats.
constexpr float kMaxMass = 1.0e9f;
// Torques, angular impulses and inertias carry the length twice.
constexpr float kSquaredUnitsPerMetre = kUnitsPerMetre * kUnitsPerMetre;

// Box2D works in metres while the scene works in units, so positions and linear velocities cross
// through this function and toUnits. Angles need no such scaling, only degrees to radians.
b2Vec2 toMetres(Vec2 v) {
  return {v.x / kUnitsPerMetre, v.y / kUnitsPerMetre};
}
Vec2 toUnits(b2Vec2 v) {
  return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
}

// A fixture carries its collider's creation index and its layer, so that the filter and the
// own overlap pass need no look-up.
uintptr_t fixtureTag(uint32_t index, int layer) {
  // The low five bits hold the layer and the rest the index: index 3 on layer 2 gives 3 * 32 + 2 =
  // 98, which reads back as 98 >> 5 = 3 and 98 & 31 = 2. The layer must be 0 to 31, or it would
  // spill into the index; layerOf sees to that.
  return (static_cast<uintptr_t>(index) << 5) | static_cast<uintptr_t>(layer);
}
uint32_t tagIndex(b2Fixture* f) {
  return static_cast<uint32_t>(f->GetUserData().pointer >> 5);
}
int tagLayer(b2Fixture* f) {
  return static_cast<int>(f->GetUserData().pointer & 31u);
}

b2BodyType box2dType(BodyType t) {
  switch (t) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
  }
  // Reached only by a value outside the enum.
  return b2_dynamicBody;
}

bool finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

bool sameMatrix(const Affine2& p, const Affine2& q) {
  // Exact on purpose: a tolerance would swallow small moves made by game code. The body's own
  // motion does not count as a change, since writeBack stores the matrix it has just produced.
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

// Whether a baked shape still fits: the float noise of writing a pose back and reading it
// again must not rebuild fixtures every step.
bool nearMatrix(const Affine2& p, const Affine2& q) {
  // An absolute floor for values near zero plus a share that grows with them. For tx of 1000 and
  // 1000.02 the limit is about 0.001 + 0.02 = 0.021, so they count as equal; 1000.03 would not.
  auto near = [](float x, float y, float floor) {
    return std::fabs(x - y) <= floor + 1.0e-5f * (std::fabs(x) + std::fabs(y));
  };
  return near(p.a, q.a, 1e-6f) && near(p.b, q.b, 1e-6f) && near(p.c, q.c, 1e-6f) &&
         near(p.d, q.d, 1e-6f) && near(p.tx, q.tx, 1e-3f) && near(p.ty, q.ty, 1e-3f);
}

// The chain of objects from this one to its root, as one number: a collider's owner must be
// looked up again when it changes (a re-parent, even one that keeps the world placement).
uint64_t ancestryOf(const SceneObject& object) {
  uint64_t h = 1469598103934665603ull;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    // Xor and then multiply makes the order of the ancestors count, not only which they are. The
    // result is used only to test for equality with the one stored in the collider's record.
    h ^= reinterpret_cast<uintptr_t>(o);
    h *= 1099511628211ull;
  }
  return h;
}

int layerOf(const SceneObject& object) {
  // A layer out of range counts as layer 0, which keeps the fixture tag and the index into the
  // masks valid.
  return object.layer >= 0 && object.layer < kLayerCount ? object.layer : 0;
}

bool jointedWithoutCollision(b2Body* a, b2Body* b) {
  // Box2D lists a joint on both of its bodies, so walking the list of one is enough. It applies
  // the same rule to its own pairs; this one serves the overlap pass below.
  for (b2JointEdge* e = a->GetJointList(); e; e = e->next)
    if (e->other == b && !e->joint->GetCollideConnected()) return true;
  return false;
}

std::string nameOf(const SceneObject* o) {
  return o ? o->name() : std::string();
}

}  // namespace

// Box2D's own filter knows 16 categories; the project's 32 layers are checked here.
class LayerFilter : public b2ContactFilter {
 public:
  explicit LayerFilter(const PhysicsWorld& physics) : physics_(physics) {}
  // Box2D asks this when a pair of fixtures comes near or is marked for refiltering, not at every
  // step. That is why changes of layer or mask must call Refilter.
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    return physics_.layersCollide(tagLayer(a), tagLayer(b));
  }

 private:
  const PhysicsWorld& physics_;
};

// --- set-up -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) {
  b2_ = std::make_unique<b2World>(toMetres(gravity_));
  // All bits set: at the start each layer collides with every layer, itself included.
  std::fill(std::begin(layerMasks_), std::end(layerMasks_), ~0u);
  filter_ = std::make_unique<LayerFilter>(*this);
  // Box2D keeps only the pointer; filter_ owns the object and has to live as long as fixtures are
  // being paired.
  b2_->SetContactFilter(filter_.get());
  // A body resting on stones must fall the moment they go, so nothing ever sleeps.
  b2_->SetAllowSleeping(false);
  // A default definition gives a static body at the origin. It has no fixtures and serves as the
  // other end of joints that name no other body.
  b2BodyDef def;
  ground_ = b2_->CreateBody(&def);
  world.addFixedStepHook([this] { step(); });
}

// Defined here because LayerFilter is a complete type only in this file, and the unique_ptr to it
// needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec2 g) {
  // A NaN or infinity would pass into the velocity of each falling body and from there into the
  // scene, so the old gravity stays.
  if (!finite(g)) {
    log("physics: a gravity that is not a finite number is refused");
    return;
  }
  gravity_ = g;
  b2_->SetGravity(toMetres(g));
}

// Reads bit b of mask a. The masks are kept symmetric, so the order of the arguments does not
// matter.
bool PhysicsWorld::layersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (layerMasks_[a] >> b) & 1u;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    log("physics: layers are 0 to 31; " + std::to_string(a) + " and " + std::to_string(b) +
        " are not");
    return;
  }
  // Both masks change together: switching off layers 2 and 5 clears bit 5 of mask 2 and bit 2 of
  // mask 5.
  auto set = [collide](uint32_t& mask, int bit) {
    mask = collide ? mask | (1u << bit) : mask & ~(1u << bit);
  };
  set(layerMasks_[a], b);
  set(layerMasks_[b], a);
  // Pairs that Box2D has already accepted are not asked about again by themselves, so the fixtures
  // are marked to be filtered anew at the next step.
  for (b2Body* body = b2_->GetBodyList(); body; body = body->GetNext())
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

uint64_t PhysicsWorld::pairKey(uint32_t a, uint32_t b) {
  // The smaller index goes into the upper half, so (7, 3) and (3, 7) give the same key, 3 << 32 |
  // 7. Code that unpacks a key relies on this: the upper half is the low side, the lower half the
  // high side.
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

PhysicsWorld::Placement PhysicsWorld::place(const Affine2& m) {
  // Splits the matrix into frame, a pure rotation and translation that a Box2D body can hold, and
  // shape, the scale, skew or mirror left over, which has to be baked into the fixtures. A quarter
  // turn with x scaled by 2 is a=0, b=2, c=-1, d=0: the angle is 90 degrees and shape comes out as
  // 2, 0, 0, 1.
  Placement p;
  p.matrix = m;
  p.angle = (m.a == 0.f && m.b == 0.f) ? 0.f : std::atan2(m.b, m.a);
  float cs = std::cos(p.angle), sn = std::sin(p.angle);
  p.frame = {cs, sn, -sn, cs, m.tx, m.ty};
  p.shape = {cs * m.a + sn * m.b,
             -sn * m.a + cs * m.b,
             cs * m.c + sn * m.d,
             -sn * m.c + cs * m.d,
             0.f,
             0.f};
  b2Vec2 at = toMetres({m.tx, m.ty});
  // Callers leave a body where it is when this is false. The limit is compared in metres, after
  // the conversion.
  p.valid = std::isfinite(p.angle) && std::isfinite(at.x) && std::isfinite(at.y) &&
            std::fabs(at.x) <= ShapeBaker::kMaxCoordinate &&
            std::fabs(at.y) <= ShapeBaker::kMaxCoordinate;
  return p;
}

Vec2 PhysicsWorld::bodyLocalPoint(b2Body* body, const SceneObject& object, Vec2 local) {
  // The result is in Box2D metres in the body's own frame, although it is returned as a Vec2. It
  // uses the body's present pose, so the body should be in step with its object first.
  b2Vec2 p = body->GetLocalPoint(toMetres(object.transformPoint(local)));
  return {p.x, p.y};
}

// --- bodies -------------------------------------------------------------------------------

void PhysicsWorld::addBody(PhysicsBody& body) {
  // Id 0 means not in the world. Ids are counted up before use, so the first one is 1, and a body
  // that is added again gets a new one.
  if (body.id_ != 0) return;
  body.id_ = ++bodyIds_;
  BodyRecord& r = bodies_[body.id_];
  r.ref = &body;
  Placement at = place(body.object().worldMatrix());
  b2BodyDef def;
  if (at.valid) {
    def.position = toMetres({at.matrix.tx, at.matrix.ty});
    def.angle = at.angle;
  } else {
    log("physics: " + body.object().name() + " is not at a finite place; its body starts at 0");
  }
  r.body = b2_->CreateBody(&def);
  r.placement = at;
  // As Box2D makes a body: static and enabled; the rest unset, so that all of it is applied.
  r.applied = Applied{BodyType::Static, NAN, NAN, NAN, NAN, true};
  applySettings(r, body);
  // Brings back what removeBody saved, so a body taken out and put back keeps moving. Box2D
  // ignores velocities on static bodies.
  if (r.applied.type != BodyType::Static) {
    r.body->SetLinearVelocity(toMetres(body.savedVelocity_));
    r.body->SetAngularVelocity(body.savedAngularVelocity_ * kDegToRad);
  }
  // Colliders on the object and below it that belong to this body now.
  for (Collider* c : body.object().getComponentsInChildren<Collider>()) {
    if (!c->inWorld_) continue;
    auto it = colliders_.find(c->index_);
    if (it == colliders_.end()) continue;
    // A new body does not change the chain of ancestors, so the ancestry check alone would miss
    // it; this forces a fresh search for the owner.
    it->second.ownerKnown = false;
    syncCollider(it->second, *c);
  }
  // Needed even without colliders, so that a bare dynamic body has its own mass and an inertia
  // from the start.
  refreshMass(r);
}

void PhysicsWorld::removeBody(PhysicsBody& body) {
  auto it = bodies_.find(body.id_);
  body.id_ = 0;
  if (it == bodies_.end()) return;
  BodyRecord& r = it->second;
  // Has to be read before the Box2D body is destroyed below.
  body.savedVelocity_ = toUnits(r.body->GetLinearVelocity());
  body.savedAngularVelocity_ = r.body->GetAngularVelocity() * kRadToDeg;
  // Box2D destroys a body's joints along with it, which would leave dangling pointers in the joint
  // records. They are therefore destroyed and cleared first.
  detachJointsOf(r.body);
  // Its colliders lose their fixtures now and find their new owner at the next step.
  for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
    auto c = colliders_.find(tagIndex(f));
    if (c == colliders_.end()) continue;
    c->second.fixtures.clear();  // Box2D frees them with the body
    c->second.built = false;
    c->second.ownerKnown = false;
    c->second.owner = 0;
  }
  b2_->DestroyBody(r.body);
  bodies_.erase(it);
}

b2Body* PhysicsWorld::prepare(PhysicsBody& body) {
  // Brings one body up to date outside the step and returns it, or null when it is not in the
  // world. Only colliders already owned by this body are synced; a change of owner waits for the
  // step.
  auto it = bodies_.find(body.id_);
  if (it == bodies_.end()) return nullptr;
  syncBody(it->second, body);
  // A body made this frame is often pushed at once, its colliders' fields just written: the
  // push must see the inertia of the shapes as they are now, not as first created.
  for (Collider* c : body.object().getComponentsInChildren<Collider>()) {
    auto r = colliders_.find(c->index_);
    if (c->inWorld_ && r != colliders_.end() && r->second.owner == body.id_)
      syncCollider(r->second, *c);
  }
  if (it->second.massDirty) refreshMass(it->second);
  return it->second.body;
}

b2Body* PhysicsWorld::bodyOf(const PhysicsBody& body) const {
  // Unlike prepare, this syncs nothing: the body is as the last step or call left it.
  auto it = bodies_.find(body.id_);
  return it == bodies_.end() ? nullptr : it->second.body;
}

void PhysicsWorld::applySettings(BodyRecord& r, PhysicsBody& body) {
  // Each field is compared with the value last applied, and Box2D is called only on a difference.
  // A refused value is overwritten in the component with a usable one, so the message comes once
  // and not at each step.
  Applied& a = r.applied;
  b2Body* b = r.body;
  const std::string& name = body.object().name();
  if (body.bodyType != a.type) {
    b->SetType(box2dType(body.bodyType));
    a.type = body.bodyType;
    // Box2D resets the mass data when the type changes, so ours must be set again.
    r.massDirty = true;
  }
  if (body.gravityScale != a.gravityScale) {
    if (std::isfinite(body.gravityScale)) {
      b->SetGravityScale(body.gravityScale);
    } else {
      log("physics: a gravity scale that is not a finite number is refused on " + name);
      // The field must not keep a NaN: it differs from everything, itself included, and would be
      // refused again at each sync.
      body.gravityScale = b->GetGravityScale();
    }
    a.gravityScale = body.gravityScale;
  }
  auto damping = [&](float& field, float& applied, const char* what, auto setter) {
    if (field == applied) return;
    if (std::isfinite(field) && field >= 0.f) {
      (b->*setter)(field);
    } else {
      log(std::string("physics: a ") + what + " below 0 or not finite is refused on " + name);
      // On the first call the applied value is NAN, which fails the test, so the field falls back
      // to 0. Later, a drag of -1 set after 0.5 goes back to 0.5.
      field = applied >= 0.f ? applied : 0.f;
      (b->*setter)(field);
    }
    applied = field;
  };
  damping(body.linearDrag, a.linearDrag, "linear drag", &b2Body::SetLinearDamping);
  damping(body.angularDrag, a.angularDrag, "angular drag", &b2Body::SetAngularDamping);
  if (body.mass != a.mass) {
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(body.mass > 0.f && body.mass <= kMaxMass)) {
      log("physics: a mass of 0 or less, too large or not finite is refused on " + name);
      body.mass = a.mass > 0.f ? a.mass : 1.f;
    }
    a.mass = body.mass;
    r.massDirty = true;
  }
  if (body.simulated != a.simulated) {
    // Disabling takes the body's fixtures out of the broad phase and drops their contacts, so its
    // pairs end at the next step.
    b->SetEnabled(body.simulated);
    a.simulated = body.simulated;
  }
}

void PhysicsWorld::refreshMass(BodyRecord& r) {
  // With shapes of mass 1 at x = 0 and mass 3 at x = 4, the centre is 12 / 4 = 3, and 4 * 3 * 3 =
  // 36 is taken off the summed inertia to get the one about the centre. A body mass of 8 then
  // scales that by 8 / 4 = 2.
  r.massDirty = false;
  b2Body* b = r.body;
  // Box2D gives mass only to dynamic bodies. Clearing the flag loses nothing, since a change of
  // type sets it again.
  if (b->GetType() != b2_dynamicBody) return;
  // The shapes' mass at density 1 gives the centre and the spread; the body's mass scales it.
  float shapesMass = 0.f, shapesInertia = 0.f;
  b2Vec2 weighted(0.f, 0.f);
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md = ShapeBaker::massOf(*f->GetShape());
    shapesMass += md.mass;
    weighted += md.mass * md.center;
    shapesInertia += md.I;
  }
  b2MassData m;
  m.mass = r.applied.mass > 0.f ? r.applied.mass : 1.f;
  float centralInertia = 1.f / kSquaredUnitsPerMetre;  // 1 kg du^2: an angular impulse spins
  m.center.SetZero();
  if (shapesMass > 0.f) {
    m.center = (1.f / shapesMass) * weighted;
    float central = shapesInertia - shapesMass * b2Dot(m.center, m.center);
    float scaled = central * (m.mass / shapesMass);
    // For a small shape far from the origin the subtraction can round to zero or below; the
    // default inertia then stays.
    if (central > 0.f && std::isfinite(scaled)) centralInertia = scaled;
  }
  // Box2D stores the inertia about the origin and takes the centre's share off again; it
  // asserts that something is left, which float rounding far from the origin can defeat.
  float shift = m.mass * b2Dot(m.center, m.center);
  m.I = shift + centralInertia;
  // When the small inertia vanishes in the rounding of a large shift, take the next float above
  // it, so that the difference is positive.
  if (!(m.I - shift > 0.f)) m.I = std::nextafter(std::max(m.I, shift), INFINITY);
  if (!std::isfinite(m.I) || !(m.I - shift > 0.f)) {
    // Last resort: with the centre at the origin the shift is 0, and the inertia is kept whole at
    // the price of an inexact centre.
    m.center.SetZero();
    m.I = centralInertia;
  }
  b->SetMassData(&m);
}

// --- colliders ----------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
  if (c.inWorld_) return;
  // The index is given once and kept through removal and return, so a collider that is switched
  // off and on keeps its place in the order of pairs.
  if (c.index_ == 0) c.index_ = nextColliderIndex();
  c.inWorld_ = true;
  ColliderRecord& r = colliders_[c.index_];
  r = ColliderRecord{};
  r.ref = &c;
  syncCollider(r, c);
  // The new shapes shift the owner's centre and inertia; they are taken in now and not left to the
  // next step.
  if (r.owner != 0) {
    auto b = bodies_.find(r.owner);
    if (b != bodies_.end() && b->second.massDirty) refreshMass(b->second);
  }
}

void PhysicsWorld::removeCollider(Collider& c) {
  if (!c.inWorld_) return;
  c.inWorld_ = false;
  auto it = colliders_.find(c.index_);
  if (it == colliders_.end()) return;
  // Must come first: it needs this record, its partners and its owner to describe the contact to
  // the side that stays.
  endPairsOf(c);
  ColliderRecord& r = it->second;
  // Copied because the record is gone after the erase.
  uint32_t owner = r.owner;
  // Before the static body is destroyed, as that would free the fixtures and leave the list
  // pointing at nothing.
  destroyFixtures(r);
  if (r.staticBody) b2_->DestroyBody(r.staticBody);
  colliders_.erase(it);
  auto b = bodies_.find(owner);
  if (b != bodies_.end()) refreshMass(b->second);
}

PhysicsBody* PhysicsWorld::ownerOf(const Collider& c) const {
  // Answers from the last search for an owner. Null means that the collider stands on a static
  // body of its own, or has no owner found yet.
  auto it = colliders_.find(c.index_);
  if (it == colliders_.end() || it->second.owner == 0) return nullptr;
  auto b = bodies_.find(it->second.owner);
  return b == bodies_.end() ? nullptr : b->second.ref.get();
}

Collider* PhysicsWorld::liveCollider(uint32_t index) const {
  auto it = colliders_.find(index);
  // Null when the collider has left the world or its component is gone; callers must expect both.
  return it == colliders_.end() ? nullptr : it->second.ref.get();
}

std::vector<Collider*> PhysicsWorld::touching(const Collider& c) const {
  std::vector<Collider*> out;
  auto it = colliders_.find(c.index_);
  if (it == colliders_.end()) return out;
  for (uint32_t p : it->second.partners)
    if (Collider* other = liveCollider(p)) out.push_back(other);
  // Partners are stored in the order the pairs were linked, so they are sorted to give a stable
  // answer.
  std::sort(out.begin(), out.end(),
            [](Collider* a, Collider* b) { return a->creationIndex() < b->creationIndex(); });
  return out;
}

void PhysicsWorld::resolveOwner(ColliderRecord& r, Collider& c) {
  // Looks from the collider's own object upwards and takes the nearest body that is in the world.
  // If there is none, the collider gets a static body to itself.
  uint32_t found = 0;
  for (SceneObject* o = &c.object(); o && found == 0; o = o->parent())
    for (PhysicsBody* b : o->getComponents<PhysicsBody>())
      if (b->inWorld()) {
        found = b->id_;
        break;
      }
  // The second case is a collider with neither an owner nor a static body yet, where found equals
  // the initial owner of 0. In both cases the fixtures go, and syncCollider builds them on the new
  // body.
  if (found != r.owner || (found == 0 && !r.staticBody)) {
    auto old = bodies_.find(r.owner);
    destroyFixtures(r);
    // The old owner has lost shapes and must work out its mass again.
    if (old != bodies_.end()) old->second.massDirty = true;
    if (found != 0 && r.staticBody) {
      b2_->DestroyBody(r.staticBody);
      r.staticBody = nullptr;
    }
    if (found == 0 && !r.staticBody) {
      b2BodyDef def;
      def.type = b2_staticBody;
      r.staticBody = b2_->CreateBody(&def);
      // A new static body sits at the origin, so syncCollider must place it even if the matrix has
      // not changed.
      r.placed = false;
    }
    r.owner = found;
  }
  // Stored even if the owner is the same, or the search would run again at each step.
  r.ancestry = ancestryOf(c.object());
  r.ownerKnown = true;
}

void PhysicsWorld::destroyFixtures(ColliderRecord& r) {
  // Also marks the record as not built. The owner's mass is left to the caller.
  for (b2Fixture* f : r.fixtures) f->GetBody()->DestroyFixture(f);
  r.fixtures.clear();
  r.built = false;
}

void PhysicsWorld::placeStatic(ColliderRecord& r, const Placement& at) {
  if (at.valid)
    r.staticBody->SetTransform(toMetres({at.matrix.tx, at.matrix.ty}), at.angle);
  else
    log("physics: the collider on " + nameOf(r.ref ? &r.ref->object() : nullptr) +
        " is not at a finite place; it stays where it was");
  r.placement = at;
  r.placed = true;
}

void PhysicsWorld::syncCollider(ColliderRecord& r, Collider& c) {
  // Finds the body that carries the collider, then the outline's matrix in that body's frame, and
  // rebuilds the fixtures only if one of these or the outline changed. Trigger and layer are
  // switched on the existing fixtures, which is cheaper and keeps them in place.
  SceneObject& object = c.object();
  BodyRecord* owner = nullptr;
  if (r.owner != 0) {
    auto b = bodies_.find(r.owner);
    if (b != bodies_.end()) owner = &b->second;
  }
  // Search again when asked to, when the recorded owner has left the world, or when the chain of
  // ancestors changed.
  if (!r.ownerKnown || (r.owner != 0 && !owner) || ancestryOf(object) != r.ancestry) {
    resolveOwner(r, c);
    auto b = bodies_.find(r.owner);
    owner = b == bodies_.end() ? nullptr : &b->second;
  }

  b2Body* target;
  Affine2 shape;
  if (owner) {
    target = owner->body;
    // On the body's own object only the scale left over by place is baked. On a child its position
    // relative to the body is baked too: with an unrotated body at x = 100 and the child at x =
    // 130, the shape is shifted by 30 units.
    if (&object == &owner->ref->object())
      shape = owner->placement.shape;
    else
      shape = owner->placement.frame.inverse() * object.worldMatrix();
  } else {
    Affine2 m = object.worldMatrix();
    // Moving the static body leaves the shape's matrix the same unless scale or skew changed, so a
    // moved wall keeps its fixtures.
    if (!r.placed || !sameMatrix(m, r.placement.matrix)) placeStatic(r, place(m));
    target = r.staticBody;
    shape = r.placement.shape;
  }

  // geometry_ is scratch space shared by all colliders. It must be filled just before use, as
  // buildFixtures reads it as well.
  c.describe(geometry_);
  if (!r.built || geometry_ != r.baked || !nearMatrix(shape, r.bakedShape)) {
    destroyFixtures(r);
    buildFixtures(r, c, target, shape);
    r.baked = geometry_;
    r.bakedShape = shape;
    // Set even when baking failed, so that a bad outline is not tried again until it, its matrix
    // or its owner changes.
    r.built = true;
    if (owner) owner->massDirty = true;
  }
  if (c.isTrigger != r.bakedTrigger) {
    for (b2Fixture* f : r.fixtures) f->SetSensor(c.isTrigger);
    r.bakedTrigger = c.isTrigger;
  }
  int layer = layerOf(object);
  if (layer != r.bakedLayer) {
    for (b2Fixture* f : r.fixtures) {
      // The tag first, then Refilter: the filter reads the layer from the tag.
      f->GetUserData().pointer = fixtureTag(c.index_, layer);
      f->Refilter();
    }
    r.bakedLayer = layer;
  }
}

void PhysicsWorld::buildFixtures(ColliderRecord& r, Collider& c, b2Body* body,
                                 const Affine2& shape) {
  std::vector<BakedShape> baked;
  std::string why;
  if (!ShapeBaker::bake(geometry_, shape, baked, why)) {
    // Said once per outline, not every step: the same outline stays unbuilt until it changes.
    if (!(r.baked == geometry_)) log("physics: no shape for " + c.object().name() + ": " + why);
    return;
  }
  int layer = layerOf(c.object());
  // One outline may bake into several fixtures, all with the same tag. They count as one collider
  // when updatePairs removes duplicates.
  for (const BakedShape& s : baked) {
    b2FixtureDef def;
    def.shape = &ShapeBaker::shapeOf(s);
    // No density for Box2D: it would redo the mass data at every fixture change and assert on
    // inertias that round to nothing far from the origin. refreshMass does it instead.
    def.density = 0.f;
    def.isSensor = c.isTrigger;
    def.userData.pointer = fixtureTag(c.index_, layer);
    // Box2D copies the shape, so the baked list may go out of scope.
    r.fixtures.push_back(body->CreateFixture(&def));
  }
  r.bakedTrigger = c.isTrigger;
  r.bakedLayer = layer;
}

// --- joints -------------------------------------------------------------------------------

void PhysicsWorld::addJoint(Joint& j) {
  // Only registers the joint. The Box2D joint is built in the next step, once both bodies are in
  // place.
  if (j.id_ != 0) return;
  j.id_ = ++jointIds_;
  joints_[j.id_].ref = &j;
}

void PhysicsWorld::removeJoint(Joint& j) {
  auto it = joints_.find(j.id_);
  j.id_ = 0;
  if (it == joints_.end()) return;
  destroyJoint(it->second);
  joints_.erase(it);
}

void PhysicsWorld::destroyJoint(JointRecord& r) {
  if (r.joint) b2_->DestroyJoint(r.joint);
  r.joint = nullptr;
}

void PhysicsWorld::detachJointsOf(b2Body* body) {
  // The records stay, so syncJoint can build the joints again when their bodies are back.
  for (auto& [id, r] : joints_)
    if (r.joint && (r.joint->GetBodyA() == body || r.joint->GetBodyB() == body)) destroyJoint(r);
}

b2Joint* PhysicsWorld::jointOf(const Joint& j) const {
  auto it = joints_.find(j.id_);
  return it == joints_.end() ? nullptr : it->second.joint;
}

float PhysicsWorld::referenceAngleOf(const Joint& j) const {
  auto it = joints_.find(j.id_);
  return it == joints_.end() ? 0.f : it->second.referenceAngle;
}

void PhysicsWorld::syncJoint(JointRecord& r, Joint& j) {
  // Decides whether the joint can exist now, fixes its reference angle when it connects to a new
  // body, and rebuilds or updates it as its settings change.
  PhysicsBody* own = j.body();
  PhysicsBody* other = j.other();
  bool ready =
      own && own->inWorld() && !j.otherMissing() && (!other || other->inWorld()) && other != own;
  if (!ready) {
    destroyJoint(r);
    // Only lasting mistakes are reported. A body that is out of the world for now just leaves the
    // joint unbuilt, without a message.
    if (!r.complained && (!own || other == own)) {
      log("physics: the joint on " + j.object().name() +
          (own ? " connects its body to itself" : " has no body on its object"));
      r.complained = true;
    }
    return;
  }
  b2Body* ownBody = bodies_.at(own->id_).body;
  // No other body and none missing means that the joint is tied to the ground.
  b2Body* otherBody = other ? bodies_.at(other->id_).body : ground_;
  uint32_t otherId = other ? other->id_ : 0;
  // Compared by id, so another body that was removed and added again counts as a new connection.
  if (otherId != r.connectedTo) r.needsConnection = true;
  if (r.needsConnection) {
    destroyJoint(r);
    // Own angle minus the other's at the moment of connecting; followFixedJoints relies on this
    // sign.
    r.referenceAngle = ownBody->GetAngle() - otherBody->GetAngle();
    r.connectedTo = otherId;
    r.needsConnection = false;
    // Runs before the key is read, so that settings it changes are part of the key.
    j.configure(*this, ownBody, otherBody);
  }
  key_.clear();
  j.key(key_);
  // The key lists the settings that need a new Box2D joint; the rest goes through update. A key
  // with a NaN differs from the built one, so the joint is gone before the check below returns.
  if (r.joint && key_ != r.builtKey) destroyJoint(r);
  bool wellFormed = std::all_of(key_.begin(), key_.end(), [](float v) { return std::isfinite(v); });
  if (!wellFormed) {
    if (!r.complained)
      log("physics: the joint on " + j.object().name() +
          " has a setting that is not a finite number");
    r.complained = true;
    return;
  }
  if (!r.joint) {
    r.joint = j.build(*this, ownBody, otherBody);
    r.builtKey = key_;
    r.complained = false;
  } else {
    j.update(r.joint);
  }
}

void PhysicsWorld::followFixedJoints() {
  // Box2D's weld is soft and drifts under load. Here the follower is set exactly onto its leader,
  // before the solver runs and once more after it.
  for (auto& [id, r] : joints_) {
    if (!r.joint) continue;
    auto* fixed = dynamic_cast<FixedJoint*>(r.ref.get());
    if (!fixed) continue;
    Joint& joint = *fixed;  // the world is a friend of the base
    PhysicsBody* own = joint.body();
    PhysicsBody* other = joint.other();
    auto* weld = static_cast<b2WeldJoint*>(r.joint);
    b2Body* ownBody = weld->GetBodyB();
    b2Body* otherBody = weld->GetBodyA();
    bool ownDynamic = ownBody->GetType() == b2_dynamicBody;
    bool otherDynamic = otherBody->GetType() == b2_dynamicBody;
    // The own body follows, unless it is not dynamic and the other is: a dynamic body then follows
    // a kinematic or static one. A static follower, or the ground, is skipped below.
    bool ownFollows = !(otherDynamic && !ownDynamic);
    b2Body* leader = ownFollows ? otherBody : ownBody;
    b2Body* follower = ownFollows ? ownBody : otherBody;
    PhysicsBody* followerComponent = ownFollows ? own : other;
    if (follower->GetType() == b2_staticBody || !followerComponent) continue;
    b2Vec2 leaderAnchor = ownFollows ? weld->GetLocalAnchorA() : weld->GetLocalAnchorB();
    b2Vec2 followerAnchor = ownFollows ? weld->GetLocalAnchorB() : weld->GetLocalAnchorA();
    // If the other body stood at 10 degrees and the own at 40, the reference is 30. When the other
    // turns to 20, the own is set to 50; with the roles swapped the reference is subtracted.
    float angle = leader->GetAngle() + (ownFollows ? r.referenceAngle : -r.referenceAngle);
    // The position that brings the two anchors together once the follower has its new angle.
    b2Vec2 at = b2Mul(leader->GetTransform(), leaderAnchor) - b2Mul(b2Rot(angle), followerAnchor);
    BodyRecord& fr = bodies_.at(followerComponent->id_);
    // writeBack works on differences, so the pose just before this snap is recorded; otherwise a
    // turn already written after the solver would be added twice.
    fr.xBefore = follower->GetPosition().x;
    fr.yBefore = follower->GetPosition().y;
    fr.angleBefore = follower->GetAngle();
    follower->SetTransform(at, angle);
    float w = leader->GetAngularVelocity();
    // Box2D's linear velocity is that of the centre of mass, so the arm runs between the centres.
    // With w times the arm added, both move as one rigid piece.
    b2Vec2 arm = follower->GetWorldCenter() - leader->GetWorldCenter();
    follower->SetLinearVelocity(leader->GetLinearVelocity() + b2Cross(w, arm));
    follower->SetAngularVelocity(w);
    writeBack(fr);
  }
}

// --- the step -----------------------------------------------------------------------------

void PhysicsWorld::syncBody(BodyRecord& r, PhysicsBody& body) {
  applySettings(r, body);
  Affine2 m = body.object().worldMatrix();
  // True unless something other than writeBack changed the object or a parent. A changed matrix
  // moves the body at once and leaves its velocity alone.
  if (r.placement.valid && sameMatrix(m, r.placement.matrix)) return;
  Placement at = place(m);
  if (at.valid) {
    r.body->SetTransform(toMetres({m.tx, m.ty}), at.angle);
    r.placement = at;
  } else if (r.placement.valid) {
    log("physics: " + body.object().name() + " was moved to a place that is not finite; " +
        "its body stays");
    r.placement.matrix = m;  // said once, until it moves again
  }
}

// The order matters. Colliders are baked against their owner's placement, so bodies are synced
// first; masses need the finished fixtures, and joints need bodies that are up to date. Handlers
// run last, when poses and pairs are settled.
void PhysicsWorld::step() {
  ++steps_;
  for (auto& [id, r] : bodies_)
    if (PhysicsBody* body = r.ref.get()) syncBody(r, *body);
  for (auto& [index, r] : colliders_)
    if (Collider* c = r.ref.get()) syncCollider(r, *c);
  for (auto& [id, r] : bodies_)
    if (r.massDirty) refreshMass(r);
  for (auto& [id, r] : joints_)
    if (Joint* j = r.ref.get()) syncJoint(r, *j);
  followFixedJoints();

  // Taken before the solver moves anything, and added to after it with Box2D's own contacts.
  nowTouching_.clear();
  findOwnOverlaps(nowTouching_);

  for (auto& [id, r] : bodies_) {
    r.xBefore = r.body->GetPosition().x;
    r.yBefore = r.body->GetPosition().y;
    r.angleBefore = r.body->GetAngle();
  }
  b2_->Step(static_cast<float>(kFixedStepSeconds), kVelocityIterations, kPositionIterations);

  // Parents before children, so that a child is placed through its parent's new pose.
  moved_.clear();
  for (auto& [id, r] : bodies_) {
    b2Vec2 p = r.body->GetPosition();
    // Exact, so an object whose body stayed put is not written at all and gathers no rounding.
    if (p.x != r.xBefore || p.y != r.yBefore || r.body->GetAngle() != r.angleBefore)
      moved_.push_back(&r);
  }
  if (moved_.size() > 1) {
    auto depth = [](BodyRecord* r) {
      // The number of parents: 0 for a root, 1 for its child.
      int d = 0;
      for (const SceneObject* o = r->ref->object().parent(); o; o = o->parent()) ++d;
      return d;
    };
    std::stable_sort(moved_.begin(), moved_.end(),
                     [&](BodyRecord* a, BodyRecord* b) { return depth(a) < depth(b); });
  }
  for (BodyRecord* r : moved_) writeBack(*r);
  followFixedJoints();

  collectBox2dContacts(nowTouching_);
  updatePairs(nowTouching_);
  deliver();
}

void PhysicsWorld::writeBack(BodyRecord& r) {
  PhysicsBody* body = r.ref.get();
  if (!body) return;
  SceneObject& o = body->object();
  b2Vec2 p = r.body->GetPosition();
  // Only x and y come from physics; the object keeps its z.
  if (p.x != r.xBefore || p.y != r.yBefore) o.setPosition(Vec3{toUnits(p), o.position().z});
  // The difference is written, not the angle itself, since the object's own rotation need not
  // equal the body's angle. From 0.1 to 0.2 radians is about 5.73 degrees, and -5.73 under a
  // mirrored parent.
  float turn = (r.body->GetAngle() - r.angleBefore) * kRadToDeg;
  if (turn != 0.f) {
    // A rotation of the object turns it the other way under a mirror or a negative scale
    // above it, and under its own mirror.
    SceneObject* parent = o.parent();
    float sense = parent && parent->worldMatrix().determinant() < 0.f ? -1.f : 1.f;
    if (o.mirrored()) sense = -sense;
    o.setLocalRotationZ(normalizeAngle360(o.localEulerRaw().z + sense * turn));
  }
  // Taken from the object and not from the body: the next syncBody then finds the same matrix and
  // does not move the body by the rounding of the round trip.
  r.placement = place(o.worldMatrix());
}

void PhysicsWorld::findOwnOverlaps(std::vector<Touch>& out) {
  // Box2D looks only at pairs with a dynamic body; the pairs with a kinematic body and none
  // dynamic are found here from its broad phase and shape tests, to be reported, not solved.
  struct Query : b2QueryCallback {
    PhysicsWorld* self;
    b2Fixture* fixture;
    std::vector<Touch>* out;
    bool ReportFixture(b2Fixture* other) override {
      b2Body* a = fixture->GetBody();
      b2Body* b = other->GetBody();
      // Pairs with a dynamic body come from Box2D's contact list. Returning true here, as in each
      // case below, only goes on to the next fixture.
      if (b == a || b->GetType() == b2_dynamicBody) return true;
      if (!self->layersCollide(tagLayer(fixture), tagLayer(other))) return true;
      if (jointedWithoutCollision(a, b)) return true;
      // The query compares bounding boxes only, so the true shapes are tested as well.
      if (!b2TestOverlap(fixture->GetShape(), 0, other->GetShape(), 0, a->GetTransform(),
                         b->GetTransform()))
        return true;
      // Two kinematic bodies find each other once from each side; the shared key lets updatePairs
      // drop the second.
      out->push_back(
          {pairKey(tagIndex(fixture), tagIndex(other)), fixture->IsSensor() || other->IsSensor()});
      return true;
    }
  } query;
  query.self = this;
  query.out = &out;
  for (auto& [id, r] : bodies_) {
    // Fixtures of a disabled body are not in the broad phase and have no box to ask for.
    if (r.body->GetType() != b2_kinematicBody || !r.body->IsEnabled()) continue;
    for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
      query.fixture = f;
      b2_->QueryAABB(&query, f->GetAABB(0));
    }
  }
}

void PhysicsWorld::collectBox2dContacts(std::vector<Touch>& out) {
  for (b2Contact* c = b2_->GetContactList(); c; c = c->GetNext()) {
    // The list also holds pairs whose bounding boxes overlap but whose shapes do not touch.
    if (!c->IsTouching() || !c->IsEnabled()) continue;
    b2Fixture* a = c->GetFixtureA();
    b2Fixture* b = c->GetFixtureB();
    out.push_back({pairKey(tagIndex(a), tagIndex(b)), a->IsSensor() || b->IsSensor()});
  }
}

// --- pairs and their delivery -------------------------------------------------------------

void PhysicsWorld::updatePairs(std::vector<Touch>& now) {
  // Both lists are sorted by key, so one walk over them finds the differences. With 1 and 2
  // touching before and 2 and 3 now, 1 ends, 2 stays and 3 begins.
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end(),
                        [](const Touch& a, const Touch& b) { return a.first == b.first; }),
            now.end());
  auto link = [this](uint64_t key, bool on) {
    uint32_t low = static_cast<uint32_t>(key >> 32), high = static_cast<uint32_t>(key);
    auto a = colliders_.find(low), b = colliders_.find(high);
    if (a == colliders_.end() || b == colliders_.end()) return;
    if (on) {
      a->second.partners.push_back(high);
      b->second.partners.push_back(low);
    } else {
      std::erase(a->second.partners, high);
      std::erase(b->second.partners, low);
    }
  };
  auto end = [this](uint64_t key, const PairState& s) {
    // A side hears an end only if it heard the begin, so nothing is queued when neither did.
    if (!s.begunLow && !s.begunHigh) return;
    Delivery d;
    d.key = key;
    d.trigger = s.trigger;
    d.toLow = s.begunLow;
    d.toHigh = s.begunHigh;
    batch_.push_back(std::move(d));
  };
  auto begin = [this](uint64_t key, bool trigger) {
    Delivery d;
    d.key = key;
    d.begin = true;
    d.trigger = trigger;
    batch_.push_back(std::move(d));
  };

  auto it = touching_.begin();
  size_t i = 0;
  while (it != touching_.end() || i < now.size()) {
    if (i == now.size() || (it != touching_.end() && it->first < now[i].first)) {
      end(it->first, it->second);
      link(it->first, false);
      it = touching_.erase(it);
    } else if (it == touching_.end() || now[i].first < it->first) {
      // Both begun flags start false; deliverSide sets them one at a time, when that side is about
      // to be called.
      touching_.emplace_hint(it, now[i].first, PairState{now[i].second, false, false});
      link(now[i].first, true);
      begin(now[i].first, now[i].second);
      ++i;
    } else {
      if (it->second.trigger != now[i].second) {
        // A trigger switched while touching: the old kind ends, the new one begins.
        end(it->first, it->second);
        it->second = PairState{now[i].second, false, false};
        begin(it->first, now[i].second);
      }
      ++it;
      ++i;
    }
  }
}

void PhysicsWorld::endPairsOf(Collider& leaving) {
  // Tells the partners of a collider that is being removed. The leaving side hears nothing.
  uint32_t index = leaving.index_;
  auto self = colliders_.find(index);
  if (self == colliders_.end()) return;
  auto leftEnd = [&](uint32_t receiver, uint64_t key, bool trigger) {
    Collider* other = liveCollider(receiver);
    if (!other) return;
    Delivery d;
    d.key = key;
    d.trigger = trigger;
    d.leftBehind = true;
    d.receiver = receiver;
    // A destroyed collider's Refs read none already, but its object's names are still there.
    d.leftContact = contactWith(*other, leaving, trigger);
    pending_.push_back(std::move(d));
  };
  for (uint32_t p : self->second.partners) {
    uint64_t key = pairKey(index, p);
    auto it = touching_.find(key);
    if (it == touching_.end()) continue;
    // Keys keep the smaller index as the low side, which tells which begun flag is the partner's.
    bool partnerLow = p < index;
    if (partnerLow ? it->second.begunLow : it->second.begunHigh)
      leftEnd(p, key, it->second.trigger);
    touching_.erase(it);
    auto other = colliders_.find(p);
    // Changes the partner's list, not the one being walked.
    if (other != colliders_.end()) std::erase(other->second.partners, index);
  }
  self->second.partners.clear();
  // Ends of this batch not yet heard by the side that stays reach it at the next delivery.
  if (delivering_) {
    for (Delivery& d : batch_) {
      // Begins need no care here: deliverSide drops them once the collider or the pair is gone.
      if (d.begin || d.leftBehind) continue;
      uint32_t low = static_cast<uint32_t>(d.key >> 32), high = static_cast<uint32_t>(d.key);
      if (low != index && high != index) continue;
      bool partnerLow = high == index;
      if (partnerLow ? d.toLow : d.toHigh) leftEnd(partnerLow ? low : high, d.key, d.trigger);
      // deliver reads these flags again after each call, so clearing them stops the entry from
      // reaching either side.
      d.toLow = d.toHigh = false;
    }
  }
}

Contact PhysicsWorld::contactWith(Collider& self, Collider& other, bool trigger) const {
  Contact c;
  c.collider = &self;
  c.other = &other;
  SceneObject& o = other.object();
  // Names of the object and two levels of parents are taken now, so that a contact kept for later
  // can still tell them.
  c.otherObject = &o;
  c.otherName = o.name();
  c.otherParentName = nameOf(o.parent());
  c.otherGrandparentName = o.parent() ? nameOf(o.parent()->parent()) : std::string();
  PhysicsBody* body = ownerOf(other);
  // A collider without a body counts as static.
  c.otherBodyType = body ? body->bodyType : BodyType::Static;
  c.isTrigger = trigger;
  return c;
}

void PhysicsWorld::deliver() {
  if (pending_.empty() && batch_.empty()) return;
  for (Delivery& d : pending_) batch_.push_back(std::move(d));
  pending_.clear();
  std::stable_sort(batch_.begin(), batch_.end(), [](const Delivery& a, const Delivery& b) {
    // Ends come before begins, and within each group the order is that of the pair keys, so it
    // depends on collider indices and not on Box2D's lists.
    return a.begin != b.begin ? b.begin : a.key < b.key;
  });
  // Lets endPairsOf know that this batch may hold ends still owed to a partner.
  delivering_ = true;
  for (size_t i = 0; i < batch_.size(); ++i) {
    // Handlers add nothing to the batch (what they cause waits for the next delivery), so
    // the entry stays where it is; it is re-read after each side as they may change its flags.
    if (batch_[i].leftBehind) {
      deliverLeftBehind(batch_[i]);
      continue;
    }
    uint32_t low = static_cast<uint32_t>(batch_[i].key >> 32);
    uint32_t high = static_cast<uint32_t>(batch_[i].key);
    if (batch_[i].toLow) {
      // Cleared before the call: if the handler removes the other collider, endPairsOf must not
      // queue this end a second time.
      batch_[i].toLow = false;
      deliverSide(batch_[i], low, high);
    }
    if (batch_[i].toHigh) {
      batch_[i].toHigh = false;
      deliverSide(batch_[i], high, low);
    }
  }
  delivering_ = false;
  batch_.clear();
}

void PhysicsWorld::deliverSide(Delivery& d, uint32_t selfIndex, uint32_t otherIndex) {
  Collider* self = liveCollider(selfIndex);
  Collider* other = liveCollider(otherIndex);
  // An earlier handler may have removed or switched a side. A begin dropped here leaves its flag
  // unset, so no end will follow for that side.
  if (!self || !other || (self->isTrigger || other->isTrigger) != d.trigger) return;
  if (d.begin) {
    auto it = touching_.find(d.key);
    // The pair may have ended through a removal since the begin was queued.
    if (it == touching_.end() || it->second.trigger != d.trigger) return;
    (selfIndex < otherIndex ? it->second.begunLow : it->second.begunHigh) = true;
  }
  call(*self, contactWith(*self, *other, d.trigger), d.begin, d.trigger, otherIndex);
}

void PhysicsWorld::deliverLeftBehind(const Delivery& d) {
  Collider* self = liveCollider(d.receiver);
  if (!self) return;
  // Index 0 tells call not to look for the other collider, which has left.
  call(*self, d.leftContact, false, d.trigger, 0);
}

void PhysicsWorld::call(Collider& self, const Contact& contact, bool begin, bool trigger,
                        uint32_t otherIndex) {
  // Kept as a number because a handler may destroy self, after which the reference must not be
  // used.
  uint32_t selfIndex = self.index_;
  std::vector<Ref<Component>> receivers;
  // A snapshot: handlers may add or remove components, which would upset a walk over the live
  // list. Those added during the calls are not called for this contact.
  for (Component* c : self.object().components()) receivers.emplace_back(c);
  for (const Ref<Component>& ref : receivers) {
    // Each call may switch off, switch over or destroy either side for the ones after it.
    Collider* me = liveCollider(selfIndex);
    if (!me) return;
    if (otherIndex != 0) {
      Collider* other = liveCollider(otherIndex);
      if (!other || (me->isTrigger || other->isTrigger) != trigger) return;
    }
    Component* c = ref.get();
    // Checked just before each call, so a component that an earlier handler switched off is passed
    // over.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (trigger)
      begin ? c->onTriggerBegin(contact) : c->onTriggerEnd(contact);
    else
      begin ? c->onCollisionBegin(contact) : c->onCollisionEnd(contact);
  }
}

}  // namespace engine
