// Murko's two own scenes inside the game, on the built "repairmurko" pack, reached by skipping
// the steps before them: the pack's durations that the scenes' waits rely on; the box stack
// keeping the first track and giving no card, its end taken once; the walk starting its own
// track, its arrival's card 3 a second later and the next step 3 s after the card, once, also
// for a mechanic who starts left of his goal.

#include "games/repair/game_repair_murko.h"

#include <gtest/gtest.h>

#include "engine/skeleton/skeleton_data.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Stack = GameRepairMurkoStack;
using Walk = GameRepairMurkoWalk;

class MurkoGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.launch("RepairMurko")) << "the content build makes the packs";
    g = s.gameAs<GameRepairMurko>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
  }

  engine::Vec2 box(int k) const {
    return g->stackScene()->_boxObjList[static_cast<size_t>(k)]->localPosition().xy();
  }
  engine::SceneObject& mechanic() const { return g->walkScene()->_wumiAnimation->object(); }
  size_t cards(int index) { return s.h.trace().count("card", {{"index", index}}); }
  size_t jumps() { return s.sounds("snd_jump"); }

  // Taps the mechanic every quarter second until he has arrived.
  bool walkToTheEnd() {
    Walk& walk = *g->walkScene();
    return s.h.runUntil(
        [&] {
          if (s.frameNow() % 15 == 0) s.h.tap(mechanic().localPosition().xy());
          return walk.isArrived();
        },
        60 * 20);
  }

  // Skips every step before the walk, the box stack by its end.
  bool skipToWalk() {
    if (!s.skipTo(GameRepairMurko::kStackStep) || !g->stackScene()) return false;
    g->stackScene()->endScene.raise();
    return s.untilStarted(GameRepairMurko::kWalkStep) && g->walkScene();
  }

  RepairGameScene s;
  GameRepairMurko* g = nullptr;
};

TEST_F(MurkoGameTest, ThePackGivesTheCheersTimeToEndBeforeTheirStepGoes) {
  ASSERT_TRUE(s.skipTo(GameRepairMurko::kStackStep));
  const engine::SkeletonData& stackWumi = *g->stackScene()->_wumiAnimation->skeletonData;
  const engine::Animation* cheer = stackWumi.animation("2");
  ASSERT_NE(cheer, nullptr);
  EXPECT_LT(Stack::kJumpLoops * cheer->duration, Stack::kNextDelay)
      << "two loops of the stack's cheer, each with its jump, before the step change";
  engine::SceneObject* boxes = g->stepObj()->findChild("Box");
  ASSERT_NE(boxes, nullptr);
  EXPECT_EQ(boxes->localPosition().xy(), engine::Vec2{}) << "box places are in the panel's space";

  g->stackScene()->endScene.raise();
  ASSERT_TRUE(s.untilStarted(GameRepairMurko::kWalkStep));
  const engine::SkeletonData& walkWumi = *g->walkScene()->_wumiAnimation->skeletonData;
  const engine::Animation* arrival = walkWumi.animation("3");
  ASSERT_NE(arrival, nullptr);
  ASSERT_NE(walkWumi.animation("2"), nullptr);
  EXPECT_LT(Walk::kJumpLoops * arrival->duration, Walk::kCardDelay + Walk::kNextDelay);
  EXPECT_GT(mechanic().localPosition().x, Walk::kEndX + Walk::kTapRadius)
      << "a walk of some taps, starting beyond the reach of a tap at its goal";
}

TEST_F(MurkoGameTest, TheStackKeepsTheFirstTrackGivesNoCardAndEndsOnce) {
  ASSERT_TRUE(s.skipTo(GameRepairMurko::kStackStep));
  engine::Ref<Stack> stack = g->stackScene();
  ASSERT_TRUE(stack);
  EXPECT_EQ(s.sounds("narr_5"), 1u);
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_vivid"}}), 1u) << "step 0's track goes on";
  const size_t tracks = s.h.trace().count("bgm");
  ASSERT_TRUE(s.h.runUntil([&] { return stack->_isTouchEnable; }, 60));

  uint64_t third = 0;
  for (int k = 0; k < Stack::kBoxes; ++k) {
    s.h.drag(box(k), Stack::targetCentre(k), 0.2);
    third = s.frameNow();
    s.h.seconds(Stack::kLandSeconds + 0.1);
    EXPECT_EQ(box(k), Stack::boxEndPos(k)) << k;
  }
  s.h.drag(box(2), Stack::targetCentre(2), 0.2);  // touches are off once the stack is done
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 60 * 5));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - third), 180.0, 3.0)
      << "the step changes 3 s after the third box";
  EXPECT_EQ(s.h.trace().count("bgm"), tracks) << "no track of its own";
  EXPECT_EQ(s.sounds("snd_wumi_smile"), 1u);
  EXPECT_EQ(cards(3), 0u) << "the stack gives no card";

  stack->endScene.raise();  // a late second end
  ASSERT_TRUE(s.untilStarted(GameRepairMurko::kWalkStep));
  EXPECT_GE(jumps(), 3u) << "the cheer's jump and two more of its loops";
  EXPECT_FALSE(stack.alive()) << "the step object went with the blind";
}

TEST_F(MurkoGameTest, TheArrivalGivesCardThreeOnceAndTheNextStepAfterIt) {
  ASSERT_TRUE(skipToWalk());
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_imp"}}), 1u);
  EXPECT_EQ(s.sounds("narr_6"), 1u);
  ASSERT_TRUE(walkToTheEnd());
  const uint64_t arrived = s.frameNow();
  EXPECT_FLOAT_EQ(mechanic().localPosition().x, Walk::kEndX);
  s.h.tap(mechanic().localPosition().xy());  // touches are off once he has arrived
  ASSERT_TRUE(s.h.runUntil([&] { return cards(3) > 0; }, 120));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - arrived), 60.0, 2.0);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 60 * 5));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - arrived), 240.0, 3.0);
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "the walk sound stopped at the arrival";

  engine::Ref<Walk> walk = g->walkScene();
  walk->endScene.raise();  // a late second end
  ASSERT_TRUE(s.untilStarted(GameRepairMurko::kWalkStep + 1));
  EXPECT_FALSE(walk.alive());
  s.h.seconds(1.0);
  EXPECT_EQ(g->_step, GameRepairMurko::kWalkStep + 1);
  EXPECT_EQ(cards(3), 1u);
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_finish"}}), 1u);
}

// A mechanic already past his goal (content set him left of x 210) walks no negative time: the
// first tap brings him to 210 at once, and he arrives once.
TEST_F(MurkoGameTest, AMechanicLeftOfHisGoalArrivesAtOnce) {
  ASSERT_TRUE(skipToWalk());
  Walk& walk = *g->walkScene();
  mechanic().setLocalPosition(engine::Vec3{150.f, 116.f, 0.f});
  s.h.tap({150.f, 116.f});
  ASSERT_TRUE(s.h.runUntil([&] { return walk.isArrived(); }, 3));
  EXPECT_FLOAT_EQ(mechanic().localPosition().x, Walk::kEndX);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 60 * 5));
  EXPECT_EQ(cards(3), 1u);
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
}

}  // namespace
