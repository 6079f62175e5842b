// "RepairTidra" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the shower, the insect hunt, the scratch board, the stickers,
// the wipe and the trash, the second scan and the run, asserted on the trace: the cards 0 to 5
// in slots 0 to 5 (none for the shower or the insects), the music by step, the Run holder "7"
// gone a second after the ending, no looping sound left, nothing of the first play left after
// the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "games/repair/game_repair_tidra.h"
#include "games/repair/game_repair_tidra_player.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

TEST(RepairTidraPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(13);
  ASSERT_TRUE(s.launch("RepairTidra")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairTidra>();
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

  std::vector<RepairGamePlayer::Play> plays;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
    if (round == 1) {
      ASSERT_TRUE(s.tapWhenReady(s.host()->endingBtn)) << "the replay button";
    }
    fourthPiece = 0;
    plays.push_back(child.playOnce(own));
    const RepairGamePlayer::Play& play = plays.back();
    ASSERT_EQ(play.failedStep, -1);
    ASSERT_GT(play.endingFrame, 0u);
    EXPECT_EQ(play.names.back(), "7") << "the Run holder";
    if (round == 0) s.shot("repair_tidra_ending");
    firstPlay = false;

    // Cards 0 to 5 in slots 0 to 5, each at the end of its phase: none for the shower or the
    // insects.
    using Card = RepairGamePlayer::Card;
    const std::vector<Card> cards = child.cards(play);
    EXPECT_EQ(cards, (std::vector<Card>{
                         {0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}}));
    ASSERT_EQ(cards.size(), 6u);
    ASSERT_GT(fourthPiece, 0u);
    EXPECT_NEAR(static_cast<double>(cards[3].frame - fourthPiece), 120.0, 2.0)
        << "card 3 two seconds after the fourth piece";
    EXPECT_EQ(child.musicByStep(play),
              (std::map<int, std::string>{
                  {0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}}));
    EXPECT_EQ(s.h.trace().count("ending"), static_cast<size_t>(round + 1));
    EXPECT_NEAR(static_cast<double>(play.holderGoneFrame - play.endingFrame), 60.0, 2.0)
        << "the Run holder goes a second after the ending";
    EXPECT_EQ(RepairGameScene::loopingEffects(), 0) << "no looping sound left";
    EXPECT_FALSE(engine::isTweenRunning(GameRepairTidra::TIDRA_BACK));
    for (int i = 0; i < GameRepairTidra::kBugCnt; ++i)
      EXPECT_FALSE(engine::isTweenRunning(GameRepairTidra::BUG_MOVE + i)) << "insect " << i;
  }

  for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g->panel->childCount(), 0u) << "nothing of either play is left";
}

}  // namespace
