/*
 * Checks what the input reports frame by frame when pointer events are sent between the frames of
 * a Harness. Events sent before a frame show up in that frame's state, except where two of them
 * would hide each other.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/testing/harness.h"

namespace engine::testing {
namespace {

// Press and release both arrive before frame 1: frame 1 reports the press, frame 2 the release at
// (12, 10), and frame 3 neither.
TEST(Input, APressAndItsReleaseNeverShareAFrame) {
  Harness h;
  auto& in = h.input();
  in.pointerDown(0, {10, 10});
  in.pointerUp(0, {12, 10});
  h.frame();
  EXPECT_TRUE(in.pressedThisFrame());
  EXPECT_TRUE(in.held());
  EXPECT_FALSE(in.releasedThisFrame());
  h.frame();
  EXPECT_TRUE(in.releasedThisFrame());
  EXPECT_FALSE(in.held());
  EXPECT_EQ(in.screenPosition(), (Vec2{12, 10}));
  h.frame();
  EXPECT_FALSE(in.releasedThisFrame());
  EXPECT_EQ(in.pressCount(), 1u);
  EXPECT_EQ(in.releaseCount(), 1u);
  EXPECT_EQ(in.lastReleaseFrame(), 2u);
}

// The release edge passes during the two frames at time scale 0, so only the counts still tell
// that the touch is over.
TEST(Input, AReleaseDuringAPauseIsStillSeenAfterIt) {
  Harness h;
  auto& in = h.input();
  in.pointerDown(0, {1, 1});
  h.frame();
  h.world().time().setTimeScale(0);
  in.pointerUp(0);
  h.frame();
  h.frame();
  h.world().time().setTimeScale(1);
  h.frame();
  EXPECT_FALSE(in.held());
  EXPECT_FALSE(in.releasedThisFrame());
  EXPECT_EQ(in.releaseCount(), in.pressCount()) << "a pump can tell the touch has ended";
}

// Finger 1 is dropped while multi-touch is off, so it must go down again to count afterwards.
TEST(Input, MultiTouchOffKeepsOnlyTheFirstFinger) {
  Harness h;
  auto& in = h.input();
  in.setMultiTouch(false);
  in.pointerDown(0, {1, 1});
  in.pointerDown(1, {5, 5});
  h.frame();
  EXPECT_EQ(in.touches().size(), 1u);
  in.setMultiTouch(true);
  in.pointerDown(1, {5, 5});
  h.frame();
  EXPECT_EQ(in.touches().size(), 2u);
  EXPECT_TRUE(in.held());
}

}  // namespace
}  // namespace engine::testing
