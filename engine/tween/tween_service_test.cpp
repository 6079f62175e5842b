/*
 * Drives whole worlds frame by frame and checks how tweens are found, controlled and ended: by id
 * or target, together with the objects they depend on, and after input that cannot work. The
 * expected numbers rest on frames of 1/60 s, so a one-second move of 10 stands at 2.5 after 15
 * frames. In the fixture tests note() logs a label with the frame it ran in, so one comparison
 * checks both order and timing.
 */
#include "engine/tween/tween_service.h"

#include <gtest/gtest.h>

#include "engine/tween/tween_fixture.h"
#include "engine/tween/tweens.h"

namespace engine {
namespace {

using tween_testing::Labels;
using tween_testing::Swatch;
using tween_testing::TweenFixture;

class TweenServiceTest : public TweenFixture {
 protected:
  SceneObject* other = world.createObject("other");
};

// Each operation through each way of naming a tween: the int id, the string id, the target.
TEST(TweenControlTest, ByIntIdStringIdAndTarget) {
  enum class Way { IntId, StringId, Target };
  for (Way way : {Way::IntId, Way::StringId, Way::Target}) {
    World world;
    auto* a = world.createObject("a");
    auto* b = world.createObject("b");
    std::vector<std::string> done;
    // Both ids go on one tween, so setting the string must not displace the int: each form of
    // selector has to find the same tween.
    auto make = [&](SceneObject* o, int id, const char* text, float seconds) {
      return Ref<Tween>(&moveXTo(o, 10, seconds).setId(id).setId(text).onComplete([&done, text] {
        done.push_back(text);
      }));
    };
    make(a, 5, "bb1", 1.f);
    make(b, 6, "bb2", 2.f);
    // Built once and used again after the first tween is gone. It matches by value, so it also
    // finds the later tween with the same ids and target.
    TweenSelector which = way == Way::IntId      ? TweenSelector(5)
                          : way == Way::StringId ? TweenSelector("bb1")
                                                 : TweenSelector(a);
    const std::string as = "by way " + std::to_string(int(way));
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) world.frame();
    };

    EXPECT_TRUE(isTweenRunning(which)) << as;
    frames(15);
    EXPECT_EQ(pauseTweens(which), 1) << as;
    frames(15);
    EXPECT_TRUE(isTweenRunning(which)) << as << ": paused is alive";
    // a was paused after 15 of its 60 frames and b has run 30 of its 120, so both stand at 2.5. A
    // pause that reached b too would have left it at 1.25.
    EXPECT_FLOAT_EQ(a->localPosition().x, 2.5f) << as;
    EXPECT_FLOAT_EQ(b->localPosition().x, 2.5f) << as;
    playTweens(which);
    frames(15);
    EXPECT_FLOAT_EQ(a->localPosition().x, 5.f) << as;

    EXPECT_EQ(restartTweens(which), 1) << as;
    EXPECT_EQ(a->localPosition().x, 0.f) << as << ": back to the captured start at once";
    frames(30);
    EXPECT_NEAR(a->localPosition().x, 5.f, 1e-4f) << as;

    // Completing jumps to the end and runs the callback inside the call. b has had 75 of its 120
    // frames here, so bb2 is not in the list yet.
    EXPECT_EQ(completeTweens(which), 1) << as;
    EXPECT_EQ(a->localPosition().x, 10.f) << as;
    EXPECT_EQ(done, (std::vector<std::string>{"bb1"})) << as;
    EXPECT_FALSE(isTweenRunning(which)) << as;

    make(a, 5, "bb1", 1.f);
    EXPECT_EQ(killTweens(which), 1) << as;
    // Takes b to 165 frames, past its 120, so bb2 appears while the killed tween adds no second
    // bb1.
    frames(90);
    EXPECT_EQ(done, (std::vector<std::string>{"bb1", "bb2"})) << as << ": a kill runs nothing";
    EXPECT_EQ(a->localPosition().x, 10.f) << as;
    EXPECT_EQ(killTweens(which), 0) << as << ": no match, no-op";
  }
}

TEST_F(TweenServiceTest, ListsKeepCreationOrderAndSeeOnlyTopLevelTweens) {
  enum class TweenId { Bar = 1 };
  // The enum value and the int 1 are the same id, so all three tweens answer to TweenId::Bar.
  Ref<Tween> first = &moveXTo(obj, 10, 1.f).setId(TweenId::Bar);
  Ref<Tween> second = &scaleTo(obj, 2.f, 1.f).setId(1);
  Ref<Tween> third = &moveXTo(other, 10, 1.f).setId(1);
  sequence().append(moveYTo(other, 3, 1.f).setId(42)).setTarget(other);
  EXPECT_EQ(tweensOf(TweenId::Bar), (std::vector<Ref<Tween>>{first, second, third}));
  EXPECT_EQ(firstTweenOf(obj), first);
  first->kill();
  EXPECT_EQ(firstTweenOf(obj), second);
  EXPECT_FALSE(isTweenRunning(42)) << "an id inside a sequence serves nothing";
  // The third move and the sequence. The move nested in the sequence has the same target but is
  // not counted.
  EXPECT_EQ(tweensOf(other).size(), 2u);
  EXPECT_FALSE(hasTweens(world.createObject("idle")));
}

TEST_F(TweenServiceTest, KillAllIsTracedAndFromACallbackStopsTheRunningSequence) {
  sequence()
      .appendCallback([&] {
        // Ends the sequence this callback belongs to, so the second callback, due in the same
        // frame, is skipped. The move made after the call survives: made in frame 1, it first
        // advances in frame 2 and ends its 30 frames at 31.
        killAllTweens();
        moveXTo(obj, 10, 0.5f).onComplete(note("made after"));
      })
      .appendCallback(note("never"));
  moveYTo(other, 10, 1.f).onComplete(note("killed"));
  frames(60);
  EXPECT_EQ(log, (Labels{"made after@31"}));
  EXPECT_EQ(world.trace().count("tweens_killed", {{"count", 2}}), 1u);
}

TEST_F(TweenServiceTest, KillWithCompleteRunsTheCompletionOnce) {
  moveXTo(obj, 10, 1.f).setId(2).onComplete(note("done"));
  // The completion runs inside the call, before the first frame, hence done@0. The two frames that
  // follow must not add another.
  EXPECT_EQ(killTweens(2, true), 1);
  EXPECT_EQ(obj->localPosition().x, 10.f);
  frames(2);
  EXPECT_EQ(log, (Labels{"done@0"}));
}

// A tween dies at the destroy call of its target, its owner or any target inside it, silently.
TEST(TweenBindingTest, TweensDieSilentlyWithTheirObjects) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject* doomed, SceneObject* spare, std::vector<int>& ran)>
        make;
    float spareX;  // where the spare object stays
  };
  const Case cases[] = {
      {"target",
       [](World&, SceneObject* doomed, SceneObject*, std::vector<int>& ran) {
         moveXTo(doomed, 10, 1.f).setId(1).onComplete([&ran] { ran.push_back(1); });
       },
       0.f},
      {"owner",
       [](World&, SceneObject* doomed, SceneObject* spare, std::vector<int>& ran) {
         // onUpdate also runs while doomed is alive, which is why ran is cleared just before the
         // destroy. Ten of 60 frames bring spare to 10 / 6.
         moveXTo(spare, 10, 1.f).setOwner(doomed).setId(1).onUpdate([&ran] { ran.push_back(1); });
       },
       10.f / 6.f},
      {"parent of the target",
       [](World& w, SceneObject* doomed, SceneObject*, std::vector<int>& ran) {
         auto* child = w.createObject("child", doomed);
         scaleTo(child, 2.f, 1.f).setId(1).onComplete([&ran] { ran.push_back(1); });
       },
       0.f},
      {"target inside a sequence",
       [](World&, SceneObject* doomed, SceneObject* spare, std::vector<int>& ran) {
         // The move of doomed would begin after 30 frames and is still waiting at frame 10, yet
         // its loss ends the whole sequence. spare has had 10 of its 30 frames and stays at 10 /
         // 3.
         sequence()
             .append(moveXTo(spare, 10, 0.5f))
             .append(moveXTo(doomed, 10, 0.5f))
             .appendCallback([&ran] { ran.push_back(1); })
             .setId(1);
       },
       10.f / 3.f},
  };
  for (const auto& c : cases) {
    World world;
    auto* doomed = world.createObject("doomed");
    auto* spare = world.createObject("spare");
    std::vector<int> ran;
    c.make(world, doomed, spare, ran);
    for (int i = 0; i < 10; ++i) world.frame();
    ran.clear();
    world.destroy(doomed);
    EXPECT_FALSE(isTweenRunning(1)) << c.name << ": dead at the destroy call";
    for (int i = 0; i < 90; ++i) world.frame();
    EXPECT_TRUE(ran.empty()) << c.name;
    EXPECT_NEAR(spare->localPosition().x, c.spareX, 1e-4f) << c.name << ": left where it was";
  }
}

// A component destroyed alone tells no one; its tweens end before anything of them runs again.
TEST_F(TweenServiceTest, TweensDieWithTheComponentTheyBelongTo) {
  auto* swatch = obj->addComponent<Swatch>();
  Ref<Tween> fade = &fadeTo(swatch, 0, 1.f);
  auto* game = other->addComponent<Component>();
  Ref<Tween> owned = &moveXTo(obj, 10, 1.f).setOwner(game).onUpdate(note("owned"));
  // Runs after owned within frame 1, so owned still logs one update before game is destroyed. In
  // frame 2 owned ends without another.
  sequence()
      .appendCallback([&] { world.destroy(game); })
      .appendCallback(note("never"))
      .setOwner(game);
  frames(1);
  EXPECT_EQ(log, (Labels{"owned@1"}));
  frames(1);
  EXPECT_FALSE(owned);
  world.destroy(swatch);
  frames(1);
  EXPECT_FALSE(fade);
  EXPECT_EQ(log, (Labels{"owned@1"}));
}

TEST_F(TweenServiceTest, DefaultEaseIsOneSettingForTweensWhileSequencesStayLinear) {
  EXPECT_EQ(defaultEase(), Ease::Linear);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75. Easing the sequence as well would give 1 - 0.25
  // * 0.25 = 0.9375 and put other at 9.375.
  setDefaultEase(Ease::OutQuad);
  moveXTo(obj, 10, 1.f);
  sequence().append(moveXTo(other, 10, 1.f));
  frames(30);
  EXPECT_NEAR(obj->localPosition().x, 7.5f, 1e-3f);
  EXPECT_NEAR(other->localPosition().x, 7.5f, 1e-3f) << "eased once, by its tween";
}

TEST_F(TweenServiceTest, RestartGoesBackToTheStartWithItsDelay) {
  // The delay takes 15 frames, so after 30 the move has had 15 of its own 30 and stands at 5.
  sequence().append(moveXTo(obj, 10, 0.5f)).setDelay(0.25f).setId(4);
  frames(30);
  EXPECT_NEAR(obj->localPosition().x, 5.f, 1e-4f);
  restartTweens(4);
  EXPECT_EQ(obj->localPosition().x, 0.f);
  frames(14);
  EXPECT_EQ(obj->localPosition().x, 0.f) << "in its delay again";
  frames(16);
  EXPECT_NEAR(obj->localPosition().x, 5.f, 1e-4f);
}

TEST_F(TweenServiceTest, BadInputGivesADeadTweenAndBadNestingIsRefused) {
  // The dead tween still accepts the chained calls, so callers need no null check, but its id is
  // not found and its callback does not run.
  Tween& none = moveTo(nullptr, {1, 1}, 1.f).setId(3).onComplete(note("never"));
  EXPECT_FALSE(none.isRunning());
  EXPECT_FALSE(isTweenRunning(3));
  auto* plain = obj->addComponent<Component>();
  EXPECT_FALSE(fadeTo(plain, 0, 1.f).isRunning()) << "nothing coloured to fade";

  Tween& move = moveXTo(obj, 10, 0.5f);
  Sequence& seq = sequence();
  // The first append is the one that counts; taking move twice would make the duration 1 second.
  seq.append(move).append(move).append(seq).append(none);
  EXPECT_EQ(seq.duration(), 0.5f) << "one place per tween; itself and dead ones refused";
  Tween& played = moveYTo(obj, 1, 1.f);
  frames(1);
  sequence().append(played);
  EXPECT_TRUE(played.isRunning() && !played.isNested()) << "a tween that played stays alone";
  frames(60);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace engine
