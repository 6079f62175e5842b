/*
 * Checks single bodies through their public calls: motion in design units, writing back to the
 * scene, leaving and rejoining the world, and resistance to bad input. Expected values come from
 * plain mechanics at a step of 0.02 s, so they also test the unit conversions. Most scenes follow
 * one pattern: set up, step, then compare position, velocity or the events heard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kStepSeconds = static_cast<float>(kFixedStepSeconds);

// Taken from the world matrix, so that turned or mirrored parents count, which the object's own
// local rotation would leave out.
float visualAngle(const SceneObject& o) {
  Affine2 m = o.worldMatrix();
  return std::atan2(m.b, m.a) * kRadToDeg;
}

TEST(PhysicsBody, FallsAndLandsWhenTheUnitsSaySo) {
  Stage s;
  s.make("ground", {0, -50}, Shape::box(1000, 100));
  SceneObject* ball = s.make("ball", {0, 500}, Shape::circle(50), BodyType::Dynamic);
  auto* body = ball->getComponent<PhysicsBody>();
  body->gravityScale = 70.f;  // 9.81 du/s^2 x 70
  // Negative means not landed yet; only the first touch is recorded, so a later bounce cannot move
  // the time.
  double landed = -1;
  ball->getComponent<Listener>()->inside = [&](const std::string& e, const Contact&) {
    if (e == "collision+" && landed < 0) landed = s.world.time().time();
  };

  // After half a second the ball has dropped only about 86 of its 450 du, so this speed is still
  // that of free fall, about -343 du/s.
  s.step(25);
  EXPECT_NEAR(body->velocity().y, -9.81f * 70.f * 0.5f, 0.5f) << "du/s after 0.5 s";
  s.step(100);
  // From 450 du above the ground: t = sqrt(2 h / g) = 1.145 s.
  EXPECT_NEAR(landed, 1.145, 0.05);
  // The ground's top is at y = 0, so the ball's centre rests one radius above it.
  EXPECT_NEAR(ball->position().y, 50.f, 2.f) << "rests on the ground";
  EXPECT_NEAR(body->velocity().y, 0.f, 1.f);
}

// At a time scale of 0 no physics step may run at all, which is why the position is compared
// exactly.
TEST(PhysicsBody, StandsStillWhileTimeIsPaused) {
  Stage s;
  SceneObject* ball = s.make("ball", {0, 500}, Shape::circle(50), BodyType::Dynamic);
  ball->getComponent<PhysicsBody>()->gravityScale = 1.f;
  s.world.time().setTimeScale(0.f);
  s.step(30);
  EXPECT_EQ(s.physics.stepCount(), 0u);
  EXPECT_EQ(ball->position().y, 500.f);
}

// Each act is applied to a body that no step has seen yet, so the calls themselves must bring its
// mass, type and shape up to date before they push.
TEST(PhysicsBody, ImpulsesForcesAndInertiaInDesignUnits) {
  using Act = std::function<void(PhysicsBody&)>;
  auto impulse = [](Vec2 j) -> Act { return [j](PhysicsBody& b) { b.addImpulse(j); }; };
  auto spin = [](float l) -> Act { return [l](PhysicsBody& b) { b.addAngularImpulse(l); }; };
  auto force = [](Vec2 f) -> Act { return [f](PhysicsBody& b) { b.addForce(f); }; };
  auto torque = [](float t) -> Act { return [t](PhysicsBody& b) { b.addTorque(t); }; };
  // Both calls fall in one frame: the impulse works only if the switch to dynamic has already
  // reached Box2D.
  Act dynamicThenPushed = [](PhysicsBody& b) {
    b.setKinematic(false);
    b.addImpulse({30, 0});
  };
  const auto kinematic = BodyType::Kinematic;
  struct Case {
    const char* what;
    float mass;
    std::optional<Shape> shape;
    Act act;
    float inertia;  // kg du^2
    Vec2 velocity;  // du/s after one step
    float angular;  // deg/s after one step
    BodyType type = BodyType::Dynamic;
  };
  const Shape box = Shape::box(100, 100);
  // A solid box has m (w^2 + h^2) / 12, here about 3333 kg du^2.
  const float boxInertia = 2.f * (100 * 100 + 100 * 100) / 12;  // mass 2
  // An angular impulse equal to the inertia gives 1 rad/s, so those rows expect kRadToDeg. A force
  // of 100 on 1 kg for 0.02 s gives 2 du/s, and an impulse of 800 on 2 kg gives 400.
  const Case cases[] = {
      {"impulse", 1.f, {}, impulse({800, 800}), 1.f, {800, 800}, 0},
      {"impulse, mass 2", 2.f, {}, impulse({800, 0}), 1.f, {400, 0}, 0},
      {"angular impulse, bare body", 1.f, {}, spin(-0.4f), 1.f, {0, 0}, -0.4f * kRadToDeg},
      {"angular impulse, circle", 1.f, Shape::circle(50), spin(1250.f), 1250.f, {0, 0}, kRadToDeg},
      {"angular impulse, box", 2.f, box, spin(boxInertia), boxInertia, {0, 0}, kRadToDeg},
      {"force for one step", 1.f, {}, force({100, 0}), 1.f, {100 * kStepSeconds, 0}, 0},
      {"torque for one step", 1.f, {}, torque(1.f), 1.f, {0, 0}, kStepSeconds * kRadToDeg},
      {"kinematic made dynamic", 1.f, box, dynamicThenPushed, 0.f, {30, 0}, 0, kinematic},
      {"kinematic: no impulse", 1.f, box, impulse({30, 0}), 0.f, {0, 0}, 0, kinematic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    // Made, set and pushed within one frame, before any step has seen it.
    SceneObject* o = s.world.createObject("drop");
    auto* body = o->addComponent<PhysicsBody>();
    // Without gravity and drag, the act is the only source of speed.
    body->gravityScale = 0.f;
    body->angularDrag = 0.f;
    body->mass = c.mass;
    body->bodyType = c.type;
    if (c.shape && c.shape->kind == Shape::Circle)
      o->addComponent<CircleCollider>()->radius = c.shape->size.x / 2;
    else if (c.shape)
      o->addComponent<BoxCollider>()->size = c.shape->size;
    // The tolerance scales with the value, so the kinematic rows must give exactly 0.
    EXPECT_NEAR(body->inertia(), c.inertia, c.inertia * 1e-4f);
    c.act(*body);
    s.step();
    EXPECT_NEAR(body->velocity().x, c.velocity.x, 0.01f);
    EXPECT_NEAR(body->velocity().y, c.velocity.y, 0.01f);
    EXPECT_NEAR(body->angularVelocity(), c.angular, 0.01f);
    // The push counts within the same step: 800 du/s moves the body 16 du.
    EXPECT_NEAR(o->position().x, c.velocity.x * kStepSeconds, 0.01f) << "moved in the step";
    s.step();
    // Were the force kept, the speed would go from 2 to 4 du/s here.
    EXPECT_NEAR(body->velocity().x, c.velocity.x, 0.01f) << "a force acts for one step only";
    EXPECT_NEAR(body->angularVelocity(), c.angular, 0.01f);
  }
}

// The body lives in world space while the object stores a place relative to its parent, so each
// step has to be converted back through the parent's move, turn, mirroring and scale.
TEST(PhysicsBody, WritesBackThroughItsParentAndKeepsVelocityWhenTeleported) {
  struct Case {
    const char* what;
    Vec2 parentAt;
    float parentTurn;
    bool parentMirrored;
    float parentScale;
  };
  const Case cases[] = {
      {"plain parent", {0, 0}, 0, false, 1},
      {"moved and turned parent", {300, -200}, 90, false, 1},
      {"mirrored parent", {40, 0}, 30, true, 1},
      {"scaled parent", {50, 50}, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    SceneObject* parent = s.world.createObject("parent");
    parent->setLocalPosition(c.parentAt);
    // Half a turn about the y axis is what mirrors the parent.
    parent->setLocalEulerAngles({0, c.parentMirrored ? 180.f : 0.f, c.parentTurn});
    parent->setLocalScale(c.parentScale);
    SceneObject* o = s.make("car", {10, 20}, Shape::box(20, 10), BodyType::Dynamic, false, parent);
    auto* body = o->getComponent<PhysicsBody>();
    body->angularDrag = 0.f;
    // Read from the scene rather than worked out: under the scaled parent, local (10, 20) lies at
    // world (70, 90).
    Vec2 start = o->position().xy();
    float startAngle = visualAngle(*o);
    body->setVelocity({100, 0});
    body->setAngularVelocity(90.f);

    s.step(10);  // 0.2 s
    // The velocity is in world axes, so 0.2 s at 100 du/s means 20 du to the right under every
    // parent.
    EXPECT_NEAR(o->position().x, start.x + 20.f, 0.01f);
    EXPECT_NEAR(o->position().y, start.y, 0.01f);
    // At 90 deg/s for 0.2 s the turn is 18 degrees; the remainder removes the jump where atan2
    // wraps round.
    EXPECT_NEAR(std::remainder(visualAngle(*o) - startAngle, 360.f), 18.f, 0.01f);

    // Put back by code (as a tween or a pin would): the body jumps there, moving on as before.
    o->setLocalPosition(Vec2{10, 20});
    s.step();
    // One step on from the restored place is 2 du; had the move been ignored, the car would be
    // about 22 du ahead.
    EXPECT_NEAR(o->position().x, start.x + 100.f * kStepSeconds, 0.01f);
    EXPECT_NEAR(body->velocity().x, 100.f, 0.01f);
    EXPECT_NEAR(body->angularVelocity(), 90.f, 0.01f);
  }
}

// While out of the world the velocity is kept with the component, and on return the place is taken
// from the object, not from where the body left.
TEST(PhysicsBody, LeavesOnDeactivationAndComesBackWhereItsObjectIs) {
  Stage s;
  SceneObject* o = s.make("car", {0, 0}, Shape::box(20, 20), BodyType::Dynamic);
  auto* body = o->getComponent<PhysicsBody>();
  body->setVelocity({50, 0});
  o->setActive(false);
  EXPECT_FALSE(body->inWorld());
  o->setLocalPosition(Vec2{500, 0});
  s.step(5);
  EXPECT_EQ(o->position().x, 500.f) << "nothing moves it while it is out";
  o->setActive(true);
  s.step();
  // Expected at 501: the new place plus one step at the kept 50 du/s.
  EXPECT_NEAR(o->position().x, 500.f + 50.f * kStepSeconds, 0.01f);
  EXPECT_NEAR(body->velocity().x, 50.f, 0.01f);
}

// Body and collider come and go separately: a collider without a body turns static, and a body
// without a collider goes on moving but touches nothing.
TEST(PhysicsBody, ItsColliderStaysWhenTheBodyGoesAndTheBodyStaysWhenTheColliderGoes) {
  Stage s;
  SceneObject* star = s.make("star", {0, 300}, Shape::circle(25), BodyType::Dynamic);
  star->getComponent<PhysicsBody>()->gravityScale = 70.f;
  s.step(10);
  float y = star->position().y;
  EXPECT_LT(y, 300.f);
  // The star lands: its body goes, its collider stays where it is, now static.
  s.world.destroy(star->getComponent<PhysicsBody>());
  EXPECT_EQ(star->getComponent<Collider>()->attachedBody(), nullptr);
  SceneObject* ball = s.make("ball", {0, 500}, Shape::circle(25), BodyType::Dynamic);
  ball->getComponent<PhysicsBody>()->gravityScale = 70.f;
  s.step(80);
  // Compared exactly, because a static star must not move even when the ball lands on it.
  EXPECT_EQ(star->position().y, y);
  // Two radii of 25 put the ball's centre 50 above the star's.
  EXPECT_NEAR(ball->position().y, y + 50.f, 2.f) << "landed on the static star";
  EXPECT_EQ(s.take(), (std::vector<std::string>{"star collision+ ball", "ball collision+ star"}));

  // The other way round: the ball's collider goes, its body falls on without it.
  auto* body = ball->getComponent<PhysicsBody>();
  // A 1 kg disc of radius 25 gives 312.5; with its collider gone, the body falls back to an
  // inertia of 1.
  EXPECT_NEAR(body->inertia(), 0.5f * 25 * 25, 0.1f);
  s.world.destroy(ball->getComponent<Collider>());
  EXPECT_NEAR(body->inertia(), 1.f, 1e-4f);
  s.step(30);
  // In 0.6 s it falls some 120 du, well past the 50 between the two centres.
  EXPECT_LT(ball->position().y, y) << "falls through where the star is";
  // The star still hears the contact end, although it ended by removal and not by the two moving
  // apart.
  EXPECT_EQ(s.take(), (std::vector<std::string>{"star collision- ball"}));
}

// Scaling the parent changes both shapes at every step. The contact must last through that, or
// listeners would hear false endings and new landings.
TEST(PhysicsBody, AZoomRebakesShapesWithoutEndingTheContact) {
  Stage s;
  SceneObject* run = s.world.createObject("Run");
  // Its top lies at y = 0, the point the parent scales about, so the surface stays put while the
  // ground shrinks.
  s.make("physics", {0, -50}, Shape::box(2000, 100), std::nullopt, false, run);
  SceneObject* car = s.make("car", {0, 60}, Shape::circle(50), BodyType::Dynamic, false, run);
  car->getComponent<PhysicsBody>()->gravityScale = 70.f;
  s.step(30);
  // One event for each of the two objects; taking them here leaves the list empty for the check
  // after the zoom.
  EXPECT_EQ(s.take().size(), 2u) << "landed";
  for (int i = 1; i <= 20; ++i) {
    run->setLocalScale(1.f - 0.025f * i);  // down to 0.5, as the run zooms out
    s.step();
  }
  s.step(20);
  EXPECT_TRUE(s.take().empty()) << "still touching all along";
  // The radius goes from 50 to 25, and the car's centre follows it down.
  EXPECT_NEAR(car->position().y, 25.f, 2.f) << "both shapes shrank to half";
}

// Each case spoils one setting of a running scene, then steps on. Getting through the steps
// without an abort is half the test; the other half is that the speed stays finite.
TEST(PhysicsBody, HostileSettingsAreRefusedNotFatal) {
  // Box2D aborts on what it cannot take; none of it may get through.
  const std::function<void(Stage&, SceneObject&)> cases[] = {
      [](Stage&, SceneObject& o) {
        o.setLocalPosition(Vec2{NAN, 0});
      },
      [](Stage&, SceneObject& o) {
        // Finite, so a check for NAN and INFINITY alone would let it pass.
        o.setLocalPosition(Vec2{1e30f, 0});
      },
      [](Stage&, SceneObject& o) { o.setLocalScale(0.f); },
      [](Stage&, SceneObject& o) {
        // The 50 du box becomes 5e-8 du wide: not zero, but far too thin for a shape.
        o.setLocalScale(Vec3{1e-9f, 1.f, 1.f});
      },
      [](Stage&, SceneObject& o) { o.getComponent<PhysicsBody>()->mass = -1.f; },
      [](Stage&, SceneObject& o) { o.getComponent<PhysicsBody>()->mass = NAN; },
      [](Stage&, SceneObject& o) { o.getComponent<PhysicsBody>()->linearDrag = -5.f; },
      [](Stage&, SceneObject& o) { o.getComponent<PhysicsBody>()->gravityScale = INFINITY; },
      [](Stage&, SceneObject& o) {
        o.getComponent<PhysicsBody>()->setVelocity({NAN, 1});
      },
      [](Stage&, SceneObject& o) {
        o.getComponent<PhysicsBody>()->addImpulse({INFINITY, 1});
      },
      [](Stage&, SceneObject& o) { o.getComponent<PhysicsBody>()->addTorque(NAN); },
      [](Stage&, SceneObject& o) {
        o.getComponent<BoxCollider>()->size = {NAN, 1};
      },
      [](Stage&, SceneObject& o) {
        o.getComponent<BoxCollider>()->size = {0, 0};
      },
      [](Stage&, SceneObject& o) {
        o.getComponent<BoxCollider>()->size = {1e20f, 1};
      },
      [](Stage&, SceneObject& o) {
        o.getComponent<BoxCollider>()->offset = {1e12f, 0};
      },
      [](Stage& s, SceneObject&) {
        s.physics.setGravity({0, NAN});
      },
      [](Stage& s, SceneObject&) { s.physics.setLayersCollide(40, -1, false); },
      [](Stage&, SceneObject& o) { o.layer = 99; },
  };
  int n = 0;
  for (const auto& hostile : cases) {
    // The cases have no names, so a failure is traced by its place in the list, counted from 0.
    SCOPED_TRACE(n++);
    Stage s;
    s.make("ground", {0, -50}, Shape::box(1000, 100));
    SceneObject* o = s.make("thing", {0, 100}, Shape::box(50, 50), BodyType::Dynamic);
    o->getComponent<PhysicsBody>()->gravityScale = 10.f;
    // The body and shape exist before the bad value comes, so it meets the path for changes rather
    // than the one for creation.
    s.step();
    hostile(s, *o);
    s.step(5);
    // The y part is read because gravity acts on it, so a bad mass, scale or gravity would show
    // there.
    EXPECT_TRUE(std::isfinite(o->getComponent<PhysicsBody>()->velocity().y));
  }
}

}  // namespace
}  // namespace engine::physics_test
