// "RepairTidra" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the shower, the insect hunt, the scratch board, the stickers,
// the wipe and the trash, the second scan and the run, asserted on the trace: the cards 0 to 5
// in slots 0 to 5 (none for the shower or the insects), the music by step, the Run holder "7"
// gone a second after the ending, no looping sound left, nothing of the first play left after
// the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_tidra.h"
#include "games/repair/game_repair_tidra_player.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

TEST(RepairTidraPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(13);
  auto* g = RepairGamePlayer::launch<GameRepairTidra>(s, "RepairTidra");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  TidraPlayer tidra(s);
  bool firstPlay = true;
  uint64_t fourthPiece = 0;
  auto own = [&](int step) {
    if (step == GameRepairTidra::kInsectStep) {
      if (firstPlay) s.shot("repair_tidra_insects");
      return tidra.catchInsects(*g);
    }
    if (step == GameRepairTidra::kWipeStep) {
      bool done = tidra.wipeAndTrash(*g);
      fourthPiece = s.frameNow() - 1;  // the press was taken a frame before the lift
      if (firstPlay) s.shot("repair_tidra_trash");
      return done;
    }
    return false;
  };

  // Each card at the end of its phase: none for the shower or the insects. Neither Tidra's
  // return nor any insect's path still runs after a play.
  RepairGamePlayer::Expected expected{
      .holder = "7",
      .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}},
      .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}},
      .stoppedTweens = {GameRepairTidra::TIDRA_BACK},
      .endingShot = "repair_tidra_ending"};
  for (int i = 0; i < GameRepairTidra::kBugCnt; ++i)
    expected.stoppedTweens.push_back(GameRepairTidra::BUG_MOVE + i);
  child.playTwice(
      own, expected,
      [&](const RepairGamePlayer::Play& play, int) {
        RepairGamePlayer::expectAfter(fourthPiece, child.cardFrame(play, 3), 2.0,
                                      "card 3 two seconds after the fourth piece");
      },
      [&](int round) {
        firstPlay = round == 0;
        fourthPiece = 0;
      });
}

}  // namespace
