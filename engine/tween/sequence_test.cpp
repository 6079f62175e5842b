/*
 * Plays sequences frame by frame and checks both the values shown and the moment each callback
 * runs. Labels are logged as name@frame, and sixty frames make a second, so 0.5 s is frame 30.
 * Tests that call world.frame(1.0) cross a whole timeline in one update, where order inside the
 * update is what counts. The cases go from placement and easing through nesting and loops to
 * callbacks that kill, remake or pause their own sequence.
 */
#include "engine/tween/sequence.h"

#include <gtest/gtest.h>

#include "engine/tween/tween_fixture.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

using tween_testing::Labels;
using tween_testing::near;
using tween_testing::Swatch;
using tween_testing::TweenFixture;

class SequenceTest : public TweenFixture {
 protected:
  // The fixture base is constructed before this member, so world is ready to use here.
  SceneObject* other = world.createObject("other");
};

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksKeepTheirTimes) {
  Vec3 seenByA;
  sequence()
      .append(moveXTo(obj, 10, 0.5f))   // 0 to 0.5
      .join(moveXTo(other, 10, 0.25f))  // with the one before
      .appendCallback([&] {             // 0.5
        // The move of y was added after this callback but ends at the same 0.5 s. It is still seen
        // finished, because all elements are rendered before any callback fires.
        seenByA = {obj->localPosition().x, other->localPosition().y};
        note("A")();
      })
      .appendInterval(0.5f)                     // to 1
      .appendCallback(note("B"))                // 1
      .insert(0.25f, moveYTo(other, 5, 0.25f))  // 0.25 to 0.5
      .insertCallback(0.25f, note("C"))         // 0.25
      .onComplete(note("done"));
  frames(15);
  EXPECT_EQ(other->localPosition().x, 10.f);
  frames(45);
  // B sits at the very end of the timeline, so it runs in the same frame as the completion, and
  // before it.
  EXPECT_EQ(log, (Labels{"C@15", "A@30", "B@60", "done@60"}));
  EXPECT_EQ(seenByA, (Vec3{10, 5})) << "a callback sees the values of its moment";
}

TEST_F(SequenceTest, CallbacksAtOneTimeRunInInsertionOrderACrossingInTimeOrder) {
  // An appended callback goes at the current length, here 0.5 from the latest callback, so three
  // of the four share one time.
  sequence()
      .insertCallback(0.5f, note("late"))
      .insertCallback(0.1f, note("early"))
      .insertCallback(0.5f, note("late too"))
      .appendCallback(note("last"));
  world.frame(1.0);
  EXPECT_EQ(log, (Labels{"early@1", "late@1", "late too@1", "last@1"}));
}

TEST_F(SequenceTest, ItsEaseShapesTheWholeTimelineWhileCallbacksKeepTheirTimes) {
  sequence().append(moveXTo(obj, 100, 1.f)).appendCallback(note("end")).setEase(Ease::OutBack);
  frames(30);
  // OutBack gives about 1.0877 at half time, so x is near 108.8. The tween may pass its end
  // because it ends where the timeline does.
  EXPECT_NEAR(obj->localPosition().x, 100.f * evaluateEase(Ease::OutBack, 0.5f), 1e-3f)
      << "overshoots with its sequence";
  frames(29);
  // The eased motion has already been past the end of the timeline, yet the callback waits for the
  // real 1 s.
  EXPECT_TRUE(log.empty());
  frames(1);
  EXPECT_EQ(log, (Labels{"end@60"}));
  EXPECT_EQ(obj->localPosition().x, 100.f);

  // Two halves under one curve: half the time is a sixteenth of the timeline for InQuart.
  obj->setLocalPosition(Vec2{0, 0});
  sequence().append(moveXTo(obj, 10, 0.5f)).append(moveYTo(obj, 10, 0.5f)).setEase(Ease::InQuart);
  frames(30);
  // InQuart at 0.5 is 0.0625, so the shaped time is 0.0625 s: an eighth of the first tween, x =
  // 1.25, with the second not begun.
  EXPECT_TRUE(near(obj->localPosition(), {1.25f, 0}));
  frames(30);
  EXPECT_EQ(obj->localPosition(), (Vec3{10, 10}));
}

TEST_F(SequenceTest, NestedSequencesPlayOnTheirParentsTimeline) {
  Sequence& inner = sequence();
  inner.append(moveXTo(obj, 10, 0.5f)).appendCallback(note("inner"));
  // One loop lasts 0.25 + 0.5 = 0.75 s, or 45 frames. Frame 44 is therefore 29 frames into the
  // inner tween's 30.
  sequence().appendInterval(0.25f).append(inner).appendCallback(note("outer")).setLoops(2);
  frames(44);
  EXPECT_NEAR(obj->localPosition().x, 10.f * 29.f / 30.f, 1e-3f);
  frames(16);  // the second loop, a quarter second in: back to the first start
  EXPECT_NEAR(obj->localPosition().x, 0.f, 1e-4f);
  frames(15);
  // Frame 75 is 30 frames into the second loop, and 15 of them belong to the inner tween: halfway.
  EXPECT_NEAR(obj->localPosition().x, 5.f, 1e-3f);
  frames(15);
  EXPECT_EQ(log, (Labels{"inner@45", "outer@45", "inner@90", "outer@90"}));
}

TEST_F(SequenceTest, ANestedSequenceLoopsInsideItsParent) {
  Sequence& inner = sequence();
  inner.appendCallback(note("tick")).append(moveXTo(obj, 10, 0.5f)).setLoops(2);
  sequence().append(inner).appendCallback(note("outer"));
  // At 0.75 s the inner sequence is 0.25 s into its second pass, so x is 5 again.
  frames(45);
  EXPECT_NEAR(obj->localPosition().x, 5.f, 1e-3f);
  frames(15);
  EXPECT_EQ(obj->localPosition().x, 10.f);
  // The callback at time 0 runs in the first update and again when the second pass starts at 0.5
  // s. At 1 s no further pass begins, so there is no tick@60.
  EXPECT_EQ(log, (Labels{"tick@1", "tick@30", "outer@60"}));
}

TEST_F(SequenceTest, LoopsRestartAndRunTimeZeroCallbacksAtEveryLoopStart) {
  std::vector<float> seen;
  int steps = 0;
  sequence()
      .appendCallback([&] {
        seen.push_back(obj->localPosition().x);
        note("begin")();
      })
      .append(moveXTo(obj, 10, 0.5f))
      .setLoops(3)
      .onStep([&] { ++steps; })
      .onComplete(note("done"));
  frames(90);
  // A new loop begins in the same update that ends the one before, so begin shares frames 30 and
  // 60. The third end completes instead of beginning again.
  EXPECT_EQ(log, (Labels{"begin@1", "begin@30", "begin@60", "done@90"}));
  // Each loop start puts the start values back before its callback runs, although x had just
  // reached 10.
  EXPECT_EQ(seen, (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(steps, 3);

  // Nothing but a callback, endless: once per update, never complete.
  int runs = 0;
  // A timeline of zero length would loop forever inside one update, so an endless one is held to
  // one pass per update.
  Ref<Tween> endless = &sequence().appendCallback([&] { ++runs; }).setLoops(-1);
  endless->onComplete(note("never"));
  frames(5);
  EXPECT_EQ(runs, 5);
  EXPECT_TRUE(endless);
}

TEST_F(SequenceTest, AKilledSequenceRunsNoFurtherCallbacksEvenInTheSameUpdate) {
  sequence()
      .appendCallback(note("a"))
      .appendInterval(0.1f)
      .appendCallback([&] {
        note("b")();
        killTweens(7);
      })
      .appendInterval(0.1f)
      .appendCallback(note("c"))
      .setId(7)
      .onComplete(note("done"));
  // One update crosses 0.1 s and 0.2 s; the kill at 0.1 s must stop c and the completion.
  world.frame(1.0);
  EXPECT_EQ(log, (Labels{"a@1", "b@1"}));

  // The same from a destroy of a tween's target, inside the sequence's own callback.
  log.clear();
  // The callback at time 0 destroys the target of a tween that is still to play, which ends the
  // whole sequence without a callback.
  sequence()
      .appendCallback([&] { world.destroy(obj); })
      .append(moveXTo(obj, 10, 0.5f))
      .appendCallback(note("never"));
  frames(60);
  EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, ACallbackMayRemakeItsSequenceUnderItsOwnId) {
  int made = 1;
  std::function<void()> again = [&] {
    note("again")();
    killTweens(7);
    // made is 1, 2 and 3 at the three runs, so the first two make a successor and the third does
    // not.
    if (made++ < 3) sequence().appendInterval(0.5f).appendCallback(again).setId(7);
  };
  sequence().appendInterval(0.5f).appendCallback(again).setId(7);
  frames(120);
  // A sequence made during frame 30 gets its first update in frame 31, which puts its callback at
  // frame 60.
  EXPECT_EQ(log, (Labels{"again@30", "again@60", "again@90"}));
  EXPECT_FALSE(isTweenRunning(7));
}

TEST_F(SequenceTest, PausingItselfInACallbackHoldsTheRestUntilPlay) {
  sequence()
      .appendCallback([&] {
        note("a")();
        pauseTweens(3);
      })
      .appendCallback(note("b"))
      .appendInterval(0.5f)
      .appendCallback(note("c"))
      .setId(3);
  frames(5);
  EXPECT_EQ(log, (Labels{"a@1"}));
  EXPECT_TRUE(isTweenRunning(3));
  playTweens(3);
  frames(30);
  // The pause keeps the playhead at 0, so b runs in the first update after play, frame 6. c needs
  // 30 updates from there and comes at frame 35.
  EXPECT_EQ(log, (Labels{"a@1", "b@6", "c@35"}));
}

TEST_F(SequenceTest, CompleteAppliesEndValuesInOrderAndSkipsInnerCallbacks) {
  sequence()
      .append(moveXTo(obj, 10, 0.5f))
      .appendCallback(note("inner"))
      .append(moveXTo(obj, 20, 0.5f))
      .append(scaleTo(obj, 3.f, 0.5f))
      .setId(9)
      .onComplete(note("done"));
  frames(10);
  EXPECT_EQ(completeTweens(9), 1);
  // Both moves write x; end values are applied in timeline order, so the later 20 stays.
  EXPECT_EQ(obj->localPosition().x, 20.f);
  EXPECT_EQ(obj->localScale(), (Vec3{3, 3, 3}));
  EXPECT_EQ(log, (Labels{"done@10"}));
  EXPECT_FALSE(isTweenRunning(9));
}

TEST_F(SequenceTest, AZeroLengthElementAppliesWhenThePlayheadReachesIt) {
  auto* swatch = obj->addComponent<Swatch>();
  swatch->color.a = 0;
  sequence().append(fadeTo(swatch, 1, 0.5f)).append(fadeTo(swatch, 0.3f, 0)).appendInterval(0.5f);
  EXPECT_EQ(swatch->color.a, 0.f) << "not at its making, unlike a zero-length tween alone";
  frames(15);
  EXPECT_NEAR(swatch->color.a, 0.5f, 1e-4f);
  frames(15);
  // Both fades are due at 0.5 s; the zero-length one comes later in the list, so its 0.3 is
  // written last.
  EXPECT_EQ(swatch->color.a, 0.3f);
}

TEST_F(SequenceTest, InnerTweensKeepTheirOwnCallbacksAtTheirTimes) {
  sequence()
      .insert(0.25f, moveXTo(obj, 10, 0.5f).onStart(note("start")).onComplete(note("end")))
      .prepend(moveYTo(other, 5, 0.5f));
  frames(30);
  EXPECT_EQ(other->localPosition().y, 5.f) << "the prepended one plays first";
  EXPECT_EQ(obj->localPosition().x, 0.f);
  frames(45);
  // Prepending 0.5 s moves the start from 0.25 to 0.75 s, frame 45, and the end to 1.25 s, frame
  // 75.
  EXPECT_EQ(log, (Labels{"start@45", "end@75"}));
  EXPECT_EQ(obj->localPosition().x, 10.f);
}

}  // namespace
}  // namespace engine
