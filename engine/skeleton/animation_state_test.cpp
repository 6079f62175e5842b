#include "engine/skeleton/animation_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/skeleton/test_rig.h"
#include "engine/time/time.h"

namespace engine {
namespace {

struct Completion {
  int frame;
  int loops;
};

// Runs `frames` frames of 1/60 s (or one update of `oneUpdate` s) and lists the completions.
std::vector<Completion> run(AnimationState& state, int frames, double oneUpdate = 0.0) {
  std::vector<Completion> out;
  std::vector<TrackEvent> events;
  for (int f = 1; f <= frames; ++f) {
    events.clear();
    state.update(oneUpdate > 0.0 ? oneUpdate : kFrameSeconds, events);
    for (const auto& e : events) {
      if (e.type != TrackEvent::Type::Complete) continue;
      // The loop count as the games compute it must be the one reported.
      EXPECT_EQ(static_cast<int>(std::trunc(e.trackTime / e.animationEnd)), e.loops);
      out.push_back({f, e.loops});
    }
  }
  return out;
}

TEST(AnimationState, CompletionTimingAndLoopCounts) {
  struct Case {
    const char* name;
    bool loop;
    float start;
    int frames;
    double oneUpdate;
    std::vector<std::pair<int, int>> expected;  // (frame, loops)
  } cases[] = {
      {"1", true, 0.f, 150, 0.0, {{60, 1}, {120, 2}}},
      {"1", false, 0.f, 150, 0.0, {{60, 1}}},
      {"2", true, 0.f, 80, 0.0, {{36, 1}, {72, 2}}},
      {"3", true, 0.f, 330, 0.0, {{161, 1}, {321, 2}}},  // 2.667 s is 160.02 frames
      {"1", true, 0.5f, 100, 0.0, {{30, 1}, {90, 2}}},
      {"1", false, 1.f, 3, 0.0, {{1, 1}}},                 // started at its end: completes at once
      {"2", true, 0.f, 1, 2.0, {{1, 1}, {1, 2}, {1, 3}}},  // one update across three ends
      {"2", false, 0.f, 2, 2.0, {{1, 1}}},
  };
  for (const auto& c : cases) {
    AnimationState state(testing::testRig());
    state.setAnimation(1, c.name, c.loop, c.start);
    auto got = run(state, c.frames, c.oneUpdate);
    std::vector<std::pair<int, int>> pairs;
    for (auto g : got) pairs.push_back({g.frame, g.loops});
    EXPECT_EQ(pairs, c.expected) << c.name << (c.loop ? " looping" : " once") << " from "
                                 << c.start;
  }
}

TEST(AnimationState, EntryTimesAndTheirLimits) {
  AnimationState state(testing::testRig());
  auto entry = state.setAnimation(0, "3", false, 99.f);
  ASSERT_TRUE(entry);
  EXPECT_FLOAT_EQ(entry->trackTime(), 2.667f);  // clamped to the end
  entry = state.setAnimation(0, "3", true, 1.5f);
  EXPECT_FLOAT_EQ(entry->animationTime(), 1.5f);
  run(state, 120);  // 2 s more: 3.5 s in
  EXPECT_NEAR(entry->trackTime(), 3.5f, 1e-4f);
  EXPECT_NEAR(entry->animationTime(), 3.5f - 2.667f, 1e-4f);
  EXPECT_TRUE(state.isPlaying(0, "3"));
  EXPECT_FALSE(state.isPlaying(1, "3"));

  auto once = state.setAnimation(2, "1", false);
  run(state, 90);
  EXPECT_FLOAT_EQ(once->animationTime(), 1.f);  // holds its end
  EXPECT_GT(once->trackTime(), 1.4f);           // while the track time grows

  // Unknown names and tracks set nothing and keep what plays.
  EXPECT_FALSE(state.setAnimation(2, "nope", true));
  EXPECT_FALSE(state.setAnimation(64, "1", true));
  EXPECT_TRUE(once.alive());
}

TEST(AnimationState, ClearingOrReplacingRaisesNothing) {
  AnimationState state(testing::testRig());
  auto first = state.setAnimation(3, "1", true);
  run(state, 59);
  state.setAnimation(3, "1", true);  // replaced just before its end
  EXPECT_FALSE(first.alive());
  EXPECT_TRUE(run(state, 59).empty());
  state.clearTrack(3);
  state.setAnimation(4, "2", true);
  state.clearTracks();
  EXPECT_TRUE(run(state, 200).empty());
}

TEST(AnimationState, TimeScalesMultiply) {
  AnimationState state(testing::testRig());
  state.timeScale = 2.f;
  auto entry = state.setAnimation(0, "1", true);
  entry->timeScale = 0.5f;
  EXPECT_EQ(run(state, 60).size(), 1u);
  state.timeScale = 0.f;
  run(state, 60);
  EXPECT_NEAR(entry->trackTime(), 1.f, 1e-5f);
}

TEST(AnimationState, QueuedEntriesTakeOverAndRaiseStartAndEnd) {
  AnimationState state(testing::testRig());
  state.setAnimation(0, "2", false);
  auto next = state.addAnimation(0, "1", true, 0.f);  // at the end of "2"
  std::vector<TrackEvent> events;
  std::vector<std::pair<TrackEvent::Type, std::string>> seen;
  for (int f = 0; f < 40; ++f) {
    events.clear();
    state.update(kFrameSeconds, events);
    for (auto& e : events)
      seen.push_back({e.type, e.type == TrackEvent::Type::Key ? e.name : e.animation});
  }
  using T = TrackEvent::Type;
  std::vector<std::pair<T, std::string>> expected = {
      {T::Start, "2"}, {T::Key, "step"}, {T::Complete, "2"}, {T::End, "2"}, {T::Start, "1"}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(state.isPlaying(0, "1"));
  EXPECT_NEAR(next->trackTime(), 4.f / 60.f, 1e-4f);  // 40 frames minus the 36 of "2"

  // On an empty track the delay passes first.
  auto late = state.addAnimation(5, "2", false, 0.5f);
  run(state, 30);
  EXPECT_FLOAT_EQ(late->trackTime(), 0.f);
  run(state, 6);
  EXPECT_NEAR(late->trackTime(), 0.1f, 1e-4f);
}

TEST(AnimationState, HigherTracksApplyOverLowerAndHoldWhenCleared) {
  auto data = testing::testRig();
  Skeleton skeleton(data);
  AnimationState state(data);
  state.setAnimation(0, "1", true, 0.5f);  // body up by 1
  state.apply(skeleton);
  EXPECT_FLOAT_EQ(skeleton.findBone("body")->y, 2.f);

  state.setAnimation(1, "2-2", true, 0.1f);  // body scale, stepped at 2
  state.setAnimation(2, "3", true, 1.5f);    // the arm's slot fades and loses its attachment
  state.apply(skeleton);
  EXPECT_FLOAT_EQ(skeleton.findBone("body")->scaleX, 2.f);
  Slot* arm = skeleton.findSlot("parts/arm");
  EXPECT_NEAR(arm->alpha(), 1.f - 1.5f / 2.667f, 1e-5f);
  EXPECT_EQ(skeleton.attachment(*arm), nullptr);

  state.clearTracks();
  skeleton.findBone("body")->setScaleX(5.f);
  state.apply(skeleton);  // nothing plays: the pose stays as it was left
  EXPECT_FLOAT_EQ(skeleton.findBone("body")->y, 2.f);
  EXPECT_FLOAT_EQ(skeleton.findBone("body")->scaleX, 5.f);
  skeleton.setToSetupPose();
  EXPECT_FLOAT_EQ(skeleton.findBone("body")->y, 1.f);
  EXPECT_NE(skeleton.attachment(*arm), nullptr);
}

TEST(AnimationState, EntriesMadeAfterTheLimitWaitAnUpdate) {
  AnimationState state(testing::testRig());
  uint64_t limit = AnimationState::latestSerial();
  auto entry = state.setAnimation(0, "1", true);
  std::vector<TrackEvent> events;
  state.update(0.5, events, limit);
  EXPECT_FLOAT_EQ(entry->trackTime(), 0.f);
  state.update(0.5, events, AnimationState::latestSerial());
  EXPECT_FLOAT_EQ(entry->trackTime(), 0.5f);
}

}  // namespace
}  // namespace engine
