// Nubo's sinking stone inside the game, on the built "repairnubo" pack, reached by skipping the
// steps before it: the scene bound and started by the frame (its music and narration), taps
// during an action doing nothing, and the fifth action's card 3 a second after it with the
// next step 3 s after the card, once, however often the scene's end is raised.

#include "games/repair/game_repair_nubo.h"

#include <gtest/gtest.h>

#include "games/repair/repair_game_test_scene.h"

namespace {

class NuboStoneGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.launch("RepairNubo")) << "the content build makes the packs";
    g = s.gameAs<GameRepairNubo>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.skipTo(GameRepairNubo::kStoneStep));
    stone = g->stoneScene();
    ASSERT_NE(stone, nullptr);
  }

  engine::Vec2 nubo() const { return stone->_nuboAnimation->object().localPosition().xy(); }
  size_t cards3() { return s.h.trace().count("card", {{"index", 3}}); }

  RepairGameScene s;
  GameRepairNubo* g = nullptr;
  GameRepairNuboStone* stone = nullptr;
};

// Nubo's action outlasts the stone's sink, so that no tap comes while the stone still moves, and
// the mechanic's two loops of work outlast the action, so that he cheers after the fifth.
TEST_F(NuboStoneGameTest, TheAuthoredActionOutlastsTheSinkAndTheWorkOutlastsTheAction) {
  const engine::Animation* action = stone->_nuboAnimation->skeletonData->animation("2");
  const engine::Animation* work = stone->_wumiAnimation->skeletonData->animation("2");
  ASSERT_NE(action, nullptr);
  ASSERT_NE(work, nullptr);
  EXPECT_GE(action->duration, GameRepairNuboStone::kSinkDelay + GameRepairNuboStone::kSinkSeconds);
  EXPECT_GT(GameRepairNuboStone::kWorkLoops * work->duration, action->duration);
  for (const char* name : {"1", "3"})
    EXPECT_NE(stone->_wumiAnimation->skeletonData->animation(name), nullptr);
}

TEST_F(NuboStoneGameTest, TapsDuringAnActionDoNothingAndTheFifthGivesCardThreeOnce) {
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_imp"}}), 1u);
  EXPECT_EQ(s.sounds("narr_5"), 1u);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(s.h.runUntil([&] { return stone->_isTouchEnable; }, 200));
    s.h.tap(nubo());
    EXPECT_FALSE(stone->_isTouchEnable);
    // Halfway through the action (1.5 s in the pack) a second tap counts for nothing.
    s.h.seconds(0.7);
    s.h.tap(nubo());
    EXPECT_EQ(s.sounds("snd_nubo_nubo"), static_cast<size_t>(k));
    ASSERT_TRUE(s.h.runUntil([&] { return stone->_successCnt == k; }, 200));
  }
  ASSERT_TRUE(stone->isNuboEnd());
  const uint64_t fifth = s.frameNow();
  s.h.tap(nubo());
  EXPECT_EQ(s.sounds("snd_nubo_nubo"), 5u) << "touches stay off after the fifth";
  ASSERT_TRUE(s.h.runUntil([&] { return cards3() > 0; }, 120));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - fifth), 60.0, 2.0);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - fifth), 240.0, 3.0);
  stone->endScene.raise();  // a late second end
  ASSERT_TRUE(s.untilStarted(GameRepairNubo::kStoneStep + 1));
  s.h.seconds(1.0);
  EXPECT_EQ(g->_step, GameRepairNubo::kStoneStep + 1);
  EXPECT_EQ(cards3(), 1u);
}

}  // namespace
