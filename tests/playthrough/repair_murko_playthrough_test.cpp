// "RepairMurko" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the wrench, the shower, the scratch board, the stickers, the
// box stack, the walk, the second scan and the run, asserted on the trace: the cards 0 to 5 in
// slots 0 to 5, each in the step that gives it (none in the box stack), card 3 a second after
// the mechanic's arrival; the walk entered 5 s after the third box (3 s to the step change, 2 s
// of blind) and the second scan 6 s after the arrival; the music by step; the Run holder "8"
// gone a second after the ending, no looping sound left, nothing of the first play left after
// the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_murko.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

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
  auto* g = RepairGamePlayer::launch<GameRepairMurko>(s, "RepairMurko");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  OwnScenes at;
  auto own = [&](int step) {
    if (step == GameRepairMurko::kStackStep) return stackBoxes(s, *g, at);
    if (step == GameRepairMurko::kWalkStep) return walkMechanic(s, *g, at);
    return false;
  };

  // No card in the box stack (step 5), which keeps the first track; every track starts with a
  // step (the ending's own aside).
  const RepairGamePlayer::Expected murko{
      .holder = "8",
      .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 6}, {4, 4, 7}, {5, 5, 8}},
      .music = {{0, "bgm_vivid"}, {6, "bgm_imp"}, {7, "bgm_finish"}, {8, "bgm_cute"}},
      .onlyStepTracks = true,
      .logPrefix = "GameRepairMurko",
      .endingShot = "repair_murko_ending"};
  child.playTwice(
      own, murko,
      [&](const RepairGamePlayer::Play& play, int) {
        const uint64_t card3 = child.cardFrame(play, 3);
        RepairGamePlayer::expectAfter(at.arrival, card3, 1.0, "card 3 a second after the arrival");
        RepairGamePlayer::expectAfter(
            at.thirdBox, RepairGamePlayer::startOf(play, GameRepairMurko::kWalkStep), 5.0,
            "the step change 3 s after the third box, then the 2 s blind", 3.0);
        RepairGamePlayer::expectAfter(
            card3, RepairGamePlayer::startOf(play, GameRepairMurko::kWalkStep + 1), 5.0,
            "the step change 3 s after card 3, then the 2 s blind", 3.0);
      },
      [&](int) { at = {}; });
}

}  // namespace
