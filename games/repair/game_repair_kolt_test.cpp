// Kolt's sand transfer on the built "repairkolt" pack, reached by skipping the steps before it:
// the zones of a press, the rate that does not depend on the gauge (a hold from 40 takes 3 s),
// a release that stops both bars and the work sound, and one success however the presses and
// releases come.

#include "games/repair/game_repair_kolt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

// gage and sand are plain pointers taken once the sand step is reached, so they are good only
// while that step's objects live.
class KoltSandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.launch("RepairKolt")) << "the content build makes the packs";
    g = s.gameAs<GameRepairKolt>();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.skipTo(GameRepairKolt::kSandStep));
    gage = g->_gageProgress.get();
    sand = g->sandProgress();
    ASSERT_NE(gage, nullptr);
    ASSERT_NE(sand, nullptr);
  }

  // inZone measures from this same local position, so a press here is at distance 0.
  engine::Vec2 wumi() const { return g->_wumiAnimation->object().localPosition().xy(); }
  engine::Vec2 sandBar() const { return sand->object().localPosition().xy(); }
  bool working() const { return engine::isTweenRunning(GameRepairKolt::SAND_PROGRESS); }
  // sceneDone plays the cheer behind its guard, so this count is the number of successes.
  size_t successes() { return s.sounds("snd_wumi_excited"); }

  RepairGameScene s;
  GameRepairKolt* g = nullptr;
  MyProgress* gage = nullptr;
  MyProgress* sand = nullptr;
};

TEST_F(KoltSandTest, OnlyAPressOnTheMechanicOrTheSandWorks) {
  EXPECT_NEAR(gage->getPercentage(), 0.f, 0.01f);
  EXPECT_NEAR(sand->getPercentage(), 100.f, 0.01f);
  struct Case {
    const char* where;
    engine::Vec2 offset;  // from the mechanic, or from the sand bar
    bool fromWumi;
    bool works;
  };
  // 199 and 149 lie one unit inside the radii of 200 and 150. The last two rows have their point
  // replaced in the loop, so their offset and fromWumi do not matter.
  const std::vector<Case> cases{
      {"on the mechanic", {0.f, 0.f}, true, true},
      {"199 right of the mechanic", {199.f, 0.f}, true, true},
      {"on the sand bar", {0.f, 0.f}, false, true},
      {"149 above the sand bar", {0.f, 149.f}, false, true},
      {"on the gauge", {0.f, 0.f}, false, false},
      {"far right", {0.f, 0.f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    engine::Vec2 at = (c.fromWumi ? wumi() : sandBar()) + c.offset;
    if (std::string(c.where) == "on the gauge") at = gage->object().localPosition().xy();
    if (std::string(c.where) == "far right") at = {1000.f, 500.f};
    const float before = gage->getPercentage();
    // The trace keeps the sounds of earlier cases, so only the growth during this press counts.
    const size_t blings = s.h.trace().count("sound", {{"clip", "twinkle_2"}});
    s.h.down(at);
    // A quarter second moves 5 points, clearly over the margin of 1, and the four working cases
    // add up to about 20, so the gauge never fills in the loop.
    s.h.seconds(0.25);
    EXPECT_EQ(working(), c.works);
    EXPECT_EQ(s.loopingEffects(), c.works ? 1 : 0) << "the work sound";
    EXPECT_EQ(s.h.trace().count("sound", {{"clip", "twinkle_2"}}) > blings, c.works);
    EXPECT_EQ(gage->getPercentage() > before + 1.f, c.works);
    s.h.up();
    s.h.frame();
    EXPECT_FALSE(working());
  }
}

TEST_F(KoltSandTest, AHoldFromFortyTakesThreeSecondsAndEmptiesTheSandFromWhereItStood) {
  gage->progressTo(40.f, 0.f);
  sand->progressTo(60.f, 0.f);
  s.h.frame();
  const uint64_t pressFrame = s.frameNow();
  s.h.down(wumi());
  // After 2.9 s the gauge is near 40 + 58 = 98 and the sand near 2, just short of the end.
  s.h.seconds(2.9);
  EXPECT_EQ(successes(), 0u);
  EXPECT_LT(gage->getPercentage(), 100.f);
  EXPECT_GT(sand->getPercentage(), 0.f);
  ASSERT_TRUE(s.h.runUntil([&] { return successes() > 0; }, 30));
  // 3 s are 180 frames, with one more for the press to be taken.
  EXPECT_NEAR(static_cast<double>(s.frameNow() - pressFrame), 181.0, 2.0);
  EXPECT_NEAR(gage->getPercentage(), 100.f, 0.5f);
  EXPECT_NEAR(sand->getPercentage(), 0.f, 0.5f);
  EXPECT_EQ(s.loopingEffects(), 0);
  EXPECT_FALSE(g->_isTouchEnable);
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(GameRepairKolt::kWumiTrack, "3"));
  s.h.up();
  ASSERT_TRUE(s.h.runUntil([&] { return s.h.trace().count("card", {{"index", 3}}) > 0; }, 90));
  ASSERT_TRUE(s.h.runUntil([&] { return g->isChanging(); }, 200));
  EXPECT_NEAR(static_cast<double>(s.frameNow() - pressFrame), 181.0 + 240.0, 3.0)
      << "card 3 a second after the success, the next step 3 s after the card";
}

TEST_F(KoltSandTest, AReleaseStopsBothBarsTheSoundAndTheWorkAndTheNextHoldGoesOn) {
  s.h.down(sandBar());
  s.h.seconds(1.0);
  s.h.up();
  s.h.frame();
  const float gaged = gage->getPercentage(), left = sand->getPercentage();
  EXPECT_NEAR(gaged, 20.f, 1.f);
  EXPECT_NEAR(left, 80.f, 1.f);
  EXPECT_FALSE(working());
  EXPECT_EQ(s.loopingEffects(), 0);
  EXPECT_EQ(g->_sndId, -1);
  EXPECT_TRUE(g->_wumiAnimation->isPlaying(GameRepairKolt::kWumiTrack, "1"));
  // An idle second would show a bar that was still moving after the release.
  s.h.seconds(1.0);
  EXPECT_FLOAT_EQ(gage->getPercentage(), gaged);
  EXPECT_FLOAT_EQ(sand->getPercentage(), left);

  // The rest: (100 - 20) / 20 = 4 s.
  s.h.down(wumi());
  // 3.8 s bring the gauge to about 20 + 76 = 96; the 0.3 s that follow carry it past the 4 s
  // needed.
  s.h.seconds(3.8);
  EXPECT_EQ(successes(), 0u);
  s.h.seconds(0.3);
  EXPECT_EQ(successes(), 1u);
  s.h.up();
  s.h.frame();
}

TEST_F(KoltSandTest, OneSuccessWhenAReleaseIsLost) {
  // A second press without the release of the first: one wait and one sound stay.
  s.h.down(wumi());
  s.h.frame();
  // Called directly, this is a second press with no release between.
  g->touchBegan();
  EXPECT_EQ(engine::tweensOf(GameRepairKolt::SAND_PROGRESS).size(), 1u);
  EXPECT_EQ(s.loopingEffects(), 1);
  // A full hold from 0 takes 100 / 20 = 5 s, so one success must have come by now.
  s.h.seconds(5.5);
  EXPECT_EQ(successes(), 1u);
  EXPECT_EQ(s.loopingEffects(), 0);
  s.h.up();
  // Long enough for the card, due a second after the success, and for a second one to show up if
  // the scene ended twice.
  s.h.seconds(4.5);
  EXPECT_EQ(s.h.trace().count("card", {{"index", 3}}), 1u);
}

TEST_F(KoltSandTest, AFingerLiftedDuringThePauseStopsTheWorkOnResume) {
  s.h.down(wumi());
  s.h.seconds(1.0);
  s.host()->optionBtnClick();
  s.h.up();
  // Had the work gone on through the pause, the gauge would stand near 60 rather than 20.
  s.h.seconds(2.0);
  s.host()->cancelBtnClick();
  // The release made during the pause is taken in the first frame after it.
  s.h.frame();
  EXPECT_FALSE(working());
  EXPECT_EQ(s.loopingEffects(), 0);
  const float gaged = gage->getPercentage();
  EXPECT_NEAR(gaged, 20.f, 1.f);
  // Only 4 s of work were left, so a wait that survived the release would have succeeded within
  // these 5 s.
  s.h.seconds(5.0);
  EXPECT_EQ(successes(), 0u);
  EXPECT_FLOAT_EQ(gage->getPercentage(), gaged);
}

}  // namespace
