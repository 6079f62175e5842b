// "RepairMurko" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the wrench, the shower, the scratch board, the stickers, the
// box stack, the walk, the second scan and the run, asserted on the trace: the cards 0 to 5 in
// slots 0 to 5, each in the step that gives it (none in the box stack), card 3 a second after
// the mechanic's arrival; the walk entered 5 s after the third box (3 s to the step change, 2 s
// of blind) and the second scan 6 s after the arrival; the music by step; the Run holder "8"
// gone a second after the ending, no looping sound left, nothing of the first play left after
// the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "games/repair/game_repair_murko.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Card = RepairGamePlayer::Card;
using Stack = GameRepairMurkoStack;
using Walk = GameRepairMurkoWalk;

// The frames the child's own scenes ended at.
struct OwnScenes {
  uint64_t thirdBox = 0;
  uint64_t arrival = 0;
};

// Carries each box, the one on the pile's top first, onto its place on the stack.
bool stackBoxes(RepairGameScene& s, GameRepairMurko& g, OwnScenes& at) {
  Stack* stack = g.stackScene();
  if (!stack || !s.h.runUntil([&] { return stack->_isTouchEnable; }, 60)) return false;
  s.h.seconds(0.7);  // the drag hint filled
  s.shot("repair_murko_stack");
  for (int k = 0; k < Stack::kBoxes; ++k) {
    engine::Vec2 from = stack->_boxObjList[static_cast<size_t>(k)]->localPosition().xy();
    s.h.drag(from, Stack::targetCentre(k), 0.3);
    if (stack->_successCnt != k + 1) return false;
    at.thirdBox = s.frameNow();
    s.h.seconds(Stack::kLandSeconds);
  }
  return stack->isStacked();
}

// Taps the mechanic four times a second until he has walked to his goal.
bool walkMechanic(RepairGameScene& s, GameRepairMurko& g, OwnScenes& at) {
  Walk* walk = g.walkScene();
  if (!walk || !walk->_wumiAnimation) return false;
  engine::SceneObject& mechanic = walk->_wumiAnimation->object();
  bool shot = false;
  bool arrived = s.h.runUntil(
      [&] {
        if (s.frameNow() % 15 == 0) s.h.tap(mechanic.localPosition().xy());
        if (!shot && mechanic.localPosition().x < 480.f) {
          s.shot("repair_murko_walk");
          shot = true;
        }
        return walk->isArrived();
      },
      60 * 20);
  at.arrival = s.frameNow();
  return arrived;
}

TEST(RepairMurkoPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(13);
  ASSERT_TRUE(s.launch("RepairMurko")) << "the content build makes the packs";
  auto* g = s.gameAs<GameRepairMurko>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  OwnScenes at;
  auto own = [&](int step) {
    if (step == GameRepairMurko::kStackStep) return stackBoxes(s, *g, at);
    if (step == GameRepairMurko::kWalkStep) return walkMechanic(s, *g, at);
    return false;
  };

  child.playTwice(
      own,
      [&](const RepairGamePlayer::Play& play, int round) {
        if (round == 0) s.shot("repair_murko_ending");
        const std::vector<Card> cards = child.cards(play);
        EXPECT_EQ(cards, (std::vector<Card>{
                             {0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 6}, {4, 4, 7}, {5, 5, 8}}))
            << "no card in the box stack (step 5)";
        ASSERT_EQ(cards.size(), 6u);
        EXPECT_NEAR(static_cast<double>(cards[3].frame - at.arrival), 60.0, 2.0)
            << "card 3 a second after the arrival";
        auto started = [&](int step) {
          for (const auto& [frame, st] : play.startFrames)
            if (st == step) return frame;
          return uint64_t{0};
        };
        EXPECT_NEAR(static_cast<double>(started(GameRepairMurko::kWalkStep) - at.thirdBox), 300.0,
                    3.0)
            << "the step change 3 s after the third box, then the 2 s blind";
        EXPECT_NEAR(static_cast<double>(started(GameRepairMurko::kWalkStep + 1) - cards[3].frame),
                    300.0, 3.0)
            << "the step change 3 s after card 3, then the 2 s blind";

        // Every track starts with a step (the ending's own aside); the box stack keeps the
        // first.
        size_t tracks = 0;
        for (const auto& e : child.during(play, "bgm"))
          if (e["frame"].get<uint64_t>() < play.endingFrame) ++tracks;
        EXPECT_EQ(child.musicByStep(play),
                  (std::map<int, std::string>{
                      {0, "bgm_vivid"}, {6, "bgm_imp"}, {7, "bgm_finish"}, {8, "bgm_cute"}}));
        EXPECT_EQ(tracks, 4u);
        for (const auto& e : child.during(play, "log"))
          EXPECT_EQ(e["text"].get<std::string>().rfind("GameRepairMurko", 0), std::string::npos)
              << "the pack holds every child, component and clip the game names: " << e.dump();
      },
      [&](int) { at = {}; });
}

}  // namespace
