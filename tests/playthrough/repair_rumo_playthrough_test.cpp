// "RepairRumo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: every step in turn (the scan, the drill, the shower, the scratch board,
// the stickers, the window whack, the second scan and the run), asserted on the trace: the
// cards 0 to 5 in slots 0 to 5, the music by step, the Run holder gone a second after the
// ending, no looping sound left, nothing of the first play left after the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// The trace events of one play: from its first step's start to its ending.
std::vector<engine::Json> during(RepairGameScene& s, const RepairGamePlayer::Play& play,
                                 const std::string& ev) {
  std::vector<engine::Json> out;
  for (const auto& e : s.h.trace().find(ev)) {
    uint64_t frame = e["frame"];
    if (frame >= play.startFrames.begin()->first && frame <= play.endingFrame) out.push_back(e);
  }
  return out;
}

TEST(RepairRumoPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(7);
  ASSERT_TRUE(s.launch("RepairRumo")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairRumo>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  auto own = [&](int step) { return step == GameRepairRumo::kWhackStep && whack(s, *g); };

  std::vector<RepairGamePlayer::Play> plays;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
    if (round == 1) {
      ASSERT_TRUE(s.tapWhenReady(s.host()->endingBtn)) << "the replay button";
    }
    plays.push_back(child.playOnce(own));
    const RepairGamePlayer::Play& play = plays.back();
    ASSERT_EQ(play.failedStep, -1);
    ASSERT_GT(play.endingFrame, 0u);
    if (round == 0) s.shot("repair_rumo_ending");

    // Cards 0 to 5 in slots 0 to 5, each at the end of its phase.
    auto cards = during(s, play, "card");
    ASSERT_EQ(cards.size(), 6u);
    const std::map<int, int> phase{{0, 0}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(cards[i]["index"], i);
      EXPECT_EQ(cards[i]["slot"], i);
      uint64_t frame = cards[i]["frame"];
      EXPECT_EQ(std::prev(play.startFrames.upper_bound(frame))->second, phase.at(i))
          << "card " << i;
    }
    // The music by step: each track starts with its step.
    std::map<int, std::string> music;
    for (const auto& e : during(s, play, "bgm")) {
      auto it = play.startFrames.find(e["frame"].get<uint64_t>());
      if (it != play.startFrames.end()) music[it->second] = e["clip"];
    }
    EXPECT_EQ(music, (std::map<int, std::string>{
                         {0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}}));
    EXPECT_EQ(s.h.trace().count("ending"), static_cast<size_t>(round + 1));
    EXPECT_NEAR(static_cast<double>(play.holderGoneFrame - play.endingFrame), 60.0, 2.0)
        << "the Run holder goes a second after the ending";
    EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "no looping sound left";
  }

  for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g->panel->childCount(), 0u) << "nothing of either play is left";
}

}  // namespace
