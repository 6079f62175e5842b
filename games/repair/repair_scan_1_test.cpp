// The first scan played headless: the press area, holding, the rewind and its resume, the hold
// timer, and the result with its end event.

#include "games/repair/repair_scan_1.h"

#include <gtest/gtest.h>

#include "games/repair/repair_test_scene.h"

namespace {

// Presses and releases take effect on whole frames, so the time tolerances below are multiples of
// this.
constexpr float kFrame = 1.f / 60.f;

// Each test gets its own scene, already played to the moment the step accepts touch. A failed
// assertion in SetUp() skips the test body, so the bodies use scan and scanner unchecked.
class Scan1Test : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Scan_1* scan = nullptr;
  engine::SkeletonAnimation* scanner = nullptr;

  void SetUp() override {
    ASSERT_TRUE(s.play({"Scan_1"}));
    scan = s.step<Repair_Scan_1>();
    ASSERT_TRUE(scan);
    scanner = scan->scannerSpine->getComponent<engine::SkeletonAnimation>();
    ASSERT_TRUE(s.untilTouchOn());
  }
  // Null when nothing plays on that track, which is why the tests assert it before reading times.
  engine::TrackEntry* track(int t) const { return scanner->current(t); }
  const std::string& mark() const { return scan->scannerSpine->name(); }
};

// The area spans 613 to 813 across and 150 to 350 up. The first two cases are the lower left
// corner and a point half a unit inside the upper right one; the other four each miss by a single
// side.
TEST(Scan1Press, OnlyPressesInsideTheScannerAreaCount) {
  struct Case {
    engine::Vec2 at;
    bool accepted;
  };
  // Left and bottom edges inside, right and top edges outside.
  for (const Case& c :
       {Case{{613.f, 150.f}, true}, Case{{812.5f, 349.5f}, true}, Case{{813.f, 250.f}, false},
        Case{{700.f, 350.f}, false}, Case{{612.5f, 250.f}, false}, Case{{700.f, 149.5f}, false}}) {
    // A new scene for each case, because an accepted press removes the arrow and renames the
    // scanner.
    RepairTestScene s;
    ASSERT_TRUE(s.play({"Scan_1"}));
    ASSERT_TRUE(s.untilTouchOn());
    auto* scan = s.step<Repair_Scan_1>();
    s.h.down(c.at);
    s.h.frames(2);
    EXPECT_EQ(scan->_isBeginTouch, c.accepted) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(scan->scannerSpine->name(), c.accepted ? "2" : "scanner");
    EXPECT_EQ(s.sounds("snd_scan1_down", {{"loop", true}}), c.accepted ? 1u : 0u);
    EXPECT_EQ(static_cast<bool>(scan->arrowObj), !c.accepted)
        << "the arrow goes at the first press";
  }
}

TEST_F(Scan1Test, StartPlaysTheNarrationThenTheComplaintAndHopsTheArrow) {
  EXPECT_EQ(s.sounds("narr_scan_1", {{"delay", 0.f}}), 1u);
  EXPECT_TRUE(scan->arrowObj->getComponent<engine::SpriteRenderer>()->enabled());
  EXPECT_TRUE(engine::isTweenRunning(Repair_Scan_1::kArrowTweenId));
  EXPECT_EQ(scan->_scannerRect, (engine::Rect{613.f, 150.f, 200.f, 200.f}));
}

TEST(Scan1Start, TheVehiclesComplaintComes3sAfterTheNarration) {
  RepairTestScene s;
  // Set before play() so that the clip is there when the step starts.
  s.game->characterAudio = s.common->clip("narr_wrench");  // any clip stands for it
  ASSERT_TRUE(s.play({"Scan_1"}));
  ASSERT_TRUE(s.untilTouchOn());
  // The trace records the delay asked for, so the test need not wait the 3 s.
  EXPECT_EQ(s.sounds("narr_wrench", {{"delay", 3.f}}), 1u);
}

// Follows one position through both directions: held for 1.0 s, the rewind starts at end - 1.0;
// 0.3 s later it is at end - 0.7, and the new press puts the scan at 0.7 s.
TEST_F(Scan1Test, AnEarlyReleaseRewindsAndAPressResumesWhereTheRewindHasGot) {
  s.h.down(RepairTestScene::kScannerPoint);
  s.h.seconds(1.0);
  ASSERT_TRUE(track(Repair_Scan_1::kScanTrack));
  float held = track(Repair_Scan_1::kScanTrack)->animationTime();
  EXPECT_NEAR(held, 1.f, 2 * kFrame);
  s.h.up();
  s.h.frame();
  EXPECT_EQ(mark(), "10");
  ASSERT_TRUE(track(Repair_Scan_1::kRewindTrack));
  float end = track(Repair_Scan_1::kRewindTrack)->animationEnd();
  EXPECT_NEAR(track(Repair_Scan_1::kRewindTrack)->animationTime(), end - held, 2 * kFrame);
  EXPECT_EQ(s.loopingEffects(), 0) << "the scanning sound stops at the release";

  s.h.seconds(0.3);
  float rewound = track(Repair_Scan_1::kRewindTrack)->animationTime();
  s.h.down(RepairTestScene::kScannerPoint);
  s.h.frame();
  EXPECT_EQ(mark(), "2");
  ASSERT_TRUE(track(Repair_Scan_1::kScanTrack));
  EXPECT_NEAR(track(Repair_Scan_1::kScanTrack)->animationTime(), end - rewound, 2 * kFrame);
  EXPECT_NEAR(end - rewound, held - 0.3f, 3 * kFrame) << "0.3 s short of where it stopped";
  EXPECT_FALSE(scan->arrowObj) << "the arrow does not come back";

  // The hold timer runs 1.6 - t, t being the rewind's time at the press.
  float timer = Repair_Scan_1::_stopDuration - rewound;
  // Looks 0.05 s before the timer is due and, after another 0.1 s, 0.05 s past it, so a timer that
  // is early or late fails.
  s.h.seconds(timer - 0.05f);
  EXPECT_TRUE(scan->_isTouchEnable);
  s.h.seconds(0.1);
  EXPECT_FALSE(scan->_isTouchEnable) << "held long enough: touch goes off";
  EXPECT_EQ(s.loopingEffects(), 0);
  // The timer's callback resets the vehicle's skeleton, which leaves no track playing on it.
  EXPECT_EQ(scan->characterSpine->getComponent<engine::SkeletonAnimation>()->state()->trackCount(),
            0);
  // The finger is still down; its release is not seen and the scan completes by itself.
  s.h.seconds(2.0);
  s.h.up();
  s.h.frame();
  // Either phase will do: which one is playing by now depends on the lengths of the animations.
  EXPECT_TRUE(scanner->isPlaying(Repair_Scan_1::kResultLoopTrack, "4") ||
              scanner->isPlaying(Repair_Scan_1::kResultTrack, "3"));
}

TEST_F(Scan1Test, TheHoldTimerNeverGoesBelowZero) {
  // Let go at once: the rewind starts near its end, so 1.6 - t is below 0 at the next press.
  s.h.down(RepairTestScene::kScannerPoint);
  // About 0.1 s of scan, so the rewind has about as long to run and is still going at the next
  // press. Had it completed, the name would be "1" and the press would start a full 1.6 s timer.
  s.h.frames(6);
  s.h.up();
  s.h.frame();
  ASSERT_EQ(mark(), "10");
  s.h.down(RepairTestScene::kScannerPoint);
  s.h.frame();
  ASSERT_EQ(mark(), "2");
  s.h.frames(2);
  EXPECT_FALSE(scan->_isTouchEnable) << "the timer ran out at the next tween update";
}

TEST_F(Scan1Test, APressWhoseReleaseWasMissedLeavesNoLoopAndNoStaleTimer) {
  s.h.down(RepairTestScene::kScannerPoint);
  s.h.frame();
  s.h.seconds(0.5);
  // Called directly, since the input path would bring a release first. The name is still "2", so
  // this press starts the scan over with a full timer.
  scan->touchBegan();  // a second press with no release between them
  EXPECT_EQ(s.loopingEffects(), 1);
  EXPECT_EQ(s.h.trace().count("sound_stop"), 1u) << "the first scanning loop was stopped";
  // Now about 1.9 s after the first press: its timer would have fired at 1.6 s, while the second,
  // started at 0.5 s, is due at about 2.1 s. The next wait passes that.
  s.h.seconds(1.4);  // past the first press's 1.6 s
  EXPECT_TRUE(scan->_isTouchEnable) << "only the newest timer counts";
  s.h.seconds(0.3);
  EXPECT_FALSE(scan->_isTouchEnable);
}

TEST_F(Scan1Test, NothingIsTakenDuringAPauseAndAReleaseInItArrivesAfterIt) {
  s.util.isButtonPressed = true;  // the pause button is held
  s.h.down(RepairTestScene::kScannerPoint);
  s.h.frame();
  EXPECT_FALSE(scan->_isBeginTouch);
  s.util.isButtonPressed = false;
  // Lifts the refused finger, so that the next press is a new one.
  s.h.up();
  s.h.frame();

  s.h.down(RepairTestScene::kScannerPoint);
  s.h.seconds(0.5);
  s.util.pauseAll();
  // Read once the pause is on, so the comparison after it can be exact.
  float held = track(Repair_Scan_1::kScanTrack)->animationTime();
  s.h.up();
  // Far longer than the 1.6 s hold, so a timer that ran on during the pause would have switched
  // touch off.
  s.h.seconds(3.0);
  EXPECT_EQ(track(Repair_Scan_1::kScanTrack)->animationTime(), held) << "the scan stands still";
  EXPECT_EQ(mark(), "2") << "the release waits for the end of the pause";
  EXPECT_TRUE(scan->_isTouchEnable) << "and so does the hold timer";
  s.util.resumeAll(false);
  s.h.frame();
  EXPECT_EQ(mark(), "10");
  EXPECT_EQ(s.loopingEffects(), 0);
}

TEST_F(Scan1Test, HeldThroughTheScanRunsTheResultAndEndsOnce1sAfterTheSparkle) {
  int ends = 0;
  scan->endRepairEvent_Scane_1.add([&] { ++ends; });
  s.h.down(RepairTestScene::kScannerPoint);
  s.h.seconds(1.0);
  s.shot("repair_scan_1");
  // With the first second this makes 2.7 s, past the hold timer and past the end of the scan, so
  // the result has begun before the finger lifts.
  s.h.seconds(1.7);
  s.h.up();
  // Completing the scan does not rename the scanner; only a rewind would have changed the "2".
  EXPECT_EQ(mark(), "2") << "no rewind after 1.6 s";
  EXPECT_FALSE(scan->_isTouchEnable);
  EXPECT_EQ(s.sounds("snd_scan1_good"), 1u);
  EXPECT_EQ(s.sounds("snd_jump"), 1u);

  ASSERT_TRUE(s.h.runUntil([&] { return ends > 0; }, 300));
  EXPECT_EQ(s.sounds("snd_scan1_good2"), 1u);
  EXPECT_EQ(s.sounds("snd_jump"), 2u) << "the mechanic's first cheer";
  ASSERT_GT(s.bigSparkleFrame(), 0u);
  // kEndDelay is 1 s, which is 60 frames.
  EXPECT_EQ(s.frameNow() - s.bigSparkleFrame(), 60u);
  EXPECT_EQ(s.loopingEffects(), 0);
  // The result loop and the cheer go on completing during this wait, so a second end event or a
  // third jump sound would show.
  s.h.seconds(3.0);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(s.sounds("snd_jump"), 2u) << "the mechanic's cheer sounds once";
}

}  // namespace
