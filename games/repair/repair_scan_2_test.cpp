// The second scan played headless: its own sticker board, the cheer with its jump delay, the
// slide, and holding the button to lower the display until the result shows.

#include "games/repair/repair_scan_2.h"

#include <gtest/gtest.h>

#include "games/repair/repair_test_scene.h"

namespace {

// scan is null until start has run, and sprite and button follow it without a check, so a test
// calls start first.
class Scan2Test : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Scan_2* scan = nullptr;

  // The injected values are set before play, so that the step gets them. An empty jumpDelay leaves
  // the template's 0.8 s in force. The 1.1 s carry the scene past startGame, so a test can count
  // the start narration straight away.
  void start(bool injectTazo = false, std::optional<float> jumpDelay = {}) {
    s.game->isTazo = injectTazo;
    s.game->jumpDelay = jumpDelay;
    ASSERT_TRUE(s.play({"Scan_2"}));
    scan = s.step<Repair_Scan_2>();
    ASSERT_TRUE(scan);
    s.h.seconds(1.1);
  }
  // Past the sticker part and the cheer: the scan button takes presses.
  void readyToScan() {
    // Ends the board directly instead of placing stickers, then waits through both cheer loops and
    // the slide.
    scan->stickerGame->endStickerGame();
    ASSERT_TRUE(s.untilTouchOn(300));
  }
  engine::SceneObject* sprite() const { return scan->displayObj->findChild("Sprite"); }
  engine::Vec2 button() const { return scan->buttonObj->findChild("normal")->localPosition().xy(); }
};

TEST_F(Scan2Test, TheStickerBoardComesFirstAndItsEndShowsTheCheeringVehicle) {
  start();
  EXPECT_EQ(s.sounds("narr_scan_2_1"), 1u);
  EXPECT_EQ(s.sounds("narr_1_tazo"), 0u);
  StickerGame* board = scan->stickerGame.get();
  ASSERT_TRUE(board);
  auto* vehicle = scan->characterSpine->getComponent<engine::SkeletonAnimation>();
  EXPECT_FALSE(vehicle->rendererEnabled);

  // Touches stay off until the slide has finished, so this tap on the right spot must not start
  // the scanner sound.
  s.h.tap(button());  // the scanner is not listening yet
  EXPECT_EQ(s.sounds("scan2_snd_scanner_down"), 0u);
  s.placeStickers(*board);
  EXPECT_EQ(board->_successCnt, 3);
  s.shot("repair_scan_2_stickers");
  // References rather than pointers, because they turn false once their objects are destroyed.
  // They are collected now, since the list goes with the board.
  std::vector<engine::Ref<engine::SceneObject>> copies;
  for (const auto& info : board->moveInfo.infoList) copies.push_back(info.obj);
  // Kept apart from the component, which cannot be asked for its object after it is gone.
  engine::SceneObject* boardObj = &board->object();

  ASSERT_TRUE(s.h.runUntil([&] { return vehicle->rendererEnabled; }, 300));
  EXPECT_FALSE(scan->stickerGame) << "the board's component goes";
  EXPECT_TRUE(scan->object().findChild(boardObj->name())) << "its objects stay";
  for (const auto& copy : copies) EXPECT_FALSE(copy) << "the placed copies go";
  EXPECT_TRUE(vehicle->isPlaying(Repair_Scan_2::kCheerTrack, "2"));
  EXPECT_EQ(s.sounds("snd_jump", {{"delay", 0.8f}}), 1u) << "the template's jump delay";
  EXPECT_GT(s.bigSparkleFrame(), 0u);
  EXPECT_FALSE(scan->_isTouchEnable);
}

TEST_F(Scan2Test, TazoHearsItsOwnStartNarration) {
  start(true);
  EXPECT_EQ(s.sounds("narr_1_tazo"), 1u);
  EXPECT_EQ(s.sounds("narr_scan_2_1"), 0u);
}

TEST(Scan2Cheer, BothJumpSoundsOfTheCheerWaitTheJumpDelay) {
  // 0.8 equals the template's own delay, so only the run with 0 shows that an injected value wins,
  // and that zero counts as a value and not as unset.
  for (float delay : {0.f, 0.8f}) {
    RepairTestScene s;
    s.game->jumpDelay = delay;
    ASSERT_TRUE(s.play({"Scan_2"}));
    s.h.seconds(1.1);
    auto* scan = s.step<Repair_Scan_2>();
    scan->stickerGame->endStickerGame();
    s.h.frame();
    // One frame after the board's end only the jump of the cheer's start has been asked for; the
    // second waits for the first loop.
    EXPECT_EQ(s.sounds("snd_jump"), 1u);
    ASSERT_TRUE(s.untilTouchOn(300));
    EXPECT_EQ(s.sounds("snd_jump"), 2u) << "one at the cheer, one after its first loop";
    EXPECT_EQ(s.sounds("snd_jump", {{"delay", delay}}), 2u) << delay;
    EXPECT_EQ(s.sounds("narr_scan_2_2"), 1u);
    // The slide has put the button and the display at their start places.
    EXPECT_EQ(scan->buttonObj->localPosition().y, Repair_Scan_2::kButtonY);
    EXPECT_EQ(scan->displayObj->findChild("Sprite")->localPosition().y,
              Repair_Scan_2::kDisplayStartY);
  }
}

TEST(Scan2Press, ThePressCountsWithin100OfTheButton) {
  // The radius is inclusive: exactly 100 still presses the button, half a unit more does not.
  for (float dx : {100.f, 100.5f}) {
    RepairTestScene s;
    ASSERT_TRUE(s.play({"Scan_2"}));
    s.h.seconds(1.1);
    auto* scan = s.step<Repair_Scan_2>();
    scan->stickerGame->endStickerGame();
    ASSERT_TRUE(s.untilTouchOn(300));
    engine::Vec2 normal = scan->buttonObj->findChild("normal")->localPosition().xy();
    s.h.down(normal - engine::Vec2{dx, 0.f});
    s.h.frame();
    EXPECT_EQ(scan->_isBeginTouch, dx <= 100.f) << dx;
    EXPECT_EQ(scan->buttonObj->findChild("press")->activeSelf(), dx <= 100.f);
  }
}

TEST_F(Scan2Test, HoldingLowersTheDisplayAt100PerSecondAndEachReleaseLiftsIt5) {
  start();
  readyToScan();
  s.h.down(button());
  s.h.frame();
  s.h.seconds(1.0);
  // One second at 100 units per second takes the display from 790 to 690; the margin of 2 allows
  // for about a frame of movement on either side.
  EXPECT_NEAR(sprite()->localPosition().y, 690.f, 2.f);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(s.loopingEffects(), 0) << "the scanning sound stops at the release";
  s.h.seconds(0.2);
  float lifted = sprite()->localPosition().y;
  // The lift of 5 lasts 0.1 s, so it is over after the 0.2 s wait: 690 + 5 = 695.
  EXPECT_NEAR(lifted, 695.f, 2.f);

  s.h.down(button());
  s.h.frame();
  // Counted from the frame after the press. From 695 the way to 360 should take 3.35 s, which
  // shows that the second press does not use the time of the full way again.
  uint64_t pressed = s.frameNow();
  ASSERT_TRUE(s.h.runUntil([&] { return s.sounds("scan2_snd_scanner_good") > 0; }, 400));
  // The rest of the way at 100 units per second.
  EXPECT_NEAR(static_cast<float>(s.frameNow() - pressed) / 60.f, (lifted - 360.f) / 100.f, 0.05f);
  // Compared exactly, as the tween ends on its target: the design height less 254.
  EXPECT_EQ(sprite()->localPosition().y, 360.f);
  EXPECT_FALSE(scan->_isTouchEnable);
  EXPECT_EQ(s.loopingEffects(), 0);
}

TEST_F(Scan2Test, TheResultShowsAndTheStepEndsOnce3sAfterTheSparkle) {
  start();
  readyToScan();
  int ends = 0;
  scan->endRepairEvent_Scane_2.add([&] { ++ends; });
  // The cheer has sparkled already, so its frame is kept to tell the result's sparkle from it.
  uint64_t cheerSparkle = s.bigSparkleFrame();
  s.h.down(button());
  s.h.frame();
  uint64_t pressed = s.frameNow();
  s.h.seconds(2.0);
  s.shot("repair_scan_2_scan");
  // The finger stays down through the arrival, the result and the end, so finishing does not
  // depend on a release.
  ASSERT_TRUE(s.h.runUntil([&] { return ends > 0; }, 600));
  // Without a break the display goes from 790 to 360 in 4.3 s.
  uint64_t arrived = s.frameOf("sound", {{"clip", "scan2_snd_scanner_good"}});
  EXPECT_NEAR(static_cast<float>(arrived - pressed) / 60.f, 4.3f, 0.05f);
  auto* result = scan->displayObj->findChild("spine")->getComponent<engine::SkeletonAnimation>();
  EXPECT_TRUE(result->rendererEnabled);
  EXPECT_TRUE(result->isPlaying(Repair_Scan_2::kResultLoopTrack, "2"));
  EXPECT_EQ(s.sounds("scan2_snd_scanner_good2"), 1u);
  auto sparkles = s.h.trace().find("sound", {{"clip", "twinkle_1"}});
  ASSERT_EQ(sparkles.size(), 2u) << "the cheer's and the result's";
  EXPECT_GT(sparkles[1]["frame"].get<uint64_t>(), cheerSparkle);
  // 3 s at 60 frames per second are 180 frames.
  EXPECT_EQ(s.frameNow() - sparkles[1]["frame"].get<uint64_t>(), 180u);
  // This late release must change nothing. The 4 s after it are longer than the end delay, so a
  // second end or a restarted sound would show up in the counts below.
  s.h.up();
  s.h.seconds(4.0);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(s.loopingEffects(), 0);
}

}  // namespace
