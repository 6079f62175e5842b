// "RepairKolt" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the drill, the spray, the scratch board, the stickers, the
// sand transfer and the run (Kolt has no second scan), asserted on the trace: the cards 0, 1,
// 2, 3 and 5 in slots 0 to 4, the music by step without "bgm_finish", the Run holder "6" gone
// a second after the ending, no looping sound left, nothing of the first play left after the
// replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_kolt.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

// Holds a finger on the mechanic in two holds until the gauge is full.
bool transferSand(RepairGameScene& s, GameRepairKolt& g) {
  if (!g._wumiAnimation) return false;
  const engine::Vec2 wumi = g._wumiAnimation->object().localPosition().xy();
  s.h.down(wumi);
  s.h.seconds(2.0);
  s.shot("repair_kolt_sand");
  s.h.up();
  s.h.seconds(0.5);
  s.h.down(wumi);
  bool done = s.h.runUntil([&] { return !g._isTouchEnable; }, 60 * 5);
  s.h.up();
  s.h.frame();
  return done;
}

TEST(RepairKoltPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(11);
  auto* g = RepairGamePlayer::launch<GameRepairKolt>(s, "RepairKolt");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  auto own = [&](int step) { return step == GameRepairKolt::kSandStep && transferSand(s, *g); };

  // No second scan: no card 4 and no "bgm_finish".
  child.playTwice(own,
                  {.holder = "6",
                   .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {5, 4, 6}},
                   .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_cute"}},
                   .endingShot = "repair_kolt_ending"},
                  [&](const RepairGamePlayer::Play&, int) {
                    EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_finish"}}), 0u);
                  });
}

}  // namespace
