// "RepairKolt" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the drill, the spray, the scratch board, the stickers, the
// sand transfer and the run (Kolt has no second scan), asserted on the trace: the cards 0, 1,
// 2, 3 and 5 in slots 0 to 4, the music by step without "bgm_finish", the Run holder "6" gone
// a second after the ending, no looping sound left, nothing of the first play left after the
// replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

std::vector<engine::Json> during(RepairGameScene& s, const RepairGamePlayer::Play& play,
                                 const std::string& ev) {
  std::vector<engine::Json> out;
  for (const auto& e : s.h.trace().find(ev)) {
    uint64_t frame = e["frame"];
    if (frame >= play.startFrames.begin()->first && frame <= play.endingFrame) out.push_back(e);
  }
  return out;
}

TEST(RepairKoltPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(11);
  ASSERT_TRUE(s.launch("RepairKolt")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairKolt>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  auto own = [&](int step) { return step == GameRepairKolt::kSandStep && transferSand(s, *g); };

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
    EXPECT_EQ(play.names.back(), "6") << "the Run holder";
    if (round == 0) s.shot("repair_kolt_ending");

    auto cards = during(s, play, "card");
    ASSERT_EQ(cards.size(), 5u);
    const std::vector<int> indices{0, 1, 2, 3, 5};
    const std::vector<int> phase{0, 3, 4, 5, 6};
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i]["index"], indices[i]);
      EXPECT_EQ(cards[i]["slot"], static_cast<int>(i));
      uint64_t frame = cards[i]["frame"];
      EXPECT_EQ(std::prev(play.startFrames.upper_bound(frame))->second, phase[i]) << "card " << i;
    }
    std::map<int, std::string> music;
    for (const auto& e : during(s, play, "bgm")) {
      auto it = play.startFrames.find(e["frame"].get<uint64_t>());
      if (it != play.startFrames.end()) music[it->second] = e["clip"];
    }
    EXPECT_EQ(music,
              (std::map<int, std::string>{{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_cute"}}));
    EXPECT_EQ(s.h.trace().count("bgm", {{"clip", "bgm_finish"}}), 0u);
    EXPECT_EQ(s.h.trace().count("ending"), static_cast<size_t>(round + 1));
    EXPECT_NEAR(static_cast<double>(play.holderGoneFrame - play.endingFrame), 60.0, 2.0)
        << "the Run holder goes a second after the ending";
    EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "no looping sound left";
  }

  for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g->panel->childCount(), 0u) << "nothing of either play is left";
}

}  // namespace
