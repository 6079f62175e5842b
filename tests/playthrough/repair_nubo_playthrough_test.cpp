// "RepairNubo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the spray, the tyres, the scratch board, the stickers, the
// sinking stone, the second scan and the run, asserted on the trace: the cards 0 to 5 in slots
// 0 to 5, each in the step it closes, card 3 a second after the fifth action and the next step
// 3 s after it, Nubo's smile at the end of the spray and of the scratch board, the music by
// step, the Run holder "7" gone a second after the ending, no looping sound left, nothing of
// the first play left after the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_nubo.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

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
  auto* g = RepairGamePlayer::launch<GameRepairNubo>(s, "RepairNubo");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  StoneTimes times;
  auto own = [&](int step) {
    return step == GameRepairNubo::kStoneStep && sinkStone(s, *g, times);
  };

  // Nubo smiles as the spray ends and as the scratch board ends, and speaks at each of the
  // stone's five actions.
  const RepairGamePlayer::Expected nubo{
      .holder = "7",
      .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}},
      .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}},
      .soundSteps = {{"snd_nubo_smile", {1, 3}}},
      .soundCounts = {{"snd_nubo_nubo", 5}},
      .logPrefix = "GameRepairNubo",
      .endingShot = "repair_nubo_ending"};
  child.playTwice(
      own, nubo,
      [&](const RepairGamePlayer::Play& play, int) {
        const uint64_t card3 = child.cardFrame(play, 3);
        RepairGamePlayer::expectAfter(times.fifthAction, card3, 1.0,
                                      "card 3 a second after the fifth action");
        RepairGamePlayer::expectAfter(card3, times.changeStarted, 3.0,
                                      "the next step 3 s after the card");
      },
      [&](int) { times = {}; });
}

}  // namespace
