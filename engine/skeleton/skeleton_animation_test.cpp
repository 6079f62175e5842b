/*
 * Runs skeleton components in a test world and pins down when completions are raised, what a
 * listener may do while it runs, and how bone positions pass through the object's transform. The
 * fixture's harness steps the world in frames of 1/60 s, so an animation's length in seconds turns
 * directly into an expected frame number. Completions are gathered as small records and compared
 * as whole lists, which checks their order and count as well as their content.
 */
#include "engine/skeleton/skeleton_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/skeleton/test_rig.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

class SkeletonAnimationTest : public ::testing::Test {
 protected:
  SkeletonAnimation* make(const char* name = "spine", SceneObject* parent = nullptr) {
    auto* o = h.world().createObject(name, parent);
    o->setLocalScale(100.f);
    return o->addComponent<SkeletonAnimation>(testing::testRig());
  }
  // Every completion as (frame, track, loops).
  void record(SkeletonAnimation* s) {
    // The frame number is read while the event is being raised, so a completion delivered a frame
    // late would show up as a different record.
    s->onComplete.add([this](const TrackEvent& e) {
      seen.push_back({static_cast<int>(h.world().time().frameCount()), e.track, e.loops});
    });
  }
  struct Seen {
    int frame, track, loops;
    bool operator==(const Seen&) const = default;
  };
  engine::testing::Harness h;
  std::vector<Seen> seen;
};

TEST_F(SkeletonAnimationTest, InitialAnimationPlaysAndCompletesEachLoopInTheAnimationPhase) {
  auto* s = make();
  record(s);
  // Starts at a phase other than the expected one, so the check below fails if the listener never
  // ran.
  Phase phaseSeen = Phase::Begin;
  s->onComplete.add([&](const TrackEvent&) { phaseSeen = h.world().phase(); });
  EXPECT_TRUE(s->isPlaying(0, "1"));  // from the rig's data
  h.frames(120);
  EXPECT_EQ(seen, (std::vector<Seen>{{60, 0, 1}, {120, 0, 2}}));
  EXPECT_EQ(phaseSeen, Phase::Animation);

  // At scale 0 frames still count but no time passes, so frames 121 to 180 raise nothing. At 0.5
  // the next 120 frames make one second, which puts the third loop end at frame 120 + 60 + 120 =
  // 300.
  h.world().time().setTimeScale(0.f);
  h.frames(60);
  EXPECT_EQ(seen.size(), 2u);
  h.world().time().setTimeScale(0.5f);
  h.frames(120);
  EXPECT_EQ(seen.back(), (Seen{300, 0, 3}));
}

TEST_F(SkeletonAnimationTest, AListenerThatClearsDropsTheRestOfTheUpdate) {
  auto* s = make();
  s->clearTracks();
  // "2" lasts 0.6 s, so two seconds hold loop ends at 0.6, 1.2 and 1.8. Clearing on the first must
  // drop the other two, although they belong to the same update.
  s->setAnimation(2, "2", true);
  s->setTimeScale(120.f);  // two seconds a frame: three loop ends in one update
  record(s);
  s->onComplete.add([&](const TrackEvent& e) {
    if (e.loops == 1) s->clearTracks();
  });
  h.frame();
  EXPECT_EQ(seen, (std::vector<Seen>{{1, 2, 1}}));
  h.frames(10);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SkeletonAnimationTest, AListenerMaySwitchAnimationsWhichAdvanceFromTheNextFrame) {
  auto* s = make();
  s->clearTracks();
  s->setAnimation(1, "2", false);
  Ref<TrackEntry> next;
  s->onComplete.add([&](const TrackEvent& e) {
    if (e.animation == "2") next = s->setAnimation(1, "1", true);
  });
  record(s);
  h.frames(36);  // "2" is 0.6 s
  ASSERT_TRUE(next);
  // The entry set by the listener must not receive the rest of the update that raised the event.
  // It gains its first 1/60 s one frame later and so completes at 36 + 60 = 96, with its own loop
  // count starting at 1 again.
  EXPECT_FLOAT_EQ(next->trackTime(), 0.f);
  h.frame();
  EXPECT_NEAR(next->trackTime(), 1.f / 60.f, 1e-6f);
  h.frames(59);
  EXPECT_EQ(seen, (std::vector<Seen>{{36, 1, 1}, {96, 1, 1}}));
}

TEST_F(SkeletonAnimationTest, AListenerMayDestroyTheObject) {
  auto* first = make("a");
  auto* second = make("b");
  // Two seconds a frame against the one-second "1" gives two loop ends per update for each object.
  for (auto* s : {first, second}) {
    s->setTimeScale(120.f);
    record(s);
  }
  int after = 0;
  first->onComplete.add([&](const TrackEvent&) { h.world().destroy(&first->object()); });
  // The rest of that one raise still runs, as a delegate's list does; later events do not.
  first->onComplete.add([&](const TrackEvent&) { ++after; });
  h.frame();
  EXPECT_EQ(after, 1);
  // One event of "a" reached its first listener; "b" had all three of its loop ends.
  EXPECT_EQ(seen, (std::vector<Seen>{{1, 0, 1}, {1, 0, 1}, {1, 0, 2}}));
  h.frames(3);
  // Three more frames add two completions each from "b" and none from the destroyed "a".
  EXPECT_EQ(seen.size(), 3u + 2u * 3u);
}

TEST_F(SkeletonAnimationTest, HandlersCanBeRemovedOrRunOnce) {
  auto* s = make();
  int every = 0, once = 0, removed = 0;
  s->onComplete.add([&](const TrackEvent&) { ++every; });
  s->onComplete.add([&](const TrackEvent&) { ++every; });  // duplicates allowed
  s->onComplete.addOnce([&](const TrackEvent&) { ++once; });
  int handle = s->onComplete.add([&](const TrackEvent&) { ++removed; });
  s->onComplete.remove(handle);
  h.frames(180);
  // Three loops times two identical handlers; the run-once handler is gone after the first loop.
  EXPECT_EQ(every, 6);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(removed, 0);
  // Listeners survive a restart ("setup + clear + set").
  s->setToSetupPose();
  s->clearTracks();
  s->setAnimation(0, "2", false);
  h.frames(40);
  // "2" does not loop and ends once within the 40 frames, so the two lasting handlers add one
  // each: 6 + 2.
  EXPECT_EQ(every, 8);
}

TEST_F(SkeletonAnimationTest, SetupPoseResetsBonesAndSlotsButKeepsTheWholeAlpha) {
  auto* s = make();
  s->setAnimation(2, "3", true, 2.f);
  s->setAlpha(0.25f);
  h.frame();
  // These two assertions show that the animation has really moved the pose; without them the reset
  // below could pass by doing nothing.
  ASSERT_LT(s->slot("parts/arm")->alpha(), 0.5f);
  ASSERT_GT(s->bone("body")->worldY(), 1.f);
  // A direct edit, made after the frame, so the reset has to undo more than what timelines wrote.
  s->bone("body")->setScaleX(3.f);

  s->setToSetupPose();
  EXPECT_FLOAT_EQ(s->slot("parts/arm")->alpha(), 1.f);
  EXPECT_FLOAT_EQ(s->bone("body")->worldY(), 1.f);  // recomputed at once
  EXPECT_FLOAT_EQ(s->bone("body")->worldScaleX(), 1.f);
  EXPECT_FLOAT_EQ(s->alpha(), 0.25f);
  EXPECT_FLOAT_EQ(s->tweenColor().a, 0.25f);
}

TEST_F(SkeletonAnimationTest, StartsAtAGivenPlayTime) {
  auto* s = make();
  s->clearTracks();
  record(s);
  auto entry = s->setAnimation(10, "2", false, 0.6f - 0.25f);  // a rewind from the mirrored time
  // Starting at 0.35 s, 15 frames add 0.25 s and land exactly on the 0.6 s end.
  h.frames(15);
  EXPECT_EQ(seen, (std::vector<Seen>{{15, 10, 1}}));
  EXPECT_NEAR(entry->animationTime(), 0.6f, 1e-6f);
  EXPECT_NEAR(s->bone("arm")->worldRotation(), 90.f + 60.f, 1e-3f);  // holds its end
}

TEST_F(SkeletonAnimationTest, BonesInSkeletonSpaceAndThroughTheObjectsTransform) {
  auto* parent = h.world().createObject("panel");
  parent->setLocalPosition(Vec2{200.f, 100.f});
  parent->setLocalScale(2.f);
  auto* s = make("spine", parent);
  s->clearTracks();
  Bone* arm = s->bone("arm");
  auto world = [&] { return s->object().transformPoint(arm->worldPosition()); };
  // Skeleton (0.5, 1) -> x 100 -> x 2 -> + (200, 100).
  EXPECT_EQ(world(), (Vec2{300.f, 300.f}));

  // Half a turn about y negates x inside the object: 0.5 becomes -50 after scale 100, -100 after
  // the parent's 2, then 200 - 100 = 100. Height is unaffected.
  s->object().setLocalEulerAngles({0.f, 180.f, 0.f});  // mirrored by the object
  EXPECT_FLOAT_EQ(arm->worldX(), 0.5f);                // skeleton space is untouched
  EXPECT_EQ(world(), (Vec2{100.f, 300.f}));

  // The turn is taken back first, since two mirrorings would cancel out and hide a flip that does
  // nothing.
  s->object().setLocalEulerAngles({0.f, 0.f, 0.f});
  s->setFlipX(true);  // mirrored in skeleton space
  EXPECT_FLOAT_EQ(arm->worldX(), -0.5f);
  EXPECT_EQ(world(), (Vec2{100.f, 300.f}));

  // Measured in the parent's own space, the box includes the object's scale of 100 but not the
  // parent's 2, hence 200 and not 400.
  auto box = s->bounds(parent);
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->min().y, 0.f, 1e-3f);
  EXPECT_NEAR(box->max().y, 200.f, 1e-3f);  // 2 units tall at scale 100
}

TEST_F(SkeletonAnimationTest, InactiveOrDisabledSkeletonsStandStill) {
  auto* s = make();
  auto entry = s->current(0);
  ASSERT_NE(entry, nullptr);
  s->object().setActive(false);
  h.frames(30);
  EXPECT_FLOAT_EQ(entry->trackTime(), 0.f);
  s->object().setActive(true);
  s->rendererEnabled = false;  // drawing off keeps it playing
  h.frames(30);
  // Only the second run of 30 frames counts, 30 / 60 = 0.5 s; the inactive frames are not caught
  // up later.
  EXPECT_NEAR(entry->trackTime(), 0.5f, 1e-5f);
}

}  // namespace
}  // namespace engine
