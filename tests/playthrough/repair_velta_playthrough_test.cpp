// "RepairVelta" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the drill, the first sticker board, the air pump, the scratch
// board, the second sticker board, the claw machine, the second scan and the run, asserted on
// the trace: the cards 0 to 5 in slots 0 to 5, each in the step it closes (the first board
// gives none), card 3 a second after the second part is delivered, the music by step, the Run
// holder "8" gone a second after the ending, no looping sound left, nothing of the first play
// left after the replay.

#include <gtest/gtest.h>

#include <vector>

#include "games/repair/game_repair_velta.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"
#include "games/repair/velta_claw_display.h"

namespace {

// Holds the pump in two presses until the gauge is full.
bool pumpUp(RepairGameScene& s, GameRepairVelta& g) {
  GameRepairVeltaPump* pump = g.pumpScene();
  if (!pump) return false;
  s.h.down(GameRepairVeltaPump::kPumpPos);
  s.h.seconds(2.0);
  s.shot("repair_velta_pump");
  s.h.up();
  s.h.seconds(0.5);
  s.h.down(GameRepairVeltaPump::kPumpPos);
  bool full = s.h.runUntil([&] { return !pump->_isTouchEnable; }, 60 * 6);
  s.h.up();
  s.h.frame();
  return full;
}

// Picks a wrong part once, then the first right part shown, until two are delivered.
bool fetchParts(RepairGameScene& s, GameRepairVelta& g, uint64_t& deliveredFrame) {
  GameRepairVeltaClaw* claw = g.clawScene();
  if (!claw) return false;
  bool triedWrong = false;
  while (claw->_successCnt < GameRepairVeltaClaw::kGoal) {
    // Touch comes on with the first part's fade; the child waits until all six are out.
    auto ready = [&] {
      if (!claw->_isTouchEnable) return false;
      for (engine::SceneObject* o : claw->shownItems())
        if (!o->activeInHierarchy()) return false;
      return true;
    };
    if (!s.h.runUntil(ready, 60 * 15)) return false;
    std::vector<engine::SceneObject*> shown = claw->shownItems();
    int pick = -1;
    for (size_t k = 0; k < shown.size() && pick < 0; ++k)
      if (VeltaClawDisplay::isRightPart(shown[k]->name()) == triedWrong) pick = static_cast<int>(k);
    if (pick < 0) return false;
    const int delivered = claw->_successCnt;
    s.h.tap(VeltaClawDisplay::kSlots[static_cast<size_t>(pick)]);

    if (!triedWrong) {
      triedWrong = true;
      continue;
    }
    if (delivered == 0) {
      s.h.seconds(3.0);
      s.shot("repair_velta_claw");
    }
    if (!s.h.runUntil([&] { return claw->_successCnt > delivered; }, 60 * 15)) return false;
  }
  if (!s.h.runUntil([&] { return !claw->isCatching(); }, 60 * 6)) return false;
  deliveredFrame = s.frameNow();
  return true;
}

TEST(RepairVeltaPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(19);
  auto* g = RepairGamePlayer::launch<GameRepairVelta>(s, "RepairVelta");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  uint64_t deliveredFrame = 0;
  auto own = [&](int step) {
    if (step == GameRepairVelta::kPumpStep) return pumpUp(s, *g);
    return step == GameRepairVelta::kClawStep && fetchParts(s, *g, deliveredFrame);
  };

  // The first sticker board (step 3) gives no card.
  child.playTwice(
      own,
      {.holder = "8",
       .cards = {{0, 0, 0}, {1, 1, 4}, {2, 2, 5}, {3, 3, 6}, {4, 4, 7}, {5, 5, 8}},
       .music = {{0, "bgm_vivid"}, {6, "bgm_imp"}, {7, "bgm_finish"}, {8, "bgm_cute"}},
       .endingShot = "repair_velta_ending"},
      [&](const RepairGamePlayer::Play& play, int) {
        RepairGamePlayer::expectAfter(deliveredFrame, child.cardFrame(play, 3), 1.0,
                                      "card 3 a second after the second part");
      },
      [&](int) { deliveredFrame = 0; });
}

}  // namespace
