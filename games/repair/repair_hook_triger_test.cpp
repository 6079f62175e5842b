// The claw item's contact rules: which contacts report, with which side, and that a tip
// reports once per catch.

#include "games/repair/repair_hook_triger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/testing/harness.h"
#include "games/repair/claw_game.h"

namespace {

class FakeClawGame : public engine::Component, public ClawGame {
 public:
  void hookCollision(bool isLeft) override { reports.push_back(isLeft); }
  std::vector<bool> reports;
};

struct ClawScene {
  engine::testing::Harness h;
  engine::World& world = h.world();
  FakeClawGame* game = world.createObject("Game")->addComponent<FakeClawGame>();
  engine::SceneObject* item = world.createObject("1");
  Repair_Hook_Triger* triger = item->addComponent<Repair_Hook_Triger>();

  ClawScene() {
    item->addComponent<engine::BoxCollider>()->size = {100.f, 100.f};
    triger->gameRepairVelta = game;
  }

  // side/Anchor/<tipName>, a kinematic circle above the item, as the claw's tween moves it.
  engine::SceneObject* makeTip(const std::string& side, const std::string& tipName, bool trigger) {
    engine::SceneObject* sideObj = world.createObject(side);
    engine::SceneObject* anchor = world.createObject("Anchor", sideObj);
    engine::SceneObject* tip = world.createObject(tipName, anchor);
    tip->setLocalPosition(engine::Vec2{0.f, 200.f});
    tip->addComponent<engine::PhysicsBody>()->bodyType = engine::BodyType::Kinematic;
    auto* circle = tip->addComponent<engine::CircleCollider>();
    circle->radius = 20.f;
    circle->isTrigger = trigger;
    return tip;
  }
  // Down into the item and out again, over a second.
  void lowerAndRaise(engine::SceneObject* tip) {
    for (int i = 1; i <= 30; ++i) {
      tip->setLocalPosition(engine::Vec2{0.f, 200.f - 6.f * static_cast<float>(i)});
      h.frame();
    }
    for (int i = 29; i >= 0; --i) {
      tip->setLocalPosition(engine::Vec2{0.f, 200.f - 6.f * static_cast<float>(i)});
      h.frame();
    }
  }
};

TEST(RepairHookTriger, ReportsSolidClawTipsWithTheirSide) {
  struct Case {
    const char* name;
    bool trigger;
    const char* grandparent;
    bool gameSet;
    std::vector<bool> reports;
    bool triggerAfter;
  };
  const Case cases[] = {
      {"bottom", false, "Left", true, {true}, true},
      {"bottom", false, "Right", true, {false}, true},
      {"bottom", false, "Center", true, {false}, true},  // any side but "Left" is the right
      {"bottom", true, "Left", true, {}, true},          // a tip that has already reported
      {"top", false, "Left", true, {}, false},           // another claw part
      {"bottom", false, "Left", false, {}, false},       // an item the game never bound
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " under " + c.grandparent + (c.trigger ? " trigger" : ""));
    ClawScene s;
    if (!c.gameSet) s.triger->gameRepairVelta = nullptr;
    engine::SceneObject* tip = s.makeTip(c.grandparent, c.name, c.trigger);
    s.lowerAndRaise(tip);
    EXPECT_EQ(s.game->reports, c.reports);
    EXPECT_EQ(tip->getComponent<engine::CircleCollider>()->isTrigger, c.triggerAfter);
  }
}

TEST(RepairHookTriger, EachTipReportsOncePerCatchUntilTheGameMakesItSolid) {
  ClawScene s;
  engine::SceneObject* left = s.makeTip("Left", "bottom", false);
  engine::SceneObject* right = s.makeTip("Right", "bottom", false);
  s.lowerAndRaise(left);
  s.lowerAndRaise(left);  // the same tip again: it passes through
  s.lowerAndRaise(right);
  EXPECT_EQ(s.game->reports, (std::vector<bool>{true, false}));
  // The next catch: the game makes both tips solid again.
  left->getComponent<engine::CircleCollider>()->isTrigger = false;
  right->getComponent<engine::CircleCollider>()->isTrigger = false;
  s.lowerAndRaise(right);
  s.lowerAndRaise(left);
  EXPECT_EQ(s.game->reports, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
