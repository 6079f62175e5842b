// Brix's own scenes inside the game, on the built "repairbrix" pack, each reached by skipping
// the steps before it: the colouring's end (drawing off, the cover gone, the sparkle, no card,
// the step change 2 s later and once), the fire dimmed through its MySkeleton's reported alpha
// (drops of one frame dim it once, a fresh fire goes out at its 57th hit, a fire still flaring
// up lets drops pass), and a hose whose finger is lifted while the host's pause holds: its
// timer and its loop stopped before the next press starts them again, one of each however
// often the press comes, and the scene's success running once.

#include "games/repair/game_repair_brix.h"

#include <gtest/gtest.h>

#include "core/my_skeleton.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Brix = GameRepairBrix;

class BrixSceneTest : public ::testing::Test {
 protected:
  void reach(int step) {
    ASSERT_TRUE(s.launch("RepairBrix")) << "the content build makes the packs";
    g = s.gameAs<Brix>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    // The colouring is an own scene: its board's end stands in for the child's rubbing.
    for (int before = 0; before < step; ++before) {
      ASSERT_TRUE(s.untilStarted(before));
      if (before == Brix::kColouringStep)
        g->_sketchGame->endSketchEvent.raise();
      else
        s.endStep();
    }
    ASSERT_TRUE(s.untilStarted(step));
  }

  // The first slot whose fire burns (no longer flaring up); -1 while none does.
  int burning() const {
    for (int slot = 0; slot < Brix::kSlots; ++slot)
      if (engine::SceneObject* f = g->fireObj(slot); f && f->name() != Brix::kFireStart)
        return slot;
    return -1;
  }
  engine::Vec2 at(int slot) const { return g->fireObj(slot)->localPosition().xy(); }
  // One landing on every burning fire each frame until the tenth is out.
  bool putAllFiresOut(int maxFrames = 60 * 30) {
    return s.h.runUntil(
        [&] {
          for (int slot = 0; slot < Brix::kSlots; ++slot)
            if (engine::SceneObject* f = g->fireObj(slot); f && f->name() != Brix::kFireStart)
              g->waterCheck(at(slot));
          return g->isFireSceneDone();
        },
        maxFrames);
  }
  size_t cards(int index) { return s.h.trace().count("card", {{"index", index}}); }

  RepairGameScene s;
  Brix* g = nullptr;
};

TEST_F(BrixSceneTest, TheColouringEndsOnceWithoutACardAndChangesStepTwoSecondsLater) {
  reach(Brix::kColouringStep);
  SketchGame* board = g->_sketchGame.get();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(s.sounds("narr_1"), 1u);
  EXPECT_TRUE(board->_isPlayEnable);
  uint64_t ended = 0;
  board->endSketchEvent.add([&] {
    if (ended == 0) ended = s.frameNow();
  });

  const engine::Vec2 size{static_cast<float>(board->sourceDarkTex->width()),
                          static_cast<float>(board->sourceDarkTex->height())};
  const engine::Vec2 lo = board->darkPosition - size * 0.5f;
  for (int pass = 0; pass < 3 && ended == 0; ++pass)
    for (float y = lo.y + 10.f; y < lo.y + size.y && ended == 0; y += 30.f)
      s.h.drag({lo.x, y}, {lo.x + size.x, y}, 0.25);
  ASSERT_GT(ended, 0u) << "the rubbed board ends";
  s.h.frame();
  EXPECT_FALSE(board->_isPlayEnable) << "drawing off";
  EXPECT_FALSE(board->_darkObj.alive()) << "the board cleared";
  EXPECT_NE(g->stepObj()->findChild("bling"), nullptr) << "the centre sparkles";

  board->endSketchEvent.raise();  // a late second end changes nothing
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 300));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - ended), 120.0, 2.0);
  ASSERT_TRUE(s.untilStarted(Brix::kColouringStep + 1));
  s.h.seconds(2.5);
  EXPECT_EQ(g->_step, Brix::kColouringStep + 1) << "one step change";
  EXPECT_EQ(s.h.trace().count("card"), 1u) << "only the scan's card";
}

TEST_F(BrixSceneTest, AFireIsDimmedThroughTheAlphaItsFaderReports) {
  reach(Brix::kFireStep);
  EXPECT_EQ(s.sounds("narr_6"), 1u);
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_imp"}}), 1u);
  s.h.frame();
  EXPECT_EQ(g->makeCnt(), 1) << "the first tick at the start";

  // A fire still flaring up lets the drop pass: a splash, no dimming.
  int flaring = -1;
  for (int slot = 0; slot < Brix::kSlots; ++slot)
    if (g->fireObj(slot)) flaring = slot;
  ASSERT_GE(flaring, 0);
  ASSERT_EQ(g->fireObj(flaring)->name(), Brix::kFireStart);
  g->waterCheck(at(flaring));
  EXPECT_NE(g->panel->findChildContaining("splash"), nullptr) << "the water splash";
  EXPECT_EQ(g->panel->findChildContaining("smoke"), nullptr);

  ASSERT_TRUE(s.h.runUntil([&] { return burning() >= 0; }, 60 * 4));
  const int slot = burning();
  MySkeleton* fader = g->fireFader(slot);
  ASSERT_NE(fader, nullptr);
  EXPECT_FLOAT_EQ(fader->getAlpha(), 1.f) << "burning after its fade-in";
  engine::SkeletonAnimation* fire = g->_fireAnimationList[static_cast<size_t>(slot)].get();

  // Three drops landing between the same two frames read the same alpha: one dimming.
  for (int i = 0; i < 3; ++i) g->waterCheck(at(slot) + engine::Vec2{20.f, -20.f});
  EXPECT_EQ(g->fireObj(slot)->name(), Brix::kFireSecond);
  EXPECT_TRUE(fire->isPlaying(0, "2")) << "the first hit switches it to its animation 2";
  EXPECT_NE(g->panel->findChildContaining("smoke"), nullptr) << "the puff where a drop hits";
  s.h.frame();
  EXPECT_NEAR(fader->getAlpha(), 1.f - Brix::kDim, 1e-5f);
  EXPECT_NEAR(fire->alpha(), 1.f - Brix::kDim, 1e-5f);

  // A hit a frame: 55 more leave it burning at 0.16, the 57th puts it out.
  for (int hit = 2; hit <= 56; ++hit) {
    g->waterCheck(at(slot));
    s.h.frame();
  }
  ASSERT_NE(g->fireObj(slot), nullptr);
  EXPECT_NEAR(fader->getAlpha(), 1.f - 56.f * Brix::kDim, 1e-4f);
  EXPECT_EQ(g->_successCnt, 0);
  engine::Ref<engine::SceneObject> gone = &fire->object();
  g->waterCheck(at(slot));
  EXPECT_EQ(g->fireObj(slot), nullptr) << "the slot is free";
  EXPECT_EQ(g->_successCnt, 1);
  s.h.frame();
  EXPECT_FALSE(gone.alive());
}

TEST_F(BrixSceneTest, WithAllFiveSlotsBurningATickMakesNothingAndCountsNothing) {
  reach(Brix::kFireStep);
  s.h.seconds(7.5);
  EXPECT_EQ(g->makeCnt(), Brix::kSlots) << "ticks at 0 to 7 s, five of them made a fire";
  for (int slot = 0; slot < Brix::kSlots; ++slot) {
    ASSERT_NE(g->fireObj(slot), nullptr);
    const Brix::FireSlot place = Brix::fireSlot(slot);
    EXPECT_NEAR(g->fireObj(slot)->localPosition().x, place.x, 1e-3f);
    EXPECT_EQ(g->_fireAnimationList[static_cast<size_t>(slot)]->sortingOrder, place.sortingOrder);
  }
  // One put out: the next tick fills its slot and counts.
  engine::Ref<engine::SceneObject> fire = g->fireObj(2);
  for (int hit = 0; hit < 57 && fire.alive() && g->fireObj(2) == fire.get(); ++hit) {
    g->waterCheck(fire->localPosition().xy());
    s.h.frame();
  }
  ASSERT_EQ(g->_successCnt, 1);
  ASSERT_TRUE(s.h.runUntil([&] { return g->makeCnt() == Brix::kSlots + 1; }, 70));
  EXPECT_NE(g->fireObj(2), nullptr);
  EXPECT_EQ(g->fireObj(2)->name(), Brix::kFireStart);
}

TEST_F(BrixSceneTest, AFingerLiftedInThePauseStopsTheHoseAndTheSuccessRunsOnce) {
  reach(Brix::kFireStep);
  ASSERT_NE(g->_cannonAnchorObj.get(), nullptr);
  const engine::Vec2 anchor = g->_cannonAnchorObj->localPosition().xy();
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1) << "the fire's loop";

  // Left of the hose nothing happens, and a drag from there never turns it on.
  s.h.down(anchor - engine::Vec2{60.f, 0.f});
  s.h.frame();
  s.h.move(anchor + engine::Vec2{300.f, 60.f});
  s.h.frames(3);
  EXPECT_FALSE(engine::isTweenRunning(Brix::MAKE_WATER));
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1);
  s.h.up();
  s.h.frame();

  // Held right of it, then the host pauses and the finger comes up during the pause.
  const engine::Vec2 aim = anchor + engine::Vec2{350.f, 100.f};
  s.h.down(aim);
  s.h.seconds(0.5);
  EXPECT_TRUE(engine::isTweenRunning(Brix::MAKE_WATER));
  EXPECT_EQ(RepairGameScene::loopingEffects(), 2) << "fire and water";
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(0, "2"));
  EXPECT_NEAR(g->_cannonAnchorObj->localEulerAngles().z,
              engine::atan2Deg(aim.y - anchor.y, aim.x - anchor.x), 0.01f)
      << "the hose aims at the finger";
  GameScene* host = s.host();
  host->optionBtnClick();
  s.h.frame();
  s.h.up();
  s.h.seconds(0.5);
  host->cancelBtnClick();
  s.h.frame();
  EXPECT_FALSE(engine::isTweenRunning(Brix::MAKE_WATER)) << "the lost release";
  EXPECT_EQ(g->_waterSndId, -1);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 1) << "the water loop stopped with it";
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(0, "1"));

  // The next press turns it on again with one timer and one loop, and so does a press that
  // finds the hose still running.
  s.h.down(aim);
  s.h.frame();
  EXPECT_EQ(engine::tweensOf(Brix::MAKE_WATER).size(), 1u);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 2);
  g->touchBegan();
  s.h.frame();
  EXPECT_EQ(engine::tweensOf(Brix::MAKE_WATER).size(), 1u);
  EXPECT_EQ(RepairGameScene::loopingEffects(), 2);

  // Ten fires out: one card 3 two seconds later, one step change three seconds after it.
  ASSERT_TRUE(putAllFiresOut());
  const uint64_t done = s.frameNow();
  EXPECT_EQ(g->makeCnt(), Brix::kFires);
  EXPECT_FALSE(engine::isTweenRunning(Brix::MAKE_FIRE));
  EXPECT_FALSE(engine::isTweenRunning(Brix::MAKE_WATER));
  EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "fire and water loops stopped";
  EXPECT_EQ(g->_fireSndId, -1);
  EXPECT_EQ(g->_waterSndId, -1);
  EXPECT_FALSE(g->_isTouchEnable);
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(3, "3")) << "the cheer";
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 1u);
  s.h.up();
  s.h.frame();
  g->waterCheck(engine::Vec2{608.f, 448.f});  // a drop still flying lands on no fire
  const size_t jumps = s.sounds("snd_jump");
  ASSERT_TRUE(s.h.runUntil([&] { return cards(3) > 0; }, 180));
  EXPECT_GT(s.sounds("snd_jump"), jumps) << "the cheer's jumps";
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 120.0, 2.0);
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 240));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - done), 300.0, 3.0);
  ASSERT_TRUE(s.untilStarted(Brix::kFireStep + 1));
  s.h.seconds(2.5);
  EXPECT_EQ(g->_step, Brix::kFireStep + 1) << "one step change";
  EXPECT_EQ(cards(3), 1u);
  EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_finish"}}), 1u);
}

}  // namespace
