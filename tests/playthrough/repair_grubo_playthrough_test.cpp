// "RepairGrubo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the wrench, the tyres, the scratch board, the stickers, the
// truck loading, the second scan and the run, asserted on the trace: the cards 0 to 5 in slots
// 0 to 5 in the steps that earn them, card 3 a second after the truck has tilted home and the
// second scan started 6 s after it (3 s to the step change, 2 s of blind), the mechanic's three
// jumps of his cheer, the music by step, the second scan given its 0.8 s jump delay, the Run
// holder "7" gone a second after the ending, no looping sound left, nothing of the first play
// left after the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_grubo.h"
#include "games/repair/game_repair_grubo_player.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"
#include "games/repair/repair_scan_2.h"

namespace {

TEST(RepairGruboPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(13);
  auto* g = RepairGamePlayer::launch<GameRepairGrubo>(s, "RepairGrubo");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  uint64_t tilted = 0;
  float jumpDelay = -1.f;
  auto own = [&](int step) {
    GameRepairGruboLoading* loading = g->loadingScene();
    if (step != GameRepairGrubo::kLoadingStep || !loading) return false;
    GruboLoadingPlayer loader(s.h, *loading);
    if (!loader.loadBothRows()) return false;
    s.shot("repair_grubo_loaded");
    if (!loader.tilt()) return false;
    tilted = s.frameNow() - 1;  // the tilt ended in the frame before the release's
    s.shot("repair_grubo_tilted");
    // The second scan is bound behind the blind: read the delay the game gave it.
    if (!s.h.runUntil([&] { return g->_step == GameRepairGrubo::kLoadingStep + 1; }, 60 * 6))
      return false;
    if (!s.h.runUntil([&] { return g->currentStep() && g->_isMakeBg; }, 60 * 3)) return false;
    if (auto* scan = dynamic_cast<Repair_Scan_2*>(g->currentStep())) jumpDelay = scan->jumpDelay;
    return true;
  };

  child.playTwice(
      own,
      {.holder = "7",
       .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}},
       .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}},
       .endingShot = "repair_grubo_ending"},
      [&](const RepairGamePlayer::Play& play, int) {
        EXPECT_FLOAT_EQ(jumpDelay, 0.8f);
        const uint64_t scan2 = RepairGamePlayer::startOf(play, GameRepairGrubo::kLoadingStep + 1);
        RepairGamePlayer::expectAfter(tilted, child.cardFrame(play, 3), 1.0,
                                      "card 3 a second after the tilt");
        RepairGamePlayer::expectAfter(tilted, scan2, 6.0,
                                      "the next step 3 s after the card, behind a 2 s blind", 3.0);
        // The cheer's jump at once and one at each of the cheer's first two loops, all 0.8 s
        // late.
        size_t jumps = 0;
        for (const auto& e : child.during(play, "sound", {{"clip", "snd_jump"}})) {
          uint64_t frame = e["frame"];
          if (frame < tilted || frame >= scan2) continue;
          ++jumps;
          EXPECT_FLOAT_EQ(e["delay"].get<float>(), 0.8f);
        }
        EXPECT_EQ(jumps, 3u);
      },
      [&](int) {
        tilted = 0;
        jumpDelay = -1.f;
      });
}

}  // namespace
