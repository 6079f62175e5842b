// "RepairGrubo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the wrench, the tyres, the scratch board, the stickers, the
// truck loading, the second scan and the run, asserted on the trace: the cards 0 to 5 in slots
// 0 to 5 in the steps that earn them, card 3 a second after the truck has tilted home and the
// second scan started 6 s after it (3 s to the step change, 2 s of blind), the mechanic's three
// jumps of his cheer, the music by step, the second scan given its 0.8 s jump delay, the Run
// holder "7" gone a second after the ending, no looping sound left, nothing of the first play
// left after the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "games/repair/game_repair_grubo.h"
#include "games/repair/game_repair_grubo_player.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"
#include "games/repair/repair_scan_2.h"

namespace {

TEST(RepairGruboPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(13);
  ASSERT_TRUE(s.launch("RepairGrubo")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairGrubo>();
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

  std::vector<RepairGamePlayer::Play> plays;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
    if (round == 1) {
      ASSERT_TRUE(s.tapWhenReady(s.host()->endingBtn)) << "the replay button";
    }
    tilted = 0;
    jumpDelay = -1.f;
    plays.push_back(child.playOnce(own));
    const RepairGamePlayer::Play& play = plays.back();
    ASSERT_EQ(play.failedStep, -1);
    ASSERT_GT(play.endingFrame, 0u);
    EXPECT_EQ(play.names.back(), "7") << "the Run holder";
    if (round == 0) s.shot("repair_grubo_ending");
    EXPECT_FLOAT_EQ(jumpDelay, 0.8f);

    using Card = RepairGamePlayer::Card;
    const std::vector<Card> cards = child.cards(play);
    EXPECT_EQ(cards, (std::vector<Card>{
                         {0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}}));
    ASSERT_EQ(cards.size(), 6u);
    ASSERT_GT(tilted, 0u);
    EXPECT_NEAR(static_cast<double>(cards[3].frame - tilted), 60.0, 2.0)
        << "card 3 a second after the tilt";
    uint64_t scan2 = 0;
    for (const auto& [frame, step] : play.startFrames)
      if (step == GameRepairGrubo::kLoadingStep + 1) scan2 = frame;
    EXPECT_NEAR(static_cast<double>(scan2 - tilted), 360.0, 3.0)
        << "the next step 3 s after the card, behind a 2 s blind";
    // The cheer's jump at once and one at each of the cheer's first two loops, all 0.8 s late.
    size_t jumps = 0;
    for (const auto& e : child.during(play, "sound", {{"clip", "snd_jump"}})) {
      uint64_t frame = e["frame"];
      if (frame < tilted || frame >= scan2) continue;
      ++jumps;
      EXPECT_FLOAT_EQ(e["delay"].get<float>(), 0.8f);
    }
    EXPECT_EQ(jumps, 3u);

    EXPECT_EQ(child.musicByStep(play),
              (std::map<int, std::string>{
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
