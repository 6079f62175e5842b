// "RepairTobbe" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the wrench, the spray, the scratch board, the stickers, the
// pouring, the second scan and the run, asserted on the trace: the cards 0 to 5 in slots 0 to
// 5, each in the step it closes, card 3 three seconds after the level is full and the next
// step six seconds after it, Tobbe's thanks at the end of the scratch board and his cheer at
// the end of the run, the music by step, the Run holder "7" gone a second after the ending, no
// looping sound left, nothing of the first play left after the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "games/repair/game_repair_tobbe.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Card = RepairGamePlayer::Card;

struct PourTimes {
  uint64_t success = 0;
  uint64_t changeStarted = 0;
};

// Holds a finger down anywhere in two holds (the first lets go while pouring) until the level
// is full.
bool pour(RepairGameScene& s, GameRepairTobbe& g, PourTimes& times) {
  GameRepairTobbePour* scene = g.pourScene();
  if (!scene) return false;
  const engine::Vec2 anywhere{150.f, 520.f};
  s.h.down(anywhere);
  s.h.seconds(1.5);
  s.shot("repair_tobbe_pour");
  s.h.up();
  s.h.seconds(1.0);
  s.h.down(anywhere);
  if (!s.h.runUntil([&] { return scene->isSuccess(); }, 60 * 10)) return false;
  times.success = s.frameNow();
  s.h.up();
  s.h.frame();
  if (!s.h.runUntil([&] { return g.isChanging(); }, 60 * 8)) return false;
  times.changeStarted = s.frameNow();
  return true;
}

TEST(RepairTobbePlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(7);
  ASSERT_TRUE(s.launch("RepairTobbe")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairTobbe>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  PourTimes times;
  auto own = [&](int step) { return step == GameRepairTobbe::kPourStep && pour(s, *g, times); };

  std::vector<RepairGamePlayer::Play> plays;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
    if (round == 1) {
      ASSERT_TRUE(s.tapWhenReady(s.host()->endingBtn)) << "the replay button";
    }
    times = {};
    plays.push_back(child.playOnce(own));
    const RepairGamePlayer::Play& play = plays.back();
    ASSERT_EQ(play.failedStep, -1);
    ASSERT_GT(play.endingFrame, 0u);
    EXPECT_EQ(play.names.back(), "7") << "the Run holder";
    if (round == 0) s.shot("repair_tobbe_ending");

    const std::vector<Card> cards = child.cards(play);
    EXPECT_EQ(cards, (std::vector<Card>{
                         {0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}}));
    ASSERT_EQ(cards.size(), 6u);
    EXPECT_NEAR(static_cast<double>(cards[3].frame - times.success), 180.0, 2.0)
        << "card 3 three seconds after the success";
    EXPECT_NEAR(static_cast<double>(times.changeStarted - times.success), 360.0, 3.0)
        << "the next step six seconds after the success";
    EXPECT_EQ(child.during(play, "sound", {{"clip", "snd_wumi_excited"}}).size(), 1u);

    // Tobbe thanks as the scratch board ends and cheers as the run ends.
    auto stepsOf = [&](const char* clip) {
      std::vector<int> steps;
      for (const auto& e : child.during(play, "sound", {{"clip", clip}}))
        steps.push_back(RepairGamePlayer::stepAt(play, e["frame"]));
      return steps;
    };
    EXPECT_EQ(stepsOf("snd_tobbe_thanks"), (std::vector<int>{3}));
    EXPECT_EQ(stepsOf("snd_tobbe_excited"), (std::vector<int>{7}));

    EXPECT_EQ(child.musicByStep(play),
              (std::map<int, std::string>{
                  {0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}}));
    EXPECT_EQ(s.h.trace().count("ending"), static_cast<size_t>(round + 1));
    EXPECT_NEAR(static_cast<double>(play.holderGoneFrame - play.endingFrame), 60.0, 2.0)
        << "the Run holder goes a second after the ending";
    EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "no looping sound left";
  }

  for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g->panel->childCount(), 0u) << "nothing of either play is left";
}

}  // namespace
