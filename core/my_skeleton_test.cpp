/*
 * Checks the fader against a real skeleton component in a simulated world, where time passes only
 * through the harness. Each test reads the alpha from the skeleton, and some also from the fader,
 * because the two differ until the next frame.
 */
#include "core/my_skeleton.h"

#include <gtest/gtest.h>

#include "core/util.h"
#include "engine/skeleton/test_rig.h"
#include "engine/testing/harness.h"

namespace {

class MySkeletonTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two below are created in its world, and members are
  // initialised in the order of declaration.
  engine::testing::Harness h;
  engine::SkeletonAnimation* spine =
      h.world().createObject("spine")->addComponent<engine::SkeletonAnimation>(
          engine::testing::testRig());
  MySkeleton* fader = spine->object().addComponent<MySkeleton>();
};

TEST_F(MySkeletonTest, AFreshFaderShowsFullAlphaThenFadesLinearly) {
  // A value unlike the fader's 1, so the check below proves that the first frame overwrites it.
  spine->setAlpha(0.3f);
  h.frame();
  EXPECT_FLOAT_EQ(spine->alpha(), 1.f) << "a new fader starts at 1, applied at its first frame";
  fader->fadeTo(0.f, 1.f);
  h.seconds(0.5);
  EXPECT_NEAR(spine->alpha(), 0.5f, 1e-4f);
  h.seconds(0.5);
  EXPECT_FLOAT_EQ(spine->alpha(), 0.f);
  // Runs on past the end to show that a finished fade stays put.
  h.seconds(0.5);
  EXPECT_FLOAT_EQ(fader->getAlpha(), 0.f);
}

TEST_F(MySkeletonTest, DurationZeroShowsInTheNextFrameAndTargetsAreClamped) {
  struct Row {
    float target;
    float duration;
    float expected;
  };
  // Covers a plain target, one too high, one too low with a negative duration, and a clamped
  // target reached by a timed fade.
  const Row rows[] = {{0.5f, 0.f, 0.5f}, {2.f, 0.f, 1.f}, {-1.f, -3.f, 0.f}, {2.f, 0.5f, 1.f}};
  for (const auto& r : rows) {
    fader->fadeTo(0.2f, 0.f);
    h.frames(2);
    fader->fadeTo(r.target, r.duration);
    EXPECT_FLOAT_EQ(fader->getAlpha(), 0.2f) << "read back before the fader's next frame";
    // Outlasts the longest fade in the table, 0.5 s.
    h.seconds(0.6);
    EXPECT_FLOAT_EQ(spine->alpha(), r.expected);
    EXPECT_FLOAT_EQ(fader->getAlpha(), r.expected);
  }
}

TEST_F(MySkeletonTest, AnInterruptedFadeStillReachesItsNewTarget) {
  h.frame();
  fader->fadeTo(0.f, 1.f);
  h.seconds(0.5);
  fader->fadeTo(1.f, 1.f);
  h.seconds(0.5);
  EXPECT_NEAR(spine->alpha(), 0.75f, 1e-4f) << "from the alpha shown at the call";
  h.seconds(0.5);
  EXPECT_FLOAT_EQ(spine->alpha(), 1.f);
}

// The 2 s of pause must not count: 0.25 s before it and 0.75 s after it make up the fade's full
// second.
TEST_F(MySkeletonTest, StandsStillWhileTheGameIsPaused) {
  h.frame();
  fader->fadeTo(0.f, 1.f);
  h.seconds(0.25);
  Util::getInstance().isPause = true;
  h.seconds(2.0);
  EXPECT_NEAR(spine->alpha(), 0.75f, 1e-4f);
  Util::getInstance().isPause = false;
  h.seconds(0.75);
  EXPECT_FLOAT_EQ(spine->alpha(), 0.f);
}

TEST_F(MySkeletonTest, FirstAlphaSetInTheSameFrameShowsFromTheFirstFrame) {
  auto* other = h.world().createObject("other")->addComponent<engine::SkeletonAnimation>(
      engine::testing::testRig());
  auto* second = other->object().addComponent<MySkeleton>();
  second->setFirstAlpha(0.f);
  h.frame();
  EXPECT_FLOAT_EQ(other->alpha(), 0.f);
  EXPECT_FLOAT_EQ(second->getAlpha(), 0.f);
}

}  // namespace
