// "RepairNubo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the spray, the tyres, the scratch board, the stickers, the
// sinking stone, the second scan and the run, asserted on the trace: the cards 0 to 5 in slots
// 0 to 5, each in the step it closes, card 3 a second after the fifth action and the next step
// 3 s after it, Nubo's smile at the end of the spray and of the scratch board, the music by
// step, the Run holder "7" gone a second after the ending, no looping sound left, nothing of
// the first play left after the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "games/repair/game_repair_nubo.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Card = RepairGamePlayer::Card;

struct StoneTimes {
  uint64_t fifthAction = 0;
  uint64_t changeStarted = 0;
};

// Taps Nubo each time he can take a tap, until the fifth action has ended the scene.
bool sinkStone(RepairGameScene& s, GameRepairNubo& g, StoneTimes& times) {
  GameRepairNuboStone* stone = g.stoneScene();
  if (!stone || !stone->_nuboAnimation) return false;
  const engine::Vec2 nubo = stone->_nuboAnimation->object().localPosition().xy();
  for (int k = 0; k < GameRepairNuboStone::kActions; ++k) {
    if (!s.h.runUntil([&] { return stone->_isTouchEnable; }, 300)) return false;
    s.h.tap(nubo);
    if (k == 2) {
      s.h.seconds(1.0);
      s.shot("repair_nubo_stone");
    }
  }
  if (!s.h.runUntil([&] { return stone->isNuboEnd(); }, 300)) return false;
  times.fifthAction = s.frameNow();
  if (!s.h.runUntil([&] { return g.isChanging(); }, 60 * 6)) return false;
  times.changeStarted = s.frameNow();
  return true;
}

TEST(RepairNuboPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(5);
  ASSERT_TRUE(s.launch("RepairNubo")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairNubo>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  StoneTimes times;
  auto own = [&](int step) {
    return step == GameRepairNubo::kStoneStep && sinkStone(s, *g, times);
  };

  child.playTwice(
      own,
      [&](const RepairGamePlayer::Play& play, int round) {
        if (round == 0) s.shot("repair_nubo_ending");
        const std::vector<Card> cards = child.cards(play);
        EXPECT_EQ(cards, (std::vector<Card>{
                             {0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}}));
        ASSERT_EQ(cards.size(), 6u);
        EXPECT_NEAR(static_cast<double>(cards[3].frame - times.fifthAction), 60.0, 2.0)
            << "card 3 a second after the fifth action";
        EXPECT_NEAR(static_cast<double>(times.changeStarted - cards[3].frame), 180.0, 2.0)
            << "the next step 3 s after the card";

        // Nubo smiles as the spray ends and as the scratch board ends.
        std::vector<int> smiles;
        for (const auto& e : child.during(play, "sound", {{"clip", "snd_nubo_smile"}}))
          smiles.push_back(RepairGamePlayer::stepAt(play, e["frame"]));
        EXPECT_EQ(smiles, (std::vector<int>{1, 3}));
        EXPECT_EQ(child.during(play, "sound", {{"clip", "snd_nubo_nubo"}}).size(), 5u);

        EXPECT_EQ(child.musicByStep(play),
                  (std::map<int, std::string>{
                      {0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}}));
        for (const auto& e : child.during(play, "log"))
          EXPECT_EQ(e["text"].get<std::string>().rfind("GameRepairNubo", 0), std::string::npos)
              << "the pack holds every child, component and clip the game names: " << e.dump();
      },
      [&](int) { times = {}; });
}

}  // namespace
