// "RepairTobbe" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the wrench, the spray, the scratch board, the stickers, the
// pouring, the second scan and the run, asserted on the trace: the cards 0 to 5 in slots 0 to
// 5, each in the step it closes, card 3 three seconds after the level is full and the next
// step six seconds after it, Tobbe's thanks at the end of the scratch board and his cheer at
// the end of the run, the music by step, the Run holder "7" gone a second after the ending, no
// looping sound left, nothing of the first play left after the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_tobbe.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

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
  auto* g = RepairGamePlayer::launch<GameRepairTobbe>(s, "RepairTobbe");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  PourTimes times;
  auto own = [&](int step) { return step == GameRepairTobbe::kPourStep && pour(s, *g, times); };

  // Tobbe thanks as the scratch board ends and cheers as the run ends.
  const RepairGamePlayer::Expected tobbe{
      .holder = "7",
      .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}},
      .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}},
      .soundSteps = {{"snd_tobbe_thanks", {3}}, {"snd_tobbe_excited", {7}}},
      .soundCounts = {{"snd_wumi_excited", 1}},
      .logPrefix = "GameRepairTobbe",
      .endingShot = "repair_tobbe_ending"};
  child.playTwice(
      own, tobbe,
      [&](const RepairGamePlayer::Play& play, int) {
        RepairGamePlayer::expectAfter(times.success, child.cardFrame(play, 3), 3.0,
                                      "card 3 three seconds after the success");
        RepairGamePlayer::expectAfter(times.success, times.changeStarted, 6.0,
                                      "the next step six seconds after the success", 3.0);
      },
      [&](int) { times = {}; });
}

}  // namespace
