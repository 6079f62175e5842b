/*
 * Checks the motion of single tweens: the value each kind ends on, the frame it ends in, and how
 * delay, loops, time scales and relative ends change that. Durations are picked to be whole
 * numbers of 1/60 s frames, 0.5 s being 30, so a test can step to the frame before an event and
 * then onto it. End values are compared exactly and values on the way with a tolerance. Log
 * entries read label@frame, counted from the start of the test's world.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/tween/tween_fixture.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

using tween_testing::Labels;
using tween_testing::near;
using tween_testing::Swatch;
using tween_testing::TweenFixture;

// Every kind, along every ease the system names: not a frame early, exact at the last one.
TEST(TweenKindsTest, EndStatesAndDurationsPerKindAndEase) {
  // A fresh world with one object of known state. The parent's offset and scale make local and
  // world positions differ, so a tween that mixes them up ends on the wrong value. The members
  // depend on their order: parent needs world, and obj needs both.
  struct Scene {
    World world;
    SceneObject* parent = world.createObject("parent");
    SceneObject* obj = world.createObject("obj", parent);
    Swatch* swatch = obj->addComponent<Swatch>();
    float value = 0;
    Vec2 value2{1, 2};
    Vec3 value3{1, 2, 3};
    Scene() {
      parent->setLocalPosition(Vec3{100, 0, 0});
      parent->setLocalScale(2.f);
      obj->setLocalPosition(Vec3{10, 20, 5});
      swatch->color = {1, 1, 1, 1};
    }
    Vec3 at() const { return obj->localPosition(); }
    Vec3 scale() const { return obj->localScale(); }
    // The raw angle is not wrapped into one turn, so 370 and 10 stay different and show which way
    // a turn went.
    Vec3 angle() const { return {obj->localEulerRaw().z, 0}; }
    Vec3 rgb() const { return {swatch->color.r, swatch->color.g, swatch->color.b}; }
  };
  // One row of the table: make starts the tween, read picks out what it changes, and end is the
  // exact value read must give after the last frame. Values that are not vectors are packed into a
  // Vec3, with zeros in the unused parts.
  struct Kind {
    const char* name;
    std::function<Tween&(Scene&)> make;
    std::function<Vec3(const Scene&)> read;
    Vec3 end;
  };
  const float d = 0.5f;
  auto pos = [](const Scene& s) { return s.at(); };
  auto scale = [](const Scene& s) { return s.scale(); };
  auto angle = [](const Scene& s) { return s.angle(); };
  // The starting angle has to be set before rotateTo. The inner lambda copies the angles and the
  // mode because it runs after turnFrom has returned.
  auto turnFrom = [d](float from, float to, RotateMode mode) {
    return [=](Scene& s) -> Tween& {
      s.obj->setLocalRotationZ(from);
      return rotateTo(s.obj, to, d, mode);
    };
  };
  const std::vector<Kind> kinds = {
      {"move",
       [&](Scene& s) -> Tween& {
         return moveTo(s.obj, {-50, 80}, d);
       },
       pos,
       {-50, 80, 5}},
      {"move x", [&](Scene& s) -> Tween& { return moveXTo(s.obj, 7, d); }, pos, {7, 20, 5}},
      {"move y", [&](Scene& s) -> Tween& { return moveYTo(s.obj, -3, d); }, pos, {10, -3, 5}},
      {"move relative",
       [&](Scene& s) -> Tween& {
         // Relative adds to the start: (10, 20) plus (1, -1) is (11, 19). z keeps its 5, as in the
         // other moves.
         return moveTo(s.obj, {1, -1}, d).setRelative();
       },
       pos,
       {11, 19, 5}},
      // Under a parent at (100, 0) scaled 2: world (300, 40) is local (100, 20).
      {"move world",
       [&](Scene& s) -> Tween& {
         return moveWorldTo(s.obj, {300, 40}, d);
       },
       pos,
       {100, 20, 5}},
      {"scale", [&](Scene& s) -> Tween& { return scaleTo(s.obj, 3.f, d); }, scale, {3, 3, 3}},
      {"scale xy",
       [&](Scene& s) -> Tween& {
         // z stays at 1 here, while the single-number form of scaleTo above changes all three
         // axes.
         return scaleTo(s.obj, Vec2{2, 4}, d);
       },
       scale,
       {2, 4, 1}},
      {"scale x", [&](Scene& s) -> Tween& { return scaleXTo(s.obj, 5, d); }, scale, {5, 1, 1}},
      {"scale y", [&](Scene& s) -> Tween& { return scaleYTo(s.obj, 6, d); }, scale, {1, 6, 1}},
      {"turn full", turnFrom(0, 360, RotateMode::Direct), angle, {360, 0}},
      {"turn to -360", turnFrom(30, -360, RotateMode::Direct), angle, {-360, 0}},
      {"turn -10 to 20", turnFrom(-10, 20, RotateMode::Direct), angle, {20, 0}},
      {"turn shortest up", turnFrom(350, 10, RotateMode::Shortest), angle, {370, 0}},
      {"turn shortest down", turnFrom(10, 350, RotateMode::Shortest), angle, {-10, 0}},
      {"turn by 1080", turnFrom(15, 1080, RotateMode::Relative), angle, {1095, 0}},
      {"turn by -180", turnFrom(15, -180, RotateMode::Relative), angle, {-165, 0}},
      {"jump",
       [&](Scene& s) -> Tween& {
         // At the end of the last jump the arc is back at height 0, so y lands exactly on 20
         // whatever the power.
         return jumpTo(s.obj, {60, 20}, 30, 2, d);
       },
       pos,
       {60, 20, 5}},
      {"jump down",
       [&](Scene& s) -> Tween& {
         return jumpTo(s.obj, {-8, 0}, -15, 1, d);
       },
       pos,
       {-8, 0, 5}},
      {"colour",
       [&](Scene& s) -> Tween& {
         return colorTo(s.swatch, {0.2f, 0.4f, 0.6f, 0.8f}, d);
       },
       [](const Scene& s) { return s.rgb(); },
       {0.2f, 0.4f, 0.6f}},
      {"colour alpha",
       [&](Scene& s) -> Tween& {
         return colorTo(s.swatch, {0, 0, 0, 0.8f}, d);
       },
       [](const Scene& s) {
         return Vec3{s.swatch->color.a, 0};
       },
       {0.8f, 0}},
      {"fade",
       [&](Scene& s) -> Tween& { return fadeTo(s.swatch, 0.25f, d); },
       [](const Scene& s) {
         // Red is read next to alpha to show that a fade leaves the rest of the colour alone.
         return Vec3{s.swatch->color.a, s.swatch->color.r};
       },
       {0.25f, 1}},
      {"float",
       [&](Scene& s) -> Tween& {
         // Both lambdas hold the scene by reference, so it has to live for as long as the tween
         // can run.
         return tweenTo([&s] { return s.value; }, [&s](float v) { s.value = v; }, 7.5f, d);
       },
       [](const Scene& s) {
         return Vec3{s.value, 0};
       },
       {7.5f, 0}},
      {"vec2",
       [&](Scene& s) -> Tween& {
         return tweenTo([&s] { return s.value2; }, [&s](Vec2 v) { s.value2 = v; }, Vec2{-4, 9}, d);
       },
       [](const Scene& s) { return Vec3{s.value2}; },
       {-4, 9}},
      {"vec3",
       [&](Scene& s) -> Tween& {
         return tweenTo([&s] { return s.value3; }, [&s](Vec3 v) { s.value3 = v; }, Vec3{0, 0, 1},
                        d);
       },
       [](const Scene& s) { return s.value3; },
       {0, 0, 1}},
  };
  // The set includes curves that overshoot or swing before they settle. Each must give exactly 1
  // at the end, because the blend returns the asked value untouched for 1 alone.
  const Ease eases[] = {Ease::Linear,  Ease::OutBack,   Ease::OutElastic, Ease::InExpo,
                        Ease::InQuart, Ease::OutBounce, Ease::InOutSine};
  for (const auto& kind : kinds) {
    for (Ease ease : eases) {
      Scene s;
      Ref<Tween> tween = &kind.make(s).setEase(ease);
      // d is 30 frames, so after 29 the tween must still be alive and the next frame must end it.
      for (int i = 0; i < 29; ++i) s.world.frame();
      ASSERT_TRUE(tween) << kind.name << " / " << easeName(ease) << " ended early";
      s.world.frame();
      EXPECT_FALSE(tween) << kind.name << " / " << easeName(ease) << " still runs";
      Vec3 got = kind.read(s);
      // The comparison is exact; near() only supplies the text of the failure message.
      EXPECT_EQ(got, kind.end) << kind.name << " / " << easeName(ease) << ": "
                               << near(got, kind.end, 0).message();
    }
  }
}

// Which way a turn goes: the angle half way.
TEST(TweenKindsTest, TurnsHalfWay) {
  struct Case {
    float from, to;
    RotateMode mode;
    float halfWay;
  };
  // From 350 to 10, Direct goes back through 180, while Shortest adds 20, ends at 370 and is at
  // 360 half way. From 90 to 270 both ways are equally long and the turn goes up through 180;
  // going down would pass 0.
  const Case cases[] = {
      {0, 360, RotateMode::Direct, 180},    {350, 10, RotateMode::Direct, 180},
      {350, 10, RotateMode::Shortest, 360}, {10, -20, RotateMode::Direct, -5},
      {0, 1080, RotateMode::Relative, 540}, {90, 270, RotateMode::Shortest, 180},
  };
  for (const auto& c : cases) {
    World world;
    auto* o = world.createObject("o");
    o->setLocalRotationZ(c.from);
    rotateTo(o, c.to, 1.f, c.mode);
    for (int i = 0; i < 30; ++i) world.frame();
    EXPECT_NEAR(o->localEulerRaw().z, c.halfWay, 1e-3f) << c.from << " -> " << c.to;
  }
}

class TweenTest : public TweenFixture {};

TEST_F(TweenTest, JumpsPeakAtTheirPowerAndDipWhenNegative) {
  obj->setLocalPosition(Vec2{0, 20});
  jumpTo(obj, {60, 20}, -300, 1, 1.f);
  frames(30);
  // Half way the straight line is at (30, 20) and the arc adds the full power of -300, which gives
  // y = -280.
  EXPECT_TRUE(near(obj->localPosition(), {30, -280}));
  frames(30);
  EXPECT_EQ(obj->localPosition(), (Vec3{60, 20}));

  obj->setLocalPosition(Vec2{0, 0});
  jumpTo(obj, {60, 0}, 10, 3, 1.f);
  frames(10);  // a sixth of the way: the top of the first of three jumps
  // e is 1/6, so three jumps make 0.5 of a hop: x is 60 / 6 = 10 and the height is 10 * 4 * 0.5 *
  // 0.5 = 10.
  EXPECT_TRUE(near(obj->localPosition(), {10, 10}));
}

TEST_F(TweenTest, AJumpInPlaceLeavesXToAMoveAtTheSameTime) {
  obj->setLocalPosition(Vec2{10, 20});
  jumpTo(obj, {10, 20}, 50, 1, 1.f);
  // Made second, yet the result does not hang on the order: the jump starts and ends at x = 10 and
  // so does not write x. Half way x is 10 + 50 = 60, and y is 20 plus the full power of 50.
  moveXTo(obj, 110, 1.f);
  frames(30);
  EXPECT_TRUE(near(obj->localPosition(), {60, 70}));
  frames(30);
  EXPECT_EQ(obj->localPosition(), (Vec3{110, 20}));
}

TEST_F(TweenTest, NewTweensFirstMoveInTheNextTweenPhaseWithTheWholeFrame) {
  moveXTo(obj, 60, 1.f);
  EXPECT_EQ(obj->localPosition().x, 0.f) << "nothing moves inside the call";
  frames(1);
  EXPECT_NEAR(obj->localPosition().x, 1.f, 1e-4f);

  // Made inside a callback of the tween phase: it waits for the next one.
  auto* other = world.createObject("other");
  // The outer move starts after frame 1 and completes at frame 31. The inner one takes 10 frames,
  // so it first moves in frame 32 and completes at 41.
  moveYTo(obj, 1, 0.5f).onComplete([&] { moveXTo(other, 10, 1.f / 6.f).onComplete(note("b")); });
  frames(30);  // to frame 31, where the first completes
  EXPECT_EQ(other->localPosition().x, 0.f);
  frames(1);
  EXPECT_NEAR(other->localPosition().x, 1.f, 1e-4f);
  frames(9);
  EXPECT_EQ(log, (Labels{"b@41"}));
}

TEST_F(TweenTest, ZeroDurationAppliesInsideTheCallAndCompletesInTheNextPhase) {
  Ref<Tween> t = &moveTo(obj, {5, 6}, 0).onComplete(note("done"));
  EXPECT_EQ(obj->localPosition(), (Vec3{5, 6}));
  EXPECT_TRUE(t);
  EXPECT_TRUE(log.empty());
  frames(1);
  EXPECT_EQ(log, (Labels{"done@1"}));
  EXPECT_FALSE(t);

  // Negative durations and delays read as 0; set-up chained after the call still counts.
  moveTo(obj, {1, 1}, -2.f).setDelay(-1.f).setRelative();
  // The move first lands on (1, 1) inside the call. Turning relative has to take that back to (5,
  // 6) before adding, which gives (6, 7); adding to the landed value would give (2, 2).
  EXPECT_EQ(obj->localPosition(), (Vec3{6, 7}));
  // The end is shown before the delay is known, so setting the delay must put the old position
  // back.
  moveTo(obj, {0, 0}, 0).setDelay(0.5f);
  EXPECT_EQ(obj->localPosition(), (Vec3{6, 7})) << "a delayed one waits for its delay";
  frames(30);
  EXPECT_EQ(obj->localPosition(), (Vec3{0, 0}));
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayIsOver) {
  moveXTo(obj, 100, 0.5f).setDelay(0.5f).onStart(note("start"));
  frames(15);
  // Changed in the middle of the delay, so the move runs from 50 to 100 and is at 75 half way. A
  // start read at creation would give 50.
  obj->setLocalPosition(Vec2{50, 0});
  frames(15);
  EXPECT_EQ(log, (Labels{"start@30"}));
  frames(15);
  EXPECT_NEAR(obj->localPosition().x, 75.f, 1e-3f);
}

TEST_F(TweenTest, GameTimeStandsStillAtTimeScaleZeroUnscaledTimeRunsOn) {
  Ref<Tween> game = &moveXTo(obj, 10, 0.5f);
  auto* clock = world.createObject("clock");
  Ref<Tween> unscaled = &moveXTo(clock, 10, 0.5f).setUnscaledTime();
  world.time().setTimeScale(0);
  // More than three times the 30 frames the unscaled tween needs, while the other gains no time at
  // all and afterwards still needs its full 30.
  frames(100);
  EXPECT_EQ(obj->localPosition().x, 0.f);
  EXPECT_TRUE(game) << "a frozen tween still runs";
  EXPECT_FALSE(unscaled);
  EXPECT_EQ(clock->localPosition().x, 10.f);
  world.time().setTimeScale(1);
  frames(30);
  EXPECT_FALSE(game);
}

TEST_F(TweenTest, OwnTimeScaleMultipliesTheClockAndCanChangeAnyTime) {
  // At double speed 0.5 s pass in 15 frames, so frame 14 must find the tween alive and frame 15
  // must end it.
  Ref<Tween> fast = &moveXTo(obj, 10, 0.5f).setTimeScale(2.f).setId(4);
  frames(14);
  EXPECT_TRUE(fast);
  frames(1);
  EXPECT_FALSE(fast);

  moveXTo(obj, 0, 1.f).setId(4);
  frames(30);  // half way at scale 1
  // Half a second is left, and at half speed it takes 60 frames. The 30 frames already played keep
  // their progress.
  for (auto& t : tweensOf(4)) t->setTimeScale(0.5f);
  frames(59);
  EXPECT_TRUE(isTweenRunning(4));
  frames(1);
  EXPECT_FALSE(isTweenRunning(4));
}

TEST_F(TweenTest, LoopsOfEachType) {
  struct Case {
    int loops;
    LoopType type;
    float end;
  };
  // Yoyo plays odd loops backwards, so two loops end at the start and three at the end.
  // Incremental adds the whole change once per loop: 3 * 10 = 30.
  const Case cases[] = {{2, LoopType::Restart, 10},
                        {2, LoopType::Yoyo, 0},
                        {3, LoopType::Yoyo, 10},
                        {3, LoopType::Incremental, 30}};
  for (const auto& c : cases) {
    log.clear();
    obj->setLocalPosition(Vec2{0, 0});
    int steps = 0;
    moveXTo(obj, 10, 0.5f)
        .setLoops(c.loops, c.type)
        .onStep([&] { ++steps; })
        .onComplete(note("done"));
    // The world is shared by the cases and its frame count keeps rising, so the expected
    // completion frame is counted from here.
    uint64_t begin = frame();
    frames(30 * c.loops);
    EXPECT_EQ(obj->localPosition().x, c.end) << c.loops << " loops of type " << int(c.type);
    EXPECT_EQ(steps, c.loops);
    EXPECT_EQ(log, (Labels{"done@" + std::to_string(begin + 30 * c.loops)}));
  }
}

TEST_F(TweenTest, LoopsReuseTheFirstStartAndTheDelayComesOnce) {
  int steps = 0;
  Ref<Tween> t = &moveXTo(obj, 10, 0.5f).setDelay(0.5f).setLoops(-1).onStep([&] {
    ++steps;
    // Disturbs the object at each loop end. A loop that read its start again would run from 99
    // instead of 0.
    obj->setLocalPosition(Vec2{99, 0});
  });
  t->onComplete(note("done"));
  frames(30 + 30 + 15);
  EXPECT_EQ(steps, 1);
  EXPECT_NEAR(obj->localPosition().x, 5.f, 1e-3f) << "the second loop starts from the first start";
  // 675 frames in all, less 30 of delay, are 645, or 21.5 loops of 30: 21 steps.
  frames(30 * 20);
  EXPECT_EQ(steps, 21);
  EXPECT_TRUE(t) << "endless";
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine
