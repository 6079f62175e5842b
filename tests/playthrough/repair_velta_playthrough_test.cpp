// "RepairVelta" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the drill, the first sticker board, the air pump, the scratch
// board, the second sticker board, the claw machine, the second scan and the run, asserted on
// the trace: the cards 0 to 5 in slots 0 to 5, each in the step it closes (the first board
// gives none), card 3 a second after the second part is delivered, the music by step, the Run
// holder "8" gone a second after the ending, no looping sound left, nothing of the first play
// left after the replay.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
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

std::vector<engine::Json> during(RepairGameScene& s, const RepairGamePlayer::Play& play,
                                 const std::string& ev) {
  std::vector<engine::Json> out;
  for (const auto& e : s.h.trace().find(ev)) {
    uint64_t frame = e["frame"];
    if (frame >= play.startFrames.begin()->first && frame <= play.endingFrame) out.push_back(e);
  }
  return out;
}

TEST(RepairVeltaPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(19);
  ASSERT_TRUE(s.launch("RepairVelta")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairVelta>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  uint64_t deliveredFrame = 0;
  auto own = [&](int step) {
    if (step == GameRepairVelta::kPumpStep) return pumpUp(s, *g);
    return step == GameRepairVelta::kClawStep && fetchParts(s, *g, deliveredFrame);
  };

  std::vector<RepairGamePlayer::Play> plays;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
    if (round == 1) {
      ASSERT_TRUE(s.tapWhenReady(s.host()->endingBtn)) << "the replay button";
    }
    deliveredFrame = 0;
    plays.push_back(child.playOnce(own));
    const RepairGamePlayer::Play& play = plays.back();
    if (play.failedStep != -1)
      for (const auto& e : s.h.trace().find("log")) std::cerr << e.dump() << "\n";
    ASSERT_EQ(play.failedStep, -1);
    ASSERT_GT(play.endingFrame, 0u);
    EXPECT_EQ(play.names.back(), "8") << "the Run holder";
    if (round == 0) s.shot("repair_velta_ending");

    auto cards = during(s, play, "card");
    ASSERT_EQ(cards.size(), 6u);
    const std::vector<int> phase{0, 4, 5, 6, 7, 8};
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i]["index"], static_cast<int>(i));
      EXPECT_EQ(cards[i]["slot"], static_cast<int>(i));
      uint64_t frame = cards[i]["frame"];
      EXPECT_EQ(std::prev(play.startFrames.upper_bound(frame))->second, phase[i]) << "card " << i;
    }
    ASSERT_GT(deliveredFrame, 0u);
    EXPECT_NEAR(static_cast<double>(cards[3]["frame"].get<uint64_t>() - deliveredFrame), 60.0, 2.0)
        << "card 3 a second after the second part";

    std::map<int, std::string> music;
    for (const auto& e : during(s, play, "bgm")) {
      auto it = play.startFrames.find(e["frame"].get<uint64_t>());
      if (it != play.startFrames.end()) music[it->second] = e["clip"];
    }
    EXPECT_EQ(music, (std::map<int, std::string>{
                         {0, "bgm_vivid"}, {6, "bgm_imp"}, {7, "bgm_finish"}, {8, "bgm_cute"}}));
    EXPECT_EQ(s.h.trace().count("ending"), static_cast<size_t>(round + 1));
    EXPECT_NEAR(static_cast<double>(play.holderGoneFrame - play.endingFrame), 60.0, 2.0)
        << "the Run holder goes a second after the ending";
    EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "no looping sound left";
  }

  for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g->panel->childCount(), 0u) << "nothing of either play is left";
}

}  // namespace
