// The spray played headless: the spray follows the finger, the first dirty spot within reach
// fades by 0.01 in each frame, a release keeps the spots as they are, and the last clean spot
// ends the step 1 s later.

#include "games/repair/repair_spray.h"

#include <gtest/gtest.h>

#include "games/repair/repair_test_scene.h"

namespace {

// Each test calls start() first, because spray stays null until then. ends counts the raises of
// the end event, and endFrame keeps the frame of the latest one.
class SprayTest : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Spray* spray = nullptr;
  int ends = 0;
  uint64_t endFrame = 0;

  // Plays the step up to the moment it takes touches. It returns void because the ASSERT macros
  // need that in a helper.
  void start() {
    ASSERT_TRUE(s.play({"Spray"}));
    spray = s.step<Repair_Spray>();
    ASSERT_TRUE(spray);
    spray->endRepairEvent_Spray.add([this] {
      ++ends;
      endFrame = s.frameNow();
    });
    ASSERT_TRUE(s.untilTouchOn());
  }
  engine::SceneObject* dust(size_t i) const { return spray->dustObjList[i].get(); }
  engine::Vec2 at(size_t i) const { return dust(i)->localPosition().xy(); }
  float alpha(size_t i) const { return dust(i)->getComponent<engine::SpriteRenderer>()->alpha(); }
};

TEST_F(SprayTest, ASpotFadesOnlyWithin100OfTheFingerBy001AFrame) {
  start();
  // Spot 1 has no other spot on its left.
  for (float dx : {100.f, 100.5f}) {
    float before = alpha(0);
    s.h.down(at(0) - engine::Vec2{dx, 0.f});
    s.h.frame();  // the press sprays too
    // With the press frame this makes ten sprayed frames, so a spot in reach loses 10 x 0.01 =
    // 0.1.
    s.h.frames(9);
    engine::Vec2 finger = at(0) - engine::Vec2{dx, 0.f};
    EXPECT_EQ(spray->sprayAnchorObj->localPosition().xy(), finger) << "the can follows the finger";
    // The limit itself is in reach. At 100.5 nothing may change at all, so that case compares
    // exactly, without a tolerance.
    if (dx <= 100.f)
      EXPECT_NEAR(alpha(0), before - 0.1f, 1e-5f);
    else
      EXPECT_EQ(alpha(0), before);
    s.h.up();
    s.h.frame();
  }
}

TEST_F(SprayTest, OfTwoSpotsInReachOnlyTheFirstFadesUntilItIsClean) {
  start();
  // The midpoint is equally far from both spots, so their order in the list decides, not their
  // distance.
  s.h.down((at(0) + at(1)) * 0.5f);
  s.h.frame();
  s.h.frames(40);
  // After 41 frames the alpha is about 1 - 0.41 = 0.59.
  EXPECT_LT(alpha(0), 0.6f);
  EXPECT_EQ(alpha(1), 1.f);
  // The new name marks a clean spot. Going from 0.59 down to the limit of 0.2 takes about 39 more
  // frames, which fits into the 60 allowed.
  ASSERT_TRUE(s.h.runUntil([&] { return dust(0)->name() == "end"; }, 60));
  EXPECT_EQ(alpha(0), 0.f);
  EXPECT_TRUE(spray->object().findChild("bling")) << "a small sparkle on the clean spot";
  s.h.frames(5);
  EXPECT_LT(alpha(1), 1.f) << "then the next one";
}

TEST(SprayStart, ASpotThatStartsAt021OrLessIsCleanInItsFirstFrame) {
  // One frame takes 0.21 to 0.20, which counts as clean, and 0.22 only to 0.21, which does not.
  for (float start : {0.21f, 0.22f}) {
    RepairTestScene s;
    s.game->beforeShow = [start](engine::SceneObject& step) {
      step.findChild("dust_1")->getComponent<engine::SpriteRenderer>()->setAlpha(start);
    };
    ASSERT_TRUE(s.play({"Spray"}));
    ASSERT_TRUE(s.untilTouchOn());
    auto* spray = s.step<Repair_Spray>();
    s.h.down(spray->dustObjList[0]->localPosition().xy());
    s.h.frame();
    EXPECT_EQ(spray->_successCnt, start <= 0.21f ? 1 : 0) << start;
  }
}

TEST_F(SprayTest, APressAnywhereSpraysAndAReleaseStopsItButKeepsTheSpots) {
  start();
  auto* can = spray->_sprayAnimation.get();
  auto* character = spray->characterSpineObj->getComponent<engine::SkeletonAnimation>();
  EXPECT_FALSE(can->rendererEnabled);
  s.h.down({980.f, 580.f});  // far from every spot
  s.h.frame();
  EXPECT_TRUE(can->rendererEnabled);
  EXPECT_TRUE(can->isPlaying(0, "1"));
  EXPECT_TRUE(character->isPlaying(0, "1"));
  EXPECT_EQ(s.loopingEffects(), 1);
  s.h.move(at(2));
  s.h.frames(20);
  // Read while the finger is still down. The release frame and the ten after it must leave exactly
  // this value.
  float sprayed = alpha(2);
  EXPECT_LT(sprayed, 1.f);
  s.shot("repair_spray");
  s.h.up();
  s.h.frame();
  EXPECT_FALSE(can->rendererEnabled);
  // Hiding the can is not enough: its tracks must be cleared as well, and the character's too.
  EXPECT_EQ(can->state()->trackCount(), 0);
  EXPECT_EQ(character->state()->trackCount(), 0);
  EXPECT_EQ(s.loopingEffects(), 0);
  s.h.frames(10);
  EXPECT_EQ(alpha(2), sprayed);
}

TEST_F(SprayTest, TheLastCleanSpotEndsTheStepOnce1sLaterWithTheSparkle) {
  start();
  s.sprayAll(*spray);
  EXPECT_EQ(spray->_successCnt, 4);
  EXPECT_FALSE(spray->_isTouchEnable);
  EXPECT_EQ(s.loopingEffects(), 0);
  ASSERT_TRUE(s.h.runUntil([&] { return ends > 0; }, 120));
  EXPECT_EQ(endFrame, s.bigSparkleFrame()) << "the sparkle and the end in one moment";
  // A tap and two more seconds after the end would show up a second raise.
  s.h.tap(at(0));
  s.h.seconds(2.0);
  EXPECT_EQ(ends, 1);
}

TEST(SprayContent, MissingSpotsAreSkippedAndAStepWithoutSpotsEndsAtItsStart) {
  struct Case {
    int dropped;  // spots removed from the list (-1: all)
    int cleanings;
  };
  // Losing one of the four spots leaves three to clean. With an empty list no touch is played, and
  // the step has to end by itself.
  for (const Case& c : {Case{1, 3}, Case{-1, 0}}) {
    RepairTestScene s;
    s.game->beforeShow = [&](engine::SceneObject& step) {
      auto* spray = step.getComponent<Repair_Spray>();
      if (c.dropped < 0)
        spray->dustObjList.clear();
      else
        spray->dustObjList.front().reset();  // a spot that did not arrive
    };
    int ends = 0;
    ASSERT_TRUE(s.play({"Spray"}));
    auto* spray = s.step<Repair_Spray>();
    // The listener is added only after play() has returned, so even a step without spots must
    // raise its end later than that to be counted.
    spray->endRepairEvent_Spray.add([&] { ++ends; });
    if (c.cleanings > 0) {
      ASSERT_TRUE(s.untilTouchOn());
      // sprayAll() goes through the references in the list without a null test, so the step must
      // have removed the empty one by now.
      s.sprayAll(*spray);
    }
    ASSERT_TRUE(s.h.runUntil([&] { return ends > 0; }, 300)) << c.dropped;
    EXPECT_EQ(spray->_successCnt, c.cleanings);
  }
}

}  // namespace
