// The scratch cleaning played headless: the face follows the finger anywhere, and the step ends
// with the board's end, in the same moment as its sparkle.

#include "games/repair/repair_sketch.h"

#include <gtest/gtest.h>

#include "games/repair/repair_test_scene.h"

namespace {

// Plays a scene with the sketch step alone. The end listener is added before the wait for touch,
// so ends and endFrame would also catch an end raised during the start.
class SketchTest : public ::testing::Test {
 protected:
  RepairTestScene s;
  Repair_Sketch* sketch = nullptr;
  engine::SkeletonAnimation* face = nullptr;
  int ends = 0;
  uint64_t endFrame = 0;

  void SetUp() override {
    ASSERT_TRUE(s.play({"Sketch"}));
    sketch = s.step<Repair_Sketch>();
    ASSERT_TRUE(sketch);
    face = sketch->faceSpine->getComponent<engine::SkeletonAnimation>();
    sketch->endRepairEvent_Sketch.add([this] {
      ++ends;
      endFrame = s.frameNow();
    });
    ASSERT_TRUE(s.untilTouchOn());
  }
};

TEST_F(SketchTest, TheStartSwitchesTheBoardOnAndTheFaceFollowsTheFingerAnywhere) {
  EXPECT_TRUE(sketch->sketchGame->_isPlayEnable);
  EXPECT_EQ(s.sounds("narr_sketch"), 1u);
  EXPECT_TRUE(sketch->object().findChild("sketch_bg(Clone)")) << "the shared background";
  s.h.down({40.f, 40.f});  // far beside the board
  s.h.frame();
  EXPECT_TRUE(face->isPlaying(0, "2"));
  s.h.up();
  s.h.frame();
  EXPECT_TRUE(face->isPlaying(0, "1"));
}

TEST_F(SketchTest, RubbingTheBoardEndsTheStepWithItsSparkleAndOnlyOnce) {
  SketchGame* board = sketch->sketchGame.get();
  s.h.drag({200.f, 300.f}, {740.f, 300.f}, 0.4);
  s.shot("repair_sketch");
  s.rubBoard(*board, *sketch);
  ASSERT_EQ(ends, 1);
  EXPECT_GT(s.bigSparkleFrame(), 0u);
  // The subtraction is unsigned: an end raised before the sparkle would wrap to a huge number and
  // fail here too, so this checks the order as well as the gap.
  EXPECT_LE(endFrame - s.bigSparkleFrame(), 1u) << "no delay after the sparkle";
  EXPECT_FALSE(board->_isPlayEnable);
  EXPECT_FALSE(board->_darkObj) << "the rest of the dirt went at once";
  EXPECT_FALSE(sketch->_isTouchEnable);
  // Input after the end has to change nothing; the second of waiting gives a late duplicate end
  // time to show up in the count.
  s.h.tap({300.f, 300.f});
  s.h.seconds(1.0);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(s.loopingEffects(), 0);
}

TEST_F(SketchTest, ABoardThatEndsUnderTheFingerLeavesTheFaceOnTwo) {
  s.h.down({40.f, 40.f});
  s.h.frame();
  // Raising the board's event directly skips the rubbing. The handler clears the touch flags at
  // once, before the release, while the step's own end waits for a tween update, hence the frames
  // run below.
  sketch->sketchGame->endSketchEvent.raise();
  s.h.up();
  s.h.frames(2);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(face->isPlaying(0, "2")) << "touch is off, so the release is not seen";
}

}  // namespace
