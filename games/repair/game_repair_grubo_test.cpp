// Grubo's truck loading inside the game, on the built "repairgrubo" pack, reached by skipping
// the steps before it: the scene bound and started by the frame (its music and narrations),
// both rows loaded from the pack's rail, and a tilt whose finger is lifted while the host's
// pause holds: the truck stops, its looping sound goes before the next hold plays it again,
// the tilt ends once at 40 degrees with card 3 a second later and the step change 3 s after
// the card, once, however often the scene's end is raised.

#include "games/repair/game_repair_grubo.h"

#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "games/repair/game_repair_grubo_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Loading = GameRepairGruboLoading;

class GruboLoadingGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.launch("RepairGrubo")) << "the content build makes the packs";
    g = s.gameAs<GameRepairGrubo>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.skipTo(GameRepairGrubo::kLoadingStep));
    loading = g->loadingScene();
    ASSERT_NE(loading, nullptr);
  }

  size_t cards3() { return s.h.trace().count("card", {{"index", 3}}); }
  float angle() { return loading->_truckObj->localEulerAngles().z; }

  RepairGameScene s;
  GameRepairGrubo* g = nullptr;
  Loading* loading = nullptr;
};

TEST_F(GruboLoadingGameTest, ATiltWhoseReleaseCameInThePauseEndsOnceWithCardThree) {
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_imp"}}), 1u);
  EXPECT_EQ(s.sounds("narr_5_1"), 1u);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1) << "the rail sound while the row comes";
  GruboLoadingPlayer child(s.h, *loading);
  ASSERT_TRUE(child.loadBothRows());
  EXPECT_EQ(s.sounds("narr_5_2"), 1u);
  EXPECT_EQ(s.sounds("snd_trash_move"), 2u) << "once a row";
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
  for (const auto& b : loading->_boxObjList) EXPECT_EQ(b->parent(), loading->_truckObj.get());

  // Held for a second, then the host pauses and the finger comes up during the pause.
  GameScene* host = s.host();
  s.h.down(GruboLoadingPlayer::kTruck);
  s.h.seconds(1.0);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1);
  host->optionBtnClick();
  s.h.frame();
  s.h.up();
  s.h.seconds(0.5);
  const float paused = angle();
  EXPECT_GT(paused, 10.f);
  EXPECT_LT(paused, 40.f);
  host->cancelBtnClick();
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(Loading::TweenId::TRUCK_ROTATE)) << "the lost release";
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "its sound stopped with it";
  // The release is taken in the first frame that runs again, after that frame's tweens.
  EXPECT_NEAR(angle(), paused, Loading::kTiltSpeed / 60.f + 1e-3f);
  const float stopped = angle();
  s.h.seconds(0.5);
  EXPECT_FLOAT_EQ(angle(), stopped) << "the truck stays at its angle";

  // The next hold goes on from there at 20 degrees a second, with one tilt sound.
  s.h.down(GruboLoadingPlayer::kTruck);
  s.h.frame();
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1);
  const uint64_t pressed = s.frameNow();
  ASSERT_TRUE(s.h.runUntil([&] { return loading->isSuccess(); }, 60 * 3));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - pressed), Loading::tiltSeconds(stopped) * 60.0,
              3.0);
  const uint64_t done = s.frameNow();
  s.h.up();
  s.h.frame();
  EXPECT_FLOAT_EQ(angle(), 40.f);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0);
  EXPECT_EQ(s.sounds("snd_rotate"), 2u);
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);

  ASSERT_TRUE(s.h.runUntil([&] { return cards3() > 0; }, 120));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 60.0, 2.0);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 240.0, 3.0);
  loading->endScene.raise();  // a late second end
  ASSERT_TRUE(s.untilStarted(GameRepairGrubo::kLoadingStep + 1));
  s.h.seconds(1.0);
  EXPECT_EQ(g->_step, GameRepairGrubo::kLoadingStep + 1);
  EXPECT_EQ(cards3(), 1u);
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_finish"}}), 1u);
}

}  // namespace
