// The wrench played headless: the grab radius, the pull angles that turn the nut, the shade,
// the nut order from the seeded random source and the end after the last nut.

#include "games/repair/repair_wrench.h"

#include <gtest/gtest.h>

#include <set>

#include "games/repair/repair_test_scene.h"

namespace {

// SetUp plays the step until touch opens, so each test begins with the wrench on the first nut and
// its fade just begun. The end listener counts events and notes the frame of the latest.
class WrenchTest : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Wrench* wrench = nullptr;
  int ends = 0;
  uint64_t endFrame = 0;

  void SetUp() override {
    ASSERT_TRUE(s.play({"Wrench"}));
    wrench = s.step<Repair_Wrench>();
    ASSERT_TRUE(wrench);
    wrench->endRepairEvent_Rench.add([this] {
      ++ends;
      endFrame = s.frameNow();
    });
    ASSERT_TRUE(s.untilTouchOn());
  }
  engine::SceneObject* anchor() const { return wrench->wrenchObj->parent(); }
  // Follows _successCnt, so it returns the next nut as soon as one is finished. Call it only while
  // a nut is left, as the index is not checked.
  engine::SceneObject* nut() const {
    return wrench->_nutObjList[static_cast<size_t>(wrench->_successCnt)].get();
  }
  float shade() const {
    return nut()->findChild("sub")->getComponent<engine::SpriteRenderer>()->alpha();
  }
  // Leaves the finger down, so a test can go on with moves; the frame lets the step take the
  // press.
  void grab() {
    s.h.down(RepairTestScene::grabPoint(*wrench));
    s.h.frame();
  }
};

TEST(WrenchGrab, TheWrenchIsGrabbedWithin70OfItsGrabPoint) {
  // Each distance gets a fresh scene, so an earlier grab cannot affect the next. The click sound
  // must agree with the grab: heard at 70, silent at 70.5.
  for (float dx : {70.f, 70.5f}) {
    RepairTestScene s;
    ASSERT_TRUE(s.play({"Wrench"}));
    ASSERT_TRUE(s.untilTouchOn());
    auto* wrench = s.step<Repair_Wrench>();
    s.h.down(RepairTestScene::grabPoint(*wrench) + engine::Vec2{dx, 0.f});
    s.h.frame();
    EXPECT_EQ(wrench->_isBeginTouch, dx <= 70.f) << dx;
    EXPECT_EQ(s.sounds("snd_click"), dx <= 70.f ? 1u : 0u);
  }
}

TEST(WrenchPull, OnlyAPullClockwiseAndUnder90DegreesTurnsTheNut) {
  struct Case {
    engine::Vec2 finger;  // from the anchor; the handle points straight down
    float turn;           // degrees
  };
  // In order: on the handle, 45 clockwise, exactly 90, 45 counter-clockwise and 135 clockwise.
  // Only the second lies strictly between 0 and 90.
  for (const Case& c :
       {Case{{0.f, -110.f}, 0.f}, Case{{-110.f, -110.f}, 45.f}, Case{{-110.f, 0.f}, 0.f},
        Case{{110.f, -110.f}, 0.f}, Case{{-110.f, 110.f}, 0.f}}) {
    RepairTestScene s;
    ASSERT_TRUE(s.play({"Wrench"}));
    ASSERT_TRUE(s.untilTouchOn());
    auto* wrench = s.step<Repair_Wrench>();
    engine::SceneObject* anchor = wrench->wrenchObj->parent();
    engine::SceneObject* nut = wrench->_nutObjList.front().get();
    engine::Vec2 a = anchor->localPosition().xy();
    s.h.down(RepairTestScene::grabPoint(*wrench));
    s.h.frame();
    s.h.move(a + c.finger);
    s.h.frame();
    EXPECT_NEAR(wrench->rotateSum, c.turn, 1e-3f) << c.finger.x << ", " << c.finger.y;
    // The code sets 0 - 45 = -45, which is read back as 315.
    float angle = c.turn > 0.f ? 360.f - c.turn : 0.f;  // clockwise: z goes down
    EXPECT_NEAR(anchor->localRotationZ(), angle, 1e-3f);
    EXPECT_NEAR(nut->localRotationZ(), angle, 1e-3f) << "the nut turns with the wrench";
  }
}

TEST_F(WrenchTest, TheGrabPointTurnsWithTheWrenchAndAReleaseKeepsTheTurn) {
  engine::Vec2 firstGrab = RepairTestScene::grabPoint(*wrench);
  grab();
  s.h.move(RepairTestScene::clockwiseOfHandle(*wrench, 45.f));
  s.h.frame();
  s.h.up();
  s.h.frame();
  EXPECT_NEAR(wrench->rotateSum, 45.f, 1e-3f);
  // A turn of 45 leaves 315 of 360 degrees, so the shade's alpha is 87.5 of 255, about 0.343.
  float shaded = (360.f - 45.f) * 100.f / 360.f / 255.f;
  EXPECT_NEAR(shade(), shaded, 1e-5f);
  // With the finger lifted, further frames must add nothing to the turn.
  s.h.frames(10);
  EXPECT_NEAR(wrench->rotateSum, 45.f, 1e-3f);

  // Where the handle was is now more than 70 from it.
  EXPECT_GT(engine::distance(RepairTestScene::grabPoint(*wrench), firstGrab), 70.f);
  // Pressing where the handle used to be must miss, which shows that the grab point is read afresh
  // and not kept from the start.
  s.h.down(firstGrab);
  s.h.frame();
  EXPECT_FALSE(wrench->_isBeginTouch);
  s.h.up();
  s.h.frame();
  grab();
  EXPECT_TRUE(wrench->_isBeginTouch);
  s.h.move(RepairTestScene::clockwiseOfHandle(*wrench, 30.f));
  s.h.frame();
  EXPECT_NEAR(wrench->rotateSum, 75.f, 1e-3f) << "goes on from there";
}

TEST_F(WrenchTest, APressWhileTheWrenchFadesInShowsItAtOnceAndHidesTheArrow) {
  // SetUp ran to the start: the fades of 0.5 s have begun.
  s.h.seconds(0.25);
  auto* arrow = wrench->arrowObj->getComponent<engine::SpriteRenderer>();
  // The arrow must have passed 0.1, the alpha from which touchBegan hides it, or the check for 0
  // below would not test the hiding.
  ASSERT_GT(arrow->alpha(), 0.1f);
  grab();
  EXPECT_EQ(wrench->wrenchObj->getComponent<engine::SpriteRenderer>()->alpha(), 1.f);
  EXPECT_EQ(arrow->alpha(), 0.f);
  EXPECT_FALSE(engine::isTweenRunning(Repair_Wrench::WRENCH_FADE));
  EXPECT_FALSE(engine::isTweenRunning(Repair_Wrench::ARROW_FADE));
}

TEST_F(WrenchTest, TheTurnThatPasses360FinishesTheNutWithTheShadeAtZero) {
  // Kept now because nut() means the next nut once this one is finished.
  engine::SceneObject* first = nut();
  grab();
  // Each move is aimed from the handle's current direction, so the pulls add up: 356 after four
  // and 445 after five. The shade formula would then go negative, and the clamp holds it at 0.
  for (int i = 0; i < 5; ++i) {  // 89 degrees a frame: the fifth pull passes 360
    s.h.move(RepairTestScene::clockwiseOfHandle(*wrench, 89.f));
    s.h.frame();
  }
  EXPECT_EQ(wrench->_successCnt, 1);
  EXPECT_EQ(wrench->rotateSum, 0.f);
  EXPECT_EQ(anchor()->localRotationZ(), 0.f);
  EXPECT_EQ(first->localRotationZ(), 0.f);
  EXPECT_EQ(first->findChild("sub")->getComponent<engine::SpriteRenderer>()->alpha(), 0.f)
      << "never below 0";
  EXPECT_FALSE(wrench->_isTouchEnable) << "until the wrench is on the next nut";
  // The fade out takes 0.5 s, about 30 frames, so 60 leaves room to spare.
  ASSERT_TRUE(s.untilTouchOn(60));
  EXPECT_EQ(anchor()->localPosition().xy(), nut()->localPosition().xy());
  EXPECT_EQ(wrench->arrowObj->localPosition().xy(),
            nut()->localPosition().xy() + Repair_Wrench::kArrowOffset);
}

TEST_F(WrenchTest, AfterTheLastNutTheSparkleComes1sLaterAndTheEnd1sAfterIt) {
  s.h.frames(20);
  s.shot("repair_wrench");
  s.turnNuts(*wrench);
  ASSERT_EQ(wrench->_successCnt, 3);
  uint64_t done = s.frameNow() - 2;  // the last pull, before the release frames of turnNuts
  ASSERT_TRUE(s.h.runUntil([&] { return ends > 0; }, 300));
  // The fade and the wait, 0.5 s each, make 60 frames; the margin of 2 covers frame rounding
  // between the tweens. The end then follows exactly 60 frames after the sparkle.
  EXPECT_NEAR(static_cast<double>(s.bigSparkleFrame() - done), 60.0, 2.0);
  EXPECT_EQ(endFrame - s.bigSparkleFrame(), 60u);
  // Runs on past the end to show that the event is not raised a second time.
  s.h.seconds(2.0);
  EXPECT_EQ(ends, 1);
}

TEST(WrenchOrder, TheNutsAreTurnedInAnOrderFromTheSeededRandomSource) {
  // The x positions stand for the nuts and are read after onCreate has shuffled them. The lambda
  // returns a value, so it needs EXPECT_TRUE: a failing ASSERT_TRUE returns without one and would
  // not compile here.
  auto order = [](uint64_t seed) {
    RepairTestScene s(seed);
    EXPECT_TRUE(s.play({"Wrench"}));
    std::vector<float> xs;
    for (const auto& nut : s.step<Repair_Wrench>()->_nutObjList)
      xs.push_back(nut->localPosition().x);
    return xs;
  };
  EXPECT_EQ(order(7), order(7));
  std::set<std::vector<float>> orders;
  for (uint64_t seed = 1; seed <= 8; ++seed) orders.insert(order(seed));
  // Two seeds may well draw the same order, as three nuts have only six, so the test asks for no
  // more than two different orders among the eight.
  EXPECT_GT(orders.size(), 1u) << "drawn anew in every play";
}

}  // namespace
