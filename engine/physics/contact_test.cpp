/*
 * Moves boxes and circles step by step and compares what their listeners heard with the exact
 * lines expected. A line names the listener, the kind with + for a begin or - for an end, and the
 * other object, as in "A trigger+ B"; take() gives the lines heard since it was last called. A
 * listener's `inside` handler runs during delivery, and the tests use it to switch, destroy or
 * record things at that moment. Objects have to be moved before step(), which then reports the
 * result.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics_test_support.h"

namespace engine::physics_test {
namespace {

using Heard = std::vector<std::string>;

// A crosses B from left to right in 30 steps, once for each pairing of body types. No value for a
// body type means a collider without a body.
TEST(Contact, BeginAndEndAcrossBodyTypes) {
  enum class Moved { ByCode, ByVelocity };
  struct Case {
    const char* what;
    std::optional<BodyType> a;
    bool aTrigger;
    std::optional<BodyType> b;
    bool bTrigger;
    const char* kind;  // "trigger", "collision" or "" for none
    Moved moved = Moved::ByCode;
  };
  const auto dyn = BodyType::Dynamic, kin = BodyType::Kinematic, stat = BodyType::Static;
  // One trigger is enough to make the pair a trigger. At least one side needs a dynamic or
  // kinematic body: in the last two rows A is moved right through B and nothing is heard.
  const Case cases[] = {
      {"dynamic trigger, static collider", dyn, true, {}, false, "trigger"},
      {"dynamic, static collider", dyn, false, {}, false, "collision"},
      {"dynamic trigger, kinematic", dyn, true, kin, false, "trigger"},
      {"kinematic trigger, static collider", kin, true, {}, false, "trigger"},
      {"kinematic trigger by velocity", kin, true, {}, false, "trigger", Moved::ByVelocity},
      {"kinematic, static collider: reported, not pushed", kin, false, {}, false, "collision"},
      {"kinematic, kinematic trigger", kin, false, kin, true, "trigger"},
      {"kinematic trigger, static body", kin, true, stat, false, "trigger"},
      {"trigger and trigger", kin, true, {}, true, "trigger"},
      {"two colliders without bodies, one moved", {}, true, {}, false, ""},
      {"static body, static collider", stat, true, {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stage s;
    SceneObject* a = s.make("A", {-300, 0}, Shape::box(50, 50), c.a, c.aTrigger);
    // These two give B a parent and a grandparent, whose names the contact has to report.
    SceneObject* sea = s.world.createObject("Sea");
    SceneObject* trash = s.world.createObject("Trash", sea);
    s.make("B", {0, 0}, Shape::box(100, 100), c.b, c.bTrigger, trash);
    // 1000 a second is the same 20 a step as the moves by code, a step being 0.02 s.
    if (c.moved == Moved::ByVelocity) a->getComponent<PhysicsBody>()->setVelocity({1000, 0});
    Heard heard;
    for (int i = 1; i <= 30; ++i) {
      if (c.moved == Moved::ByCode) a->setLocalPosition(Vec2{-300.f + 20.f * i, 0});
      s.step();
      for (auto& line : s.take()) heard.push_back(std::to_string(i) + " " + line);
      // Only a solid dynamic body against a solid collider may be pushed, so that one row is left
      // out; every other A has to be exactly on its path.
      if (c.a != dyn || c.aTrigger || c.bTrigger) {
        EXPECT_NEAR(a->position().x, -300.f + 20.f * i, 0.01f) << "never pushed off its path";
      }
    }
    std::string k = c.kind;
    if (k.empty()) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    // Overlapping while |x| < 75: from step 12 (x -60) to step 18 (x 60). Contacts are those
    // at the start of a step, after objects moved by code are put in place: a body moved by
    // its own velocity is seen where the step before left it.
    std::string on = c.moved == Moved::ByCode ? "12" : "13";
    // At step 19 A is at x 80, the first place beyond 75. By velocity it is seen there one step
    // later.
    std::string off = c.moved == Moved::ByCode ? "19" : "20";
    // Both sides hear each event, and A comes first because it was created first.
    EXPECT_EQ(heard, (Heard{on + " A " + k + "+ B", on + " B " + k + "+ A", off + " A " + k + "- B",
                            off + " B " + k + "- A"}));
    const Contact& first = a->getComponent<Listener>()->contacts.at(0);
    EXPECT_EQ(first.otherParentName, "Trash");
    EXPECT_EQ(first.otherGrandparentName, "Sea");
    EXPECT_EQ(first.otherBodyType, c.b.value_or(BodyType::Static));
    EXPECT_EQ(first.isTrigger, k == "trigger");
  }
}

// The three boxes overlap, but a and b have no bodies, so only their pairs with the hour hand
// count.
TEST(Contact, PairsInCreationOrderAndNothingMoreForASideSwitchedOff) {
  Stage s;
  SceneObject* hour = s.make("hour", {0, 0}, Shape::box(50, 50), BodyType::Kinematic, true);
  SceneObject* a = s.make("a", {10, 0}, Shape::box(50, 50));
  SceneObject* b = s.make("b", {-10, 0}, Shape::box(50, 50));
  auto* hourCollider = hour->getComponent<Collider>();
  s.step();
  EXPECT_EQ(s.take(),
            (Heard{"hour trigger+ a", "a trigger+ hour", "hour trigger+ b", "b trigger+ hour"}));
  EXPECT_EQ(hourCollider->touching(),
            (std::vector<Collider*>{a->getComponent<Collider>(), b->getComponent<Collider>()}));

  // Away and back, where a switches the hour hand off on touching it.
  hour->setLocalPosition(Vec2{500, 0});
  s.step();
  EXPECT_EQ(s.take(),
            (Heard{"hour trigger- a", "a trigger- hour", "hour trigger- b", "b trigger- hour"}));
  // The hour hand hears the begin first, then a, whose handler switches the hand off while the
  // pair with b is still waiting to be delivered.
  a->getComponent<Listener>()->inside = [&](const std::string& e, const Contact&) {
    if (e == "trigger+") hourCollider->setEnabled(false);
  };
  hour->setLocalPosition(Vec2{0, 0});
  s.step();
  EXPECT_EQ(s.take(), (Heard{"hour trigger+ a", "a trigger+ hour"})) << "b's pair is dropped";
  s.step();
  // The hand is off and hears nothing, and b never heard a begin, so a's line is the only one.
  EXPECT_EQ(s.take(), (Heard{"a trigger- hour"})) << "the side that heard the begin hears the end";
  EXPECT_TRUE(hourCollider->touching().empty());

  // Switched on again while overlapping: begins at the next step.
  a->getComponent<Listener>()->inside = nullptr;
  // Enabling reports nothing by itself; the pairs come with the next step.
  hourCollider->setEnabled(true);
  EXPECT_TRUE(s.take().empty());
  s.step();
  // Two pairs, each heard by both sides.
  EXPECT_EQ(s.take().size(), 4u);
  // Deactivating an object ends its pairs for the others at the next delivery.
  hour->setActive(false);
  s.step();
  EXPECT_EQ(s.take(), (Heard{"a trigger- hour", "b trigger- hour"}));
}

// The item's handler turns the tip into a trigger at the first touch. The change counts at once,
// so the tip's own collision begin is withheld, and the pair then begins again as a trigger.
TEST(Contact, AClawTipSwitchedToTriggerInAHandlerReportsOnce) {
  Stage s;
  SceneObject* item = s.make("item", {0, 0}, Shape::box(100, 100));
  SceneObject* left = s.world.createObject("Left");
  SceneObject* anchor = s.world.createObject("Anchor", left);
  // The tip is moved by a tween and has a kinematic body; neither pushes the other.
  SceneObject* tip =
      s.make("bottom", {0, 200}, Shape::circle(20), BodyType::Kinematic, false, anchor);
  int reports = 0;
  bool isLeft = false;
  item->getComponent<Listener>()->inside = [&](const std::string& e, const Contact& c) {
    // The trigger check is what keeps the count at one, should the same tip be reported again.
    if (e != "collision+" || c.otherName != "bottom" || c.other->isTrigger) return;
    c.other->isTrigger = true;
    isLeft = c.otherGrandparentName == "Left";
    ++reports;
  };
  for (int i = 1; i <= 10; ++i) {
    // The tip comes down 15 a step and touches below y 70, half the item's height plus the tip's
    // radius: step 8 leaves it at 80, step 9 at 65.
    tip->setLocalPosition(Vec2{0, 200.f - 15.f * i});
    s.step();
  }
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(isLeft);
  EXPECT_EQ(s.take(),
            (Heard{"item collision+ bottom", "item trigger+ bottom", "bottom trigger+ item"}))
      << "the tip hears no collision begin after the switch, and no collision end";
  EXPECT_EQ(item->position().y, 0.f);
}

// The car is created first and so hears the begin first. Its handler destroys the star before the
// star's turn, and the car alone hears the end, one step later.
TEST(Contact, AnObjectDestroyedInAHandlerHearsNothingMoreAndItsEndReachesTheOther) {
  Stage s;
  SceneObject* car = s.make("1", {0, 0}, Shape::box(100, 50), BodyType::Kinematic);
  // Held as a Ref because the object is destroyed during the test and the last check reads the
  // handle again.
  Ref<SceneObject> star = s.make("star", {0, 0}, Shape::circle(20), BodyType::Dynamic, true);
  car->getComponent<Listener>()->inside = [&](const std::string& e, const Contact& c) {
    if (e == "trigger+") s.world.destroy(c.otherObject.get());
  };
  s.step();
  EXPECT_EQ(s.take(), (Heard{"1 trigger+ star"}));
  s.step();
  EXPECT_EQ(s.take(), (Heard{"1 trigger- star"}));
  const Contact& end = car->getComponent<Listener>()->contacts.back();
  EXPECT_FALSE(end.other) << "reads none once destroyed";
  EXPECT_FALSE(star);
}

// Only the parent is moved, so its colliders have to follow from the changed world position, with
// no body of their own.
TEST(Contact, AScrolledParentCarriesItsStaticColliders) {
  Stage s;
  SceneObject* ground = s.world.createObject("Ground");
  s.make("physics", {1000, 0}, Shape::box(100, 100), std::nullopt, false, ground);
  s.make("car", {0, 0}, Shape::box(50, 50), BodyType::Kinematic, true);
  // A ball resting on a long floor that scrolls with the same parent.
  s.make("floor", {0, -300}, Shape::box(100000, 100), std::nullopt, false, ground);
  SceneObject* ball = s.make("ball", {0, -225}, Shape::circle(25), BodyType::Dynamic);
  ball->getComponent<PhysicsBody>()->gravityScale = 70.f;
  // A begin is noted as the step number and an end as its negative. At step 47 the piece is at 60
  // and touches; at step 54 it is at -80 and has left.
  std::vector<int> steps;
  for (int i = 1; i <= 60; ++i) {
    ground->setLocalPosition(Vec2{-20.f * i, 0});
    s.step();
    for (auto& line : s.take())
      if (line.rfind("car ", 0) == 0) steps.push_back(line == "car trigger+ physics" ? i : -i);
  }
  // The piece at 1000 - 20 i overlaps the car while |1000 - 20 i| < 75.
  EXPECT_EQ(steps, (std::vector<int>{47, -54}));
  EXPECT_NEAR(ball->position().y, -225.f, 2.f) << "the floor still holds it";
}

// Box2D makes no contacts between a kinematic and a static body, so the sweep against the ground
// tests the pairs found without it, and the falling ball tests Box2D's own.
TEST(Contact, TheLayerMatrixFiltersBox2dAndTheOwnPass) {
  struct Case {
    int a, b;
    bool meet;
  };
  // Only 3 with 5 is switched off. The rows 3 with 3 and 5 with 6 show that each of those layers
  // still meets others.
  for (const Case& c : {Case{0, 0, true}, Case{3, 5, false}, Case{3, 3, true}, Case{5, 6, true}}) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    Stage s;
    s.physics.setLayersCollide(3, 5, false);
    SceneObject* ground = s.make("ground", {0, -50}, Shape::box(1000, 100));
    SceneObject* ball = s.make("ball", {0, 100}, Shape::circle(25), BodyType::Dynamic);
    SceneObject* sweep = s.make("sweep", {0, -50}, Shape::box(50, 50), BodyType::Kinematic, true);
    // The layers are set after the colliders were made but before the first step, which is early
    // enough to count.
    ground->layer = c.b;
    ball->layer = c.a;
    sweep->layer = c.a;
    ball->getComponent<PhysicsBody>()->gravityScale = 70.f;
    s.step(40);
    Heard heard = s.take();
    auto has = [&](const std::string& line) {
      return std::find(heard.begin(), heard.end(), line) != heard.end();
    };
    EXPECT_EQ(has("ground collision+ ball"), c.meet);
    EXPECT_EQ(has("ground trigger+ sweep"), c.meet);
    // The ground's top is at 0: a ball that is held rests near 25, one that is let through ends
    // below 0.
    EXPECT_EQ(ball->position().y > 0.f, c.meet) << "held up or fallen through";
  }
}

// Each run builds a stage of its own, with twelve balls of mixed shapes on a tilted slope and a
// box sweeping through them, so the second run inherits nothing from the first.
TEST(Contact, TheSameRunGivesTheSameTrace) {
  auto run = [] {
    Stage s;
    auto* slope = s.make("slope", {0, -100}, Shape::box(2000, 40));
    slope->setLocalRotationZ(-12.f);
    SceneObject* sweep = s.make("sweep", {-600, 0}, Shape::box(60, 400), BodyType::Kinematic, true);
    for (int i = 0; i < 12; ++i) {
      auto* ball =
          s.make("ball" + std::to_string(i), {-500.f + 83.f * i, 200.f + 37.f * (i % 4)},
                 i % 2 ? Shape::circle(15.f + i) : Shape::box(20.f + i, 30.f), BodyType::Dynamic);
      ball->getComponent<PhysicsBody>()->gravityScale = 70.f;
      // Noting the ball's position at each event makes the comparison catch a drift in the
      // movement, not just a changed order of contacts.
      ball->getComponent<Listener>()->inside = [&s, ball](const std::string& e, const Contact& c) {
        Vec3 p = ball->position();
        s.world.trace().add(
            "contact",
            {{"self", ball->name()}, {"event", e}, {"other", c.otherName}, {"x", p.x}, {"y", p.y}});
      };
    }
    for (int i = 1; i <= 150; ++i) {
      sweep->setLocalPosition(Vec2{-600.f + 8.f * i, 0});
      s.step();
    }
    return s.world.trace().events();
  };
  auto first = run();
  // Without a minimum, two runs in which nothing touched would count as equal.
  EXPECT_GT(first.size(), 20u);
  EXPECT_EQ(first, run());
}

}  // namespace
}  // namespace engine::physics_test
