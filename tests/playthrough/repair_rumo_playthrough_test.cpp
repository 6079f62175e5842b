// "RepairRumo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: every step in turn (the scan, the drill, the shower, the scratch board,
// the stickers, the window whack, the second scan and the run), asserted on the trace: the
// cards 0 to 5 in slots 0 to 5, the music by step, the Run holder gone a second after the
// ending, no looping sound left, nothing of the first play left after the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_rumo.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

// Taps every character that stands out of its window until ten are hit.
bool whack(RepairGameScene& s, GameRepairRumo& g) {
  bool shown = false;
  for (int frame = 0; frame < 60 * 120 && g._successCnt < GameRepairRumo::kGoal; ++frame) {
    int up = -1;
    for (int w = 0; w < GameRepairRumo::kWindowCnt && up < 0; ++w)
      if (g.windowState(w) == GameRepairRumo::kUp) up = w;
    if (up < 0) {
      s.h.frame();
      continue;
    }
    s.h.tap(g._windowObjList[static_cast<size_t>(up)]->parent()->localPosition().xy());
    if (g._successCnt == 3 && !shown) {
      s.shot("repair_rumo_whack");
      shown = true;
    }
  }
  return g._successCnt >= GameRepairRumo::kGoal;
}

TEST(RepairRumoPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(7);
  auto* g = RepairGamePlayer::launch<GameRepairRumo>(s, "RepairRumo");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  auto own = [&](int step) { return step == GameRepairRumo::kWhackStep && whack(s, *g); };

  // Each card at the end of its phase; each track starts with its step.
  child.playTwice(own,
                  {.holder = "7",
                   .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}},
                   .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}},
                   .endingShot = "repair_rumo_ending"});
}

}  // namespace
