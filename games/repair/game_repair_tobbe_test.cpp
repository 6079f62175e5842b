// Tobbe's pouring inside the game, on the built "repairtobbe" pack, reached by skipping the
// steps before it: the scene bound and started by the frame (its music and narration), a press
// anywhere pouring at 40 units a second from the level's height, the success once at the top
// with card 3 three seconds after it and the next step six seconds after it, once, however
// often the scene's end is raised.

#include "games/repair/game_repair_tobbe.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

TEST(TobbePourGameTest, TwoHoldsFillTheLevelAndTheSuccessGivesCardThreeOnceLater) {
  RepairGameScene s;
  ASSERT_TRUE(s.launch("RepairTobbe")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairTobbe>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(s.util.resourcePath, GameRepairTobbe::kResourcePath);
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(s.skipTo(GameRepairTobbe::kPourStep));
  GameRepairTobbePour* pour = g->pourScene();
  ASSERT_NE(pour, nullptr);
  ASSERT_NE(pour->_oilObj, nullptr);
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_imp"}}), 1u);
  EXPECT_EQ(s.sounds("narr_5"), 1u);
  EXPECT_EQ(pour->pourState(), "1");
  // The pack's level starts below the top and the full truck starts transparent.
  EXPECT_LT(pour->_oilObj->localPosition().y, GameRepairTobbePour::kTopY);
  engine::SceneObject* full = pour->_tobbeAnimation->object().findChild("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->getComponent<engine::SpriteRenderer>()->alpha(), 0.f);

  // A press far from everything pours; its release keeps the level.
  const float y0 = pour->_oilObj->localPosition().y;
  s.h.down({40.f, 580.f});
  s.h.seconds(1.5);
  s.h.up();
  s.h.frame();
  const float y1 = pour->_oilObj->localPosition().y;
  EXPECT_GT(y1, y0);
  EXPECT_EQ(s.loopingEffects(), 0) << "the pour sound stops with the release";
  ASSERT_TRUE(s.h.runUntil([&] { return pour->pourState() == "1"; }, 120));

  s.h.down({40.f, 580.f});
  const uint64_t pressed = s.frameNow();
  ASSERT_TRUE(s.h.runUntil([&] { return pour->isSuccess(); }, 60 * 10));
  const uint64_t success = s.frameNow();
  // The turn into position (0.5 s in the pack), then the rest at 40 units a second.
  EXPECT_NEAR(static_cast<double>(success - pressed),
              (0.5 + GameRepairTobbePour::riseSeconds(y1)) * 60.0, 3.0);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0);

  ASSERT_TRUE(s.h.runUntil([&] { return s.h.trace().count("card", {{"index", 3}}) > 0; }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - success), 180.0, 2.0);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - success), 360.0, 3.0);
  pour->endScene.raise();  // a late second end
  ASSERT_TRUE(s.untilStarted(GameRepairTobbe::kPourStep + 1));
  s.h.seconds(1.0);
  EXPECT_EQ(g->_step, GameRepairTobbe::kPourStep + 1);
  EXPECT_EQ(s.h.trace().count("card", {{"index", 3}}), 1u);
}

}  // namespace
