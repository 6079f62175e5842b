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

  child.playTwice(
      own,
      [&](const RepairGamePlayer::Play& play, int round) {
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
        for (const auto& e : child.during(play, "log"))
          EXPECT_EQ(e["text"].get<std::string>().rfind("GameRepairTobbe", 0), std::string::npos)
              << "the pack holds every child, component and clip the game names: " << e.dump();
      },
      [&](int) { times = {}; });
}

}  // namespace
