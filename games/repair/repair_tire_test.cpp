// The tyre change played headless: old tyres drop at a tap within 100, new tyres are picked
// within 80 and fit within 100 of their own slots (they pulse within 180 and fly home from
// anywhere else), and a fitted tyre turns with the finger's counter-clockwise steps until the
// angle reaches 359.

#include "games/repair/repair_tire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "games/repair/repair_test_scene.h"

namespace {

class TireTest : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Tire* tire = nullptr;
  int ends = 0;
  uint64_t endFrame = 0;

  void start() {
    ASSERT_TRUE(s.play({"Tire"}));
    tire = s.step<Repair_Tire>();
    ASSERT_TRUE(tire);
    tire->endRepairEvent_Tire.add([this] {
      ++ends;
      endFrame = s.frameNow();
    });
    ASSERT_TRUE(s.untilTouchOn());
  }
  Repair_Tire::Tire_Info& tyre(size_t i) { return tire->_tireInfoList[i]; }
  static engine::Vec2 at(const engine::Ref<engine::SceneObject>& o) {
    return o->localPosition().xy();
  }
  engine::SceneObject* hint(size_t i, const char* name) {
    return tyre(i).arrowParentObj->findChild(name);
  }
  void tap(engine::Vec2 p) {
    s.h.down(p);
    s.h.frame();
    s.h.up();
    s.h.frame();
  }
  void waitTouch() {
    ASSERT_TRUE(s.h.runUntil([&] { return tire->_isTouchEnable; }, 300));
  }
  void dropAll() {
    for (size_t i = 0; i < tire->_tireInfoList.size(); ++i) tap(at(tyre(i).dropObj));
    waitTouch();
  }
  // Picks the new tyre up at its start, carries it to `to` and lets go.
  void carry(size_t i, engine::Vec2 to) {
    s.h.down(at(tyre(i).startObj));
    s.h.frame();
    s.h.move(to);
    s.h.frame();
    s.h.up();
    s.h.frame();
  }
  void fitAll() {
    for (size_t i = 0; i < tire->_tireInfoList.size(); ++i) carry(i, at(tyre(i).endObj));
    waitTouch();
  }
  // The finger on a circle of radius 100 about tyre i, at `degrees` counter-clockwise of its
  // right.
  engine::Vec2 around(size_t i, float degrees) {
    float r = degrees * engine::kDegToRad;
    return at(tyre(i).moveObj) + engine::Vec2{std::cos(r), std::sin(r)} * 100.f;
  }
};

TEST_F(TireTest, ATapWithin100DropsTheOldTyreThenTheNewOnesRise) {
  start();
  engine::SceneObject* drop = tyre(0).dropObj.get();
  engine::Vec2 p = at(tyre(0).dropObj);
  tap(p - engine::Vec2{100.5f, 0.f});
  EXPECT_NE(drop->name(), "kill");
  tap(p - engine::Vec2{100.f, 0.f});
  EXPECT_EQ(drop->name(), "kill");
  EXPECT_EQ(s.sounds("snd_tire1"), 1u);
  EXPECT_TRUE(tire->object().findChild("bling"));
  tap(p);  // a dropped tyre takes no more taps
  EXPECT_EQ(s.sounds("snd_tire1"), 1u);
  // It shakes for 0.36 s, back where it was, then falls to -250 in 0.7 s.
  s.h.seconds(0.3);
  EXPECT_EQ(drop->localPosition().y, p.y);
  s.h.seconds(0.8);
  EXPECT_EQ(drop->localPosition().xy(), (engine::Vec2{p.x, -250.f}));
  EXPECT_EQ(tire->_step, 0);

  tap(at(tyre(1).dropObj));
  EXPECT_EQ(tire->_step, 1);
  EXPECT_FALSE(tire->_isTouchEnable);
  s.h.seconds(2.0 + 0.5);
  s.h.frames(2);
  EXPECT_EQ(s.sounds("narr_tire_2"), 1u);
  EXPECT_EQ(tire->bottomObj->localPosition().y, 55.f);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(tyre(i).startObj->localPosition().y, 57.f);
    EXPECT_TRUE(tyre(i).endObj->activeSelf());
    EXPECT_LT(tyre(i).endObj->getComponent<engine::SpriteRenderer>()->alpha(), 0.1f);
    EXPECT_TRUE(hint(i, "1")->activeSelf());
  }
  EXPECT_TRUE(tire->_isTouchEnable);
  s.h.seconds(0.7);
  s.shot("repair_tire_new_tyres");
  EXPECT_FLOAT_EQ(tyre(0).endObj->getComponent<engine::SpriteRenderer>()->alpha(), 1.f);
}

TEST(TireCrowd, OfTwoOldTyresWithinReachOnlyTheFirstDrops) {
  RepairTestScene s;
  s.game->beforeShow = [](engine::SceneObject& step) {
    step.find("tire_2/drop")
        ->setLocalPosition(step.find("tire_1/drop")->localPosition().xy() +
                           engine::Vec2{60.f, 0.f});
  };
  ASSERT_TRUE(s.play({"Tire"}));
  auto* tire = s.step<Repair_Tire>();
  ASSERT_TRUE(s.untilTouchOn());
  s.h.down(tire->_tireInfoList[0].dropObj->localPosition().xy() + engine::Vec2{30.f, 0.f});
  s.h.frame();
  EXPECT_EQ(tire->_tireInfoList[0].dropObj->name(), "kill");
  EXPECT_NE(tire->_tireInfoList[1].dropObj->name(), "kill");
}

TEST_F(TireTest, ANewTyreFitsOnlyItsOwnSlotAndFliesHomeFromAnywhereElse) {
  start();
  dropAll();
  ASSERT_EQ(tire->_step, 1);
  engine::SceneObject* move = tyre(0).moveObj.get();
  engine::Vec2 home = at(tyre(0).startObj);
  engine::Vec2 slot = at(tyre(0).endObj);

  // Picked within 80 of its start.
  s.h.down(home - engine::Vec2{80.5f, 0.f});
  s.h.frame();
  EXPECT_EQ(tire->_selectedIdx, -1);
  s.h.up();
  s.h.frame();
  s.h.down(home - engine::Vec2{80.f, 0.f});
  s.h.frame();
  EXPECT_EQ(tire->_selectedIdx, 0);
  EXPECT_TRUE(move->activeSelf());
  EXPECT_FALSE(tyre(0).startObj->activeSelf());
  EXPECT_FALSE(hint(0, "1")->activeSelf());
  EXPECT_EQ(at(tyre(0).moveObj), (home - engine::Vec2{80.f, 0.f}));

  // It pulses only while the finger is within 180 of its slot.
  struct Pulse {
    engine::Vec2 finger;
    bool pulsing;
  };
  for (const Pulse& p : {Pulse{slot + engine::Vec2{0.f, -181.f}, false},
                         Pulse{slot + engine::Vec2{0.f, -180.f}, true},
                         Pulse{slot + engine::Vec2{0.f, -185.f}, false}}) {
    s.h.move(p.finger);
    s.h.frames(5);
    EXPECT_EQ(engine::isTweenRunning(Repair_Tire::TIRE_SCALE), p.pulsing) << p.finger.y;
    if (!p.pulsing) {
      EXPECT_EQ(move->localScale().x, 100.f);
    }
  }

  // Let go 101 from the slot: not fitted, home at 3500 units a second.
  engine::Vec2 away = slot + engine::Vec2{0.f, -101.f};
  s.h.move(away);
  s.h.frame();
  s.h.up();
  s.h.frame();
  EXPECT_NE(move->name(), "kill");
  EXPECT_TRUE(engine::isTweenRunning(Repair_Tire::TIRE_MOVE + 0));
  s.h.frames(static_cast<int>(std::ceil(engine::distance(away, home) / 3500.f * 60.f)));
  EXPECT_FALSE(move->activeSelf());
  EXPECT_TRUE(tyre(0).startObj->activeSelf());

  // Let go far away and caught on the way home: the flight stops, the tyre is at the finger.
  carry(0, {900.f, 500.f});
  s.h.frames(3);
  ASSERT_TRUE(engine::isTweenRunning(Repair_Tire::TIRE_MOVE + 0));
  s.h.down(home + engine::Vec2{0.f, 40.f});
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(Repair_Tire::TIRE_MOVE + 0));
  EXPECT_EQ(at(tyre(0).moveObj), (home + engine::Vec2{0.f, 40.f}));
  // Carried to the other tyre's slot it is not fitted there.
  s.h.move(at(tyre(1).endObj));
  s.h.frame();
  s.h.up();
  s.h.seconds(0.5);
  EXPECT_FALSE(move->activeSelf());
  EXPECT_TRUE(tyre(0).startObj->activeSelf());
  EXPECT_EQ(tire->_successCnt, 0);

  // Let go within 100 of its own slot: fitted.
  carry(0, slot + engine::Vec2{0.f, -100.f});
  EXPECT_EQ(move->name(), "kill");
  EXPECT_EQ(tyre(0).startObj->name(), "kill");
  EXPECT_FALSE(tyre(0).endObj->activeSelf());
  EXPECT_EQ(move->getComponent<engine::SpriteRenderer>()->sortingOrder, 7);
  EXPECT_EQ(s.sounds("snd_tire3"), 1u);
  s.h.seconds(0.6);
  EXPECT_EQ(at(tyre(0).moveObj), slot) << "settled on the slot";
  // A fitted tyre is not picked up again.
  s.h.down(slot);
  s.h.frame();
  EXPECT_EQ(tire->_selectedIdx, -1);
  s.h.up();
  s.h.frame();

  carry(1, at(tyre(1).endObj));
  EXPECT_EQ(tire->_step, 2);
  EXPECT_FALSE(tire->_isTouchEnable);
  s.h.seconds(1.6);
  EXPECT_TRUE(tire->_isTouchEnable);
  EXPECT_EQ(s.sounds("narr_tire_3"), 1u);
  EXPECT_TRUE(hint(0, "2")->activeSelf());
  EXPECT_FLOAT_EQ(tire->bottomObj->getComponent<engine::SpriteRenderer>()->alpha(), 0.f);
}

TEST_F(TireTest, AFittedTyreTurnsWithCounterClockwiseStepsUntil359) {
  start();
  dropAll();
  fitAll();
  ASSERT_EQ(tire->_step, 2);
  engine::SceneObject* move = tyre(0).moveObj.get();

  s.h.down(at(tyre(0).moveObj) + engine::Vec2{150.5f, 0.f});
  s.h.frame();
  EXPECT_FALSE(tire->_isBeginTouch) << "pressed beyond 150";
  s.h.up();
  s.h.frame();

  s.h.down(around(0, 0.f));
  s.h.frame();
  ASSERT_TRUE(tire->_isBeginTouch);
  // Counter-clockwise in steps of 30 up to 330, then just short of 359, then over it.
  float finger = 0.f;
  auto stepTo = [&](float degrees) {
    finger = degrees;
    s.h.move(around(0, finger));
    s.h.frame();
  };
  stepTo(-30.f);
  EXPECT_NEAR(move->localRotationZ(), 0.f, 1e-3f) << "a clockwise step does not turn it";
  for (int k = 0; k < 11; ++k) stepTo(finger + 30.f);  // from -30 to 300
  EXPECT_NEAR(move->localRotationZ(), 330.f, 1e-2f);
  s.shot("repair_tire_turn");
  stepTo(finger + 28.5f);
  EXPECT_NEAR(move->localRotationZ(), 358.5f, 1e-2f);
  EXPECT_NE(move->name(), "rotate");
  stepTo(finger + 0.6f);
  EXPECT_EQ(move->name(), "rotate");
  EXPECT_EQ(move->localRotationZ(), 0.f);
  EXPECT_FALSE(tire->_isBeginTouch);
  EXPECT_FALSE(hint(0, "2")->activeSelf());
  EXPECT_EQ(tire->_successCnt, 1);
  // The same finger turns nothing more: it must be lifted first.
  stepTo(finger + 30.f);
  EXPECT_EQ(move->localRotationZ(), 0.f);
  s.h.up();
  s.h.frame();

  s.h.down(around(1, 0.f));
  s.h.frame();
  for (int k = 1; k <= 12; ++k) {
    s.h.move(around(1, 30.f * static_cast<float>(k)));
    s.h.frame();
  }
  EXPECT_EQ(tyre(1).moveObj->name(), "rotate");
  EXPECT_FALSE(tire->_isTouchEnable);
  uint64_t turned = s.frameNow();
  s.h.up();
  s.h.seconds(3.5);
  EXPECT_EQ(ends, 1);
  // Each turned tyre twinkles at once, the big sparkle a second after the last.
  std::vector<engine::Json> twinkles = s.h.trace().find("sound", {{"clip", "twinkle_1"}});
  ASSERT_EQ(twinkles.size(), 3u);
  uint64_t bigSparkle = twinkles.back()["frame"].get<uint64_t>();
  EXPECT_NEAR(static_cast<double>(bigSparkle - turned), 60.0, 2.0);
  EXPECT_NEAR(static_cast<double>(endFrame - bigSparkle), 120.0, 2.0);
}

TEST(TireAngle, TheFingersTurnIsPositiveClockwise) {
  struct Case {
    engine::Vec2 previous, now;
    float degrees;
  };
  const std::vector<Case> cases = {
      {{1.f, 0.f}, {0.f, 1.f}, -90.f},    // a quarter counter-clockwise
      {{0.f, 1.f}, {1.f, 0.f}, 90.f},     // a quarter clockwise
      {{1.f, 0.f}, {2.f, 0.f}, 0.f},      // straight out
      {{1.f, 0.f}, {-1.f, -1.f}, 135.f},  // most of half a turn clockwise
      {{0.f, 0.f}, {1.f, 0.f}, 0.f},      // from the centre
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Repair_Tire::turnAngle({0.f, 0.f}, c.previous, c.now), c.degrees, 1e-3f)
        << c.now.x << "," << c.now.y;
}

TEST(TireContent, WithoutTyresTheStepEndsAtItsStart) {
  RepairTestScene s;
  s.game->beforeShow = [](engine::SceneObject& step) {
    step.getComponent<Repair_Tire>()->tireObjList.clear();
  };
  ASSERT_TRUE(s.play({"Tire"}));
  int ends = 0;
  s.step<Repair_Tire>()->endRepairEvent_Tire.add([&] { ++ends; });
  s.h.seconds(1.0 + 3.5);
  EXPECT_EQ(ends, 1);
}

}  // namespace
