/*
 * Runs joints in small simulated scenes and checks where the bodies end up, whether the joint
 * still exists and which collisions were heard. Each case builds its own stage, so nothing carries
 * over between cases. Settings are changed between steps, as game code would, and take effect at
 * the step that follows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/distance_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_test_support.h"
#include "engine/physics/target_joint.h"

namespace engine::physics_test {
namespace {

// The bar starts level, at angle 0, and two seconds of strong gravity carry it down. Free, it
// swings past -80 degrees; limited, it has to stop at -30, give or take one.
TEST(Joint, AHingeSwingsWithinItsLimits) {
  struct Case {
    const char* what;
    bool limits;
    float lowest;  // the lowest angle the bar may reach, degrees
    float highest;
  };
  for (const Case& c : {Case{"free", false, -200.f, -80.f}, Case{"limited", true, -31.f, -29.f}}) {
    SCOPED_TRACE(c.what);
    Stage s;
    // A bar lying to the right of its hinge at the world's (0, 0), falling down.
    SceneObject* bar = s.make("bar", {50, 0}, Shape::box(100, 10), BodyType::Dynamic);
    bar->getComponent<PhysicsBody>()->gravityScale = 70.f;
    auto* hinge = bar->addComponent<HingeJoint>();
    hinge->anchor = {-50, 0};
    hinge->useLimits = c.limits;
    // Set in both cases; with useLimits off they must have no effect.
    hinge->lowerAngle = -30.f;
    hinge->upperAngle = 30.f;
    float lowest = 0.f;
    for (int i = 0; i < 100; ++i) {
      s.step();
      lowest = std::min(lowest, hinge->angle());
      // The bar's left end is the hinge point, so it has to stay at the world's origin throughout
      // the swing, not just at its end.
      Vec2 pin = bar->transformPoint({-50, 0});
      ASSERT_NEAR(pin.x, 0.f, 1.f);
      ASSERT_NEAR(pin.y, 0.f, 1.f);
    }
    EXPECT_TRUE(hinge->connected());
    EXPECT_EQ(hinge->connectedAnchor, (Vec2{0, 0})) << "configured where the anchor was";
    EXPECT_GE(lowest, c.lowest);
    EXPECT_LE(lowest, c.highest);
  }
}

// A 1 kg disc of radius 50 has an inertia of 1250 kg du^2, so the default torque of 10000 gives 8
// rad/s^2. It reaches 90 deg/s in about 0.2 s and has turned a little over 80 degrees after one
// second, hence the bounds of 75 and 90.5.
TEST(Joint, AHingeMotorTurnsItsBody) {
  Stage s;
  SceneObject* wheel = s.make("wheel", {0, 0}, Shape::circle(50), BodyType::Dynamic);
  auto* hinge = wheel->addComponent<HingeJoint>();
  hinge->useMotor = true;
  hinge->motorSpeed = 90.f;
  s.step(50);
  EXPECT_NEAR(wheel->getComponent<PhysicsBody>()->angularVelocity(), 90.f, 0.5f);
  EXPECT_GT(hinge->angle(), 75.f) << "a second at up to 90 deg/s, after speeding up";
  EXPECT_LT(hinge->angle(), 90.5f);
  EXPECT_NEAR(wheel->localRotationZ(), hinge->angle(), 0.1f);
}

// With auto-configuration the nozzle keeps its place 100 to the right, whatever connectedAnchor
// held before; without it the nozzle is drawn to the given point (0, 50).
TEST(Joint, AHingeConnectedAtRunTimeKeepsOrTakesItsPlace) {
  struct Case {
    const char* what;
    bool autoConfigure;
    Vec2 connectedAnchor;
    Vec2 settles;  // where the nozzle's anchor ends up, in the head's space
  };
  const Case cases[] = {
      {"configured at connection", true, {}, {100, 0}},
      {"as given", false, {0, 50}, {0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    SceneObject* head = s.make("Head", {0, 0}, Shape::box(40, 40), BodyType::Kinematic);
    SceneObject* nozzle = s.make("nozzle", {100, 0}, Shape::box(20, 20), BodyType::Dynamic);
    nozzle->getComponent<PhysicsBody>()->linearDrag = 5.f;
    auto* hinge = nozzle->addComponent<HingeJoint>();
    hinge->autoConfigureConnectedAnchor = c.autoConfigure;
    hinge->connectedAnchor = c.connectedAnchor;
    // Matters most at the end of the second case: the nozzle rests 20 above the head's centre,
    // where the two boxes overlap and contact would push it away.
    hinge->enableCollision = false;
    hinge->connectedBody = head->getComponent<PhysicsBody>();
    s.step(100);
    EXPECT_NEAR(nozzle->position().x, c.settles.x, 1.f);
    EXPECT_NEAR(nozzle->position().y, c.settles.y, 1.f);
    EXPECT_TRUE(s.take().empty()) << "hinged bodies do not collide with each other";

    // The head is moved by code; the connected anchor is moved every frame: both carry it.
    for (int i = 1; i <= 30; ++i) {
      head->setLocalPosition(Vec2{2.f * i, 0});
      hinge->connectedAnchor = c.settles + Vec2{0, -1.f * i};
      s.step();
    }
    s.step(50);
    // The head ends at x = 60 and the anchor 30 lower, so the cases finish near (160, -30) and
    // (60, 20).
    EXPECT_NEAR(nozzle->position().x, 60.f + c.settles.x, 1.5f);
    EXPECT_NEAR(nozzle->position().y, c.settles.y - 30.f, 1.5f);
  }
}

// The car starts 50 below its tie point with a length of 100. A rope leaves it there until gravity
// draws it down to -100; a rod pushes it out to -100 even without gravity.
TEST(Joint, ADistanceJointIsARodOrARope) {
  struct Case {
    const char* what;
    bool maxDistanceOnly;
    float gravityScale;
    float endsAt;  // y of the tied body
  };
  const Case cases[] = {
      {"rope, slack", true, 0.f, -50.f},
      {"rope, taut", true, 70.f, -100.f},
      {"rod, pushed out", false, 0.f, -100.f},
      {"rod, holding", false, 70.f, -100.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    SceneObject* car = s.make("car", {0, -50}, Shape::circle(10), BodyType::Dynamic);
    car->getComponent<PhysicsBody>()->gravityScale = c.gravityScale;
    // Drag takes the bounce and swing out, so that the car is at rest when it is measured.
    car->getComponent<PhysicsBody>()->linearDrag = 2.f;
    // Added at run time, as a pick-up does: tied to the world's (0, 0), 100 long.
    auto* rope = car->addComponent<DistanceJoint>();
    // Left on, connecting would replace the 100 below with the present gap of 50.
    rope->autoConfigureDistance = false;
    rope->distance = 100.f;
    rope->maxDistanceOnly = c.maxDistanceOnly;
    s.step(100);
    EXPECT_NEAR(car->position().y, c.endsAt, 1.f);
    EXPECT_NEAR(car->position().x, 0.f, 0.5f);
  }
}

// The dynamic body has to follow the kinematic one whichever of them carries the joint. The
// follower starts far off at (300, 300), so it must also be brought to the leader.
TEST(Joint, AFixedJointIsAnExactFollow) {
  struct Case {
    const char* what;
    bool jointOnTheFollower;  // the cannon carries the joint; or the sensor carries it
  };
  for (const Case& c :
       {Case{"the cannon follows the body", true}, Case{"the copy follows the sensor", false}}) {
    SCOPED_TRACE(c.what);
    Stage s;
    SceneObject* leader = s.make("body", {0, 0}, Shape::box(20, 20), BodyType::Kinematic);
    SceneObject* follower = s.make("cannon", {300, 300}, Shape::box(60, 20), BodyType::Dynamic);
    // Strong gravity would show up as sag if the follow were at all springy.
    follower->getComponent<PhysicsBody>()->gravityScale = 70.f;
    SceneObject* holder = c.jointOnTheFollower ? follower : leader;
    SceneObject* connected = c.jointOnTheFollower ? leader : follower;
    auto* joint = holder->addComponent<FixedJoint>();
    joint->autoConfigureConnectedAnchor = false;
    joint->connectedBody = connected->getComponent<PhysicsBody>();
    // The anchors swap along with the holder, so in both cases the cannon's point (-30, 0) sits on
    // the leader's centre.
    joint->anchor = c.jointOnTheFollower ? Vec2{-30, 0} : Vec2{0, 0};
    joint->connectedAnchor = c.jointOnTheFollower ? Vec2{0, 0} : Vec2{-30, 0};
    s.step();  // connected with both unturned: the follow keeps them so
    for (int i = 1; i <= 60; ++i) {
      // Moved by code along a curve, turning as it goes (a bone the body rides on).
      float t = 0.05f * i;
      leader->setLocalPosition(Vec2{200.f * std::cos(t), 100.f * std::sin(2 * t)});
      leader->setLocalRotationZ(20.f * i);
      s.step();
      Vec2 muzzle = follower->transformPoint({-30, 0});
      ASSERT_NEAR(muzzle.x, leader->position().x, 1e-2f) << i;
      ASSERT_NEAR(muzzle.y, leader->position().y, 1e-2f) << i;
      // The leader turns 20 degrees a step, 1200 in all; the remainder drops whole turns, so
      // 359.99 against 0 counts as a difference of -0.01.
      ASSERT_NEAR(std::remainder(follower->worldRotationZ() - leader->worldRotationZ(), 360.f), 0.f,
                  1e-2f);
    }
    EXPECT_TRUE(s.take().empty()) << "no collision between the two";
  }
}

// A strong pull brings the body to its target within two seconds, a weak one falls well short.
// Later a moved target is followed, and disabling the joint ends the pull.
TEST(Joint, ATargetJointPullsWithItsForceAndLetsGoWhenOff) {
  struct Case {
    float maxForce;
    bool reaches;
  };
  for (const Case& c : {Case{10000.f, true}, Case{10.f, false}}) {
    SCOPED_TRACE(c.maxForce);
    Stage s;
    SceneObject* velta = s.make("velta_spine", {0, 0}, Shape::circle(20), BodyType::Dynamic);
    auto* pull = velta->addComponent<TargetJoint>();
    pull->maxForce = c.maxForce;
    pull->target = {300, 0};
    s.step(100);
    EXPECT_EQ(std::fabs(velta->position().x - 300.f) < 5.f, c.reaches) << velta->position().x;
  }
  Stage s;
  SceneObject* velta = s.make("velta_spine", {0, 0}, Shape::circle(20), BodyType::Dynamic);
  auto* pull = velta->addComponent<TargetJoint>();
  pull->target = {300, 0};
  s.step(100);
  pull->target = {300, 200};  // acts at the next step
  s.step(100);
  EXPECT_NEAR(velta->position().y, 200.f, 5.f);
  pull->setEnabled(false);
  // Checked without a step in between, since disabling removes the joint at once.
  EXPECT_FALSE(pull->connected());
  // Leftover speed would otherwise carry the body on and look like a pull.
  velta->getComponent<PhysicsBody>()->setVelocity({0, 0});
  // Moved far away, so that a joint still at work would visibly drag the body from y = 200.
  pull->target = {0, 0};
  s.step(50);
  EXPECT_NEAR(velta->position().y, 200.f, 0.1f) << "hovers where it is";
}

// Losing either body drops the joint at once, while making it again waits for a step.
TEST(Joint, AJointGoesWithEitherBodyAndIsMadeAnewWhenBothAreBack) {
  Stage s;
  SceneObject* ship = s.make("ship", {0, 0}, Shape::box(40, 40), BodyType::Dynamic);
  SceneObject* hand = s.make("hand", {0, 100}, Shape::box(10, 10), BodyType::Kinematic);
  auto* hinge = ship->addComponent<HingeJoint>();
  hinge->connectedBody = hand->getComponent<PhysicsBody>();
  ship->getComponent<PhysicsBody>()->gravityScale = 70.f;
  s.step(10);
  EXPECT_TRUE(hinge->connected());
  EXPECT_NEAR(ship->position().y, 0.f, 1.f) << "held by the hand";
  hand->setActive(false);
  EXPECT_FALSE(hinge->connected());
  s.step(10);
  // In 0.2 s at about 687 du/s^2 the ship falls some 14 du, enough to pass the bound of 10.
  EXPECT_LT(ship->position().y, -10.f) << "falls once the hand is gone";
  hand->setActive(true);
  s.step();
  EXPECT_TRUE(hinge->connected());
  s.world.destroy(hand);
  s.step(5);
  // A destroyed body must not count as no body named, which would tie the ship to the world
  // instead.
  EXPECT_FALSE(hinge->connected()) << "a destroyed connected body leaves it unconnected";
}

}  // namespace
}  // namespace engine::physics_test
