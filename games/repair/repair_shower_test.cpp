// The shower played headless: rubbing raises one bubble a frame, first in the earlier group;
// the rinse sprays only right of the head and within its aim; each drop washes the first
// appeared bubble within 50 once; and a child's soap-then-rinse reaches the end.

#include "games/repair/repair_shower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/physics_body.h"
#include "engine/render/sprite_renderer.h"
#include "games/repair/repair_test_scene.h"

namespace {

class ShowerTest : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Shower* shower = nullptr;
  int ends = 0;
  uint64_t endFrame = 0;

  void start() {
    ASSERT_TRUE(s.play({"Shower"}));
    shower = s.step<Repair_Shower>();
    ASSERT_TRUE(shower);
    shower->endRepairEvent_Shower.add([this] {
      ++ends;
      endFrame = s.frameNow();
    });
    ASSERT_TRUE(s.untilTouchOn());
  }
  Repair_Shower::Shower_Info& group(size_t g) { return shower->showerInfoList[g]; }
  engine::Vec2 spot(size_t g) { return group(g).dustObj->localPosition().xy(); }
  float dustAlpha(size_t g) {
    return group(g).dustObj->getComponent<engine::SpriteRenderer>()->alpha();
  }
  engine::SceneObject* head() { return shower->_showerHeadObj.get(); }
  engine::Vec2 h() { return head()->localPosition().xy(); }
  engine::SceneObject* soap(const char* name) { return shower->soafObj->findChild(name); }
  bool washed(size_t g) {
    return static_cast<int>(group(g).bubbleList.size()) == group(g).remainCnt;
  }

  // Rubs each spot with the soap until its group is soaped, then waits for the rinse.
  void soapAll() {
    s.h.down(spot(0));
    for (size_t g = 0; g < shower->showerInfoList.size(); ++g) {
      s.h.move(spot(g));
      ASSERT_TRUE(s.h.runUntil([&] { return !group(g).needsBubbles(); }, 60)) << "group " << g;
    }
    s.h.up();
    ASSERT_TRUE(s.h.runUntil([&] { return shower->_subStep == 1 && shower->_isTouchEnable; }, 120));
  }
  // A drop that stands where it is put, for the physics-step handler to judge.
  engine::SceneObject* dropAt(engine::Vec2 p) {
    engine::SceneObject* drop = shower->object().addChild("water");
    drop->setLocalPosition(p);
    shower->_waterObjList.emplace_back(drop);
    return drop;
  }
};

TEST_F(ShowerTest, RubbingRaisesOneBubbleInEveryThirdFrameAndFadesTheDirt) {
  start();
  // Any press takes up the soap, however far from it.
  s.h.down(spot(0));
  for (int frame = 1; frame <= 12; ++frame) {
    s.h.frame();
    int appeared = frame / 3;
    ASSERT_EQ(group(0).appearCnt, appeared) << "frame " << frame;
    float alpha = appeared < 4 ? 1.f - static_cast<float>(appeared) / 5.f : 0.f;
    EXPECT_FLOAT_EQ(dustAlpha(0), alpha) << "frame " << frame;
  }
  EXPECT_EQ(soap("move")->localPosition().xy(), spot(0)) << "the soap follows the finger";
  EXPECT_FALSE(soap("start")->activeSelf());
  int shown = 0;
  for (const auto& bubble : group(0).bubbleList) shown += bubble->name() == "end";
  EXPECT_EQ(shown, 4) << "the bubble that need not appear stays";
  EXPECT_EQ(shower->_successCnt, 1);
  EXPECT_TRUE(shower->object().findChild("bling")) << "a sparkle on the soaped spot";
  EXPECT_EQ(s.loopingEffects(), 1) << "the bubble sound";

  // Let go: the soap flies home at 5000 units a second and the sound stops.
  s.h.up();
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0);
  float seconds = engine::distance(spot(0), soap("start")->localPosition().xy()) / 5000.f;
  s.h.frames(static_cast<int>(std::ceil(seconds * 60.f)) + 1);
  EXPECT_FALSE(soap("move")->activeSelf());
  EXPECT_TRUE(soap("start")->activeSelf());
}

TEST(ShowerGroups, OfTwoGroupsUnderTheSoapTheEarlierGainsItsBubblesFirst) {
  RepairTestScene s;
  // The second group's bubbles laid over the first's.
  s.game->beforeShow = [](engine::SceneObject& step) {
    auto& groups = step.getComponent<Repair_Shower>()->showerInfoList;
    for (size_t k = 0; k < groups[1].bubbleList.size(); ++k)
      groups[1].bubbleList[k]->setLocalPosition(groups[0].bubbleList[k]->localPosition());
  };
  ASSERT_TRUE(s.play({"Shower"}));
  auto* shower = s.step<Repair_Shower>();
  ASSERT_TRUE(s.untilTouchOn());
  auto& groups = shower->showerInfoList;
  s.h.down(groups[0].dustObj->localPosition().xy());
  s.h.frames(12);
  EXPECT_EQ(groups[0].appearCnt, 4);
  EXPECT_EQ(groups[1].appearCnt, 0);
  s.h.frames(3);
  EXPECT_EQ(groups[1].appearCnt, 1);
}

TEST_F(ShowerTest, TheRinseSpraysOnlyRightOfTheHeadAndWithinItsAim) {
  start();
  soapAll();
  ASSERT_EQ(shower->_successCnt, 0);

  s.h.down(h() + engine::Vec2{99.5f, 0.f});
  s.h.frame();
  EXPECT_FALSE(shower->_isBeginTouch);
  EXPECT_FALSE(shower->spraying);
  EXPECT_EQ(s.sounds("snd_water"), 0u);
  s.h.up();
  s.h.frame();

  s.h.down(h() + engine::Vec2{100.f, 0.f});
  s.h.frame();
  EXPECT_TRUE(shower->spraying);
  EXPECT_TRUE(engine::isTweenRunning(Repair_Shower::MAKE_WATER));
  EXPECT_EQ(s.sounds("snd_water", {{"loop", true}}), 1u);

  struct Aim {
    engine::Vec2 offset;  // of the finger from the head
    float z;              // the head's angle, as read back
    bool aimed;           // the drops aim at the finger
  };
  const float t20 = std::tan(20.f * engine::kDegToRad);
  const std::vector<Aim> aims = {
      {{300.f, -300.f * t20}, 340.f, true},  // 20 degrees down: within the aim
      {{100.f, 300.f}, 10.f, false},         // far up: held at 10
      {{200.f, -400.f}, 315.f, false},       // far down: held at -45
  };
  engine::Vec2 lastAim = shower->_touchPos;
  for (const Aim& a : aims) {
    s.h.move(h() + a.offset);
    s.h.frame();
    EXPECT_NEAR(head()->localRotationZ(), a.z, 1e-3f) << a.offset.x << "," << a.offset.y;
    if (a.aimed) lastAim = h() + a.offset;
    EXPECT_NEAR(shower->_touchPos.x, lastAim.x, 1e-3f);
    EXPECT_NEAR(shower->_touchPos.y, lastAim.y, 1e-3f);
  }

  // Left of the line the drops and the water stop and the head turns home; the finger stays.
  s.h.move(h() + engine::Vec2{50.f, -100.f});
  s.h.frame();
  EXPECT_TRUE(shower->_isBeginTouch);
  EXPECT_FALSE(shower->spraying);
  EXPECT_FALSE(engine::isTweenRunning(Repair_Shower::MAKE_WATER));
  EXPECT_EQ(s.loopingEffects(), 0);
  EXPECT_TRUE(engine::isTweenRunning(Repair_Shower::HEAD_ROTATE));
  s.h.frames(3);
  EXPECT_EQ(engine::tweensOf(Repair_Shower::HEAD_ROTATE).size(), 1u)
      << "one turn home, not one a frame";

  // Back to the right: the turn home stops under the finger, drops and water come back.
  s.h.move(h() + engine::Vec2{300.f, -300.f * t20});
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(Repair_Shower::HEAD_ROTATE));
  EXPECT_TRUE(shower->spraying);
  EXPECT_EQ(s.sounds("snd_water"), 2u);
  EXPECT_EQ(s.loopingEffects(), 1);
  s.h.frames(5);
  EXPECT_NEAR(head()->localRotationZ(), 340.f, 1e-3f);

  // Let go: everything stops and the head is home after 340/1000 s.
  s.h.up();
  s.h.frame();
  EXPECT_FALSE(shower->spraying);
  EXPECT_EQ(s.loopingEffects(), 0);
  s.h.seconds(0.4);
  EXPECT_NEAR(head()->localRotationZ(), 0.f, 1e-3f);
}

TEST_F(ShowerTest, EachDropWashesTheFirstAppearedBubbleWithin50Once) {
  start();
  soapAll();
  engine::SceneObject* first = group(0).bubbleList[0].get();
  engine::SceneObject* second = group(0).bubbleList[1].get();
  ASSERT_EQ(first->name(), "end");
  ASSERT_EQ(second->name(), "end");
  // Both within 50 of the drop.
  second->setLocalPosition(first->localPosition().xy() + engine::Vec2{30.f, 0.f});
  float turn = first->localRotationZ();
  // Refs, not pointers: a destroyed drop's memory is freed at the end of its frame.
  engine::Ref<engine::SceneObject> drop(dropAt(first->localPosition().xy() + engine::Vec2{15.f, 0.f}));
  engine::Ref<engine::SceneObject> low(dropAt({900.f, 0.f}));
  engine::Ref<engine::SceneObject> flying(dropAt({1000.f, 600.f}));
  s.h.frames(3);
  EXPECT_FALSE(drop);
  EXPECT_FALSE(low) << "a drop at y 0 is gone";
  EXPECT_TRUE(flying);
  EXPECT_FLOAT_EQ(first->getComponent<engine::SpriteRenderer>()->alpha(), 0.9f);
  EXPECT_NEAR(first->localRotationZ(), engine::normalizeAngle360(turn + 10.f), 1e-3f);
  EXPECT_FLOAT_EQ(second->getComponent<engine::SpriteRenderer>()->alpha(), 1.f);

  // A bubble faded to 0.5 or less goes; the last appeared bubble of a group washes it.
  size_t before = group(0).bubbleList.size();
  for (const auto& bubble : group(0).bubbleList)
    bubble->getComponent<engine::SpriteRenderer>()->setAlpha(0.55f);
  for (size_t k = 0; k + 1 < before; ++k) {
    engine::Ref<engine::SceneObject> target;
    for (const auto& bubble : group(0).bubbleList)
      if (!target && bubble->name() == "end") target = bubble;
    ASSERT_TRUE(target);
    dropAt(target->localPosition().xy());
    s.h.frames(3);
    EXPECT_FALSE(target);
  }
  EXPECT_TRUE(washed(0));
  EXPECT_EQ(shower->_successCnt, 1);
}

TEST_F(ShowerTest, DropsFlyOutOfTheNozzlesUnderGravityAndFallAway) {
  start();
  soapAll();
  s.h.down(spot(1) + engine::Vec2{0.f, 30.f});
  s.h.seconds(0.3);
  ASSERT_FALSE(shower->_waterObjList.empty());
  EXPECT_EQ(shower->_waterObjList.size() % 4u, 0u) << "four drops a burst, whatever hit";
  bool flew = false;
  for (const auto& ref : shower->_waterObjList) {
    auto* body = ref->getComponent<engine::PhysicsBody>();
    if (!body) continue;
    EXPECT_EQ(body->gravityScale, 25.f);
    flew = flew || ref->localPosition().x > 250.f;
  }
  EXPECT_TRUE(flew);
  s.h.up();
  s.h.seconds(5.0);
  EXPECT_TRUE(shower->_waterObjList.empty()) << "every drop falls below y 0 in the end";
}

TEST_F(ShowerTest, ASoapThenRinseReachesTheEnd) {
  start();
  soapAll();
  for (size_t g = 0; g < shower->showerInfoList.size(); ++g) {
    if (washed(g)) continue;
    s.h.down(spot(g) + engine::Vec2{0.f, 30.f});
    if (g == 1) {
      s.h.seconds(0.4);
      s.shot("repair_shower_rinse");
    }
    EXPECT_TRUE(s.h.runUntil([&] { return washed(g); }, 60 * 10)) << "group " << g;
    s.h.up();
    s.h.frame();
  }
  EXPECT_FALSE(shower->_isTouchEnable);
  EXPECT_EQ(s.loopingEffects(), 0);
  uint64_t washedFrame = s.frameNow();
  s.h.seconds(3.5);
  EXPECT_EQ(ends, 1);
  ASSERT_GT(s.bigSparkleFrame(), 0u);
  EXPECT_NEAR(static_cast<double>(s.bigSparkleFrame() - washedFrame), 60.0, 2.0);
  EXPECT_NEAR(static_cast<double>(endFrame - s.bigSparkleFrame()), 120.0, 2.0);
}

TEST(ShowerSlope, TheDropSlopeIsAlwaysFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    engine::Vec2 from, to;
    float slope;
  };
  const std::vector<Case> cases = {
      {{0.f, 0.f}, {100.f, -50.f}, -0.5f},
      {{0.f, 0.f}, {-100.f, -50.f}, 0.5f},
      {{10.f, 0.f}, {10.f, 50.f}, Repair_Shower::kMaxSlope},      // straight up
      {{10.f, 0.f}, {10.f, -50.f}, -Repair_Shower::kMaxSlope},    // straight down
      {{10.f, 0.f}, {9.9999f, 50.f}, -Repair_Shower::kMaxSlope},  // a hair to the left
      {{0.f, 0.f}, {inf, 1.f}, 0.f},
      {{0.f, 0.f}, {1.f, inf}, Repair_Shower::kMaxSlope},
      {{0.f, 0.f}, {nan, 1.f}, 0.f},
      {{10.f, 0.f}, {10.f, 0.f}, 0.f},
  };
  for (const Case& c : cases) {
    float s = Repair_Shower::dropSlope(c.from, c.to);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_FLOAT_EQ(s, c.slope) << c.to.x << "," << c.to.y;
  }
}

TEST(ShowerContent, AGroupThatCannotBeSoapedCountsAsDoneAndNoGroupsEndTheStep) {
  {
    RepairTestScene s;
    s.game->beforeShow = [](engine::SceneObject& step) {
      auto& groups = step.getComponent<Repair_Shower>()->showerInfoList;
      groups[1].remainCnt = 99;
    };
    ASSERT_TRUE(s.play({"Shower"}));
    auto* shower = s.step<Repair_Shower>();
    ASSERT_TRUE(s.untilTouchOn());
    auto& groups = shower->showerInfoList;
    s.h.down(groups[0].dustObj->localPosition().xy());
    for (size_t g : {0u, 2u}) {
      s.h.move(groups[g].dustObj->localPosition().xy());
      ASSERT_TRUE(s.h.runUntil([&] { return !groups[g].needsBubbles(); }, 60));
    }
    s.h.up();
    EXPECT_EQ(shower->_subStep, 1) << "the two others suffice";
    s.h.frame();
    EXPECT_EQ(shower->_successCnt, 1) << "and the one that raised nothing is washed already";
  }
  {
    RepairTestScene s;
    s.game->beforeShow = [](engine::SceneObject& step) {
      step.getComponent<Repair_Shower>()->showerInfoList.clear();
    };
    ASSERT_TRUE(s.play({"Shower"}));
    int ends = 0;
    s.step<Repair_Shower>()->endRepairEvent_Shower.add([&] { ++ends; });
    s.h.seconds(1.0 + 3.5);
    EXPECT_EQ(ends, 1);
  }
}

}  // namespace
