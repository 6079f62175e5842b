// "RepairBrix" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the colouring, the tyres, the wrench, the scratch board, the
// stickers, the fire hose, the second scan and the run, asserted on the trace: the cards 0 to 5
// in slots 0 to 5 in the steps that give them and with the game's timing (none for the
// colouring, whose step changes 2 s after its end; card 2 as the stickers end, card 3 two
// seconds after the last fire is out, each next step 3 s after its card), the music by step,
// the Run holder "8" gone a second after the ending, no looping sound left, nothing of the
// first play left after the replay.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "games/repair/game_repair_brix.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using Brix = GameRepairBrix;

// Frames of the moments the game's own timing counts from, in one play.
struct Moments {
  uint64_t colouringEnd = 0;
  uint64_t lastFireOut = 0;
};

// Rubs the colouring board row by row until it ends.
bool colour(RepairGameScene& s, Brix& g, Moments& m) {
  SketchGame* board = g._sketchGame.get();
  if (!board || !board->sourceDarkTex) return false;
  board->endSketchEvent.add([&s, &m] { m.colouringEnd = s.frameNow(); });
  const engine::Vec2 size{static_cast<float>(board->sourceDarkTex->width()),
                          static_cast<float>(board->sourceDarkTex->height())};
  const engine::Vec2 lo = board->darkPosition - size * 0.5f;
  for (int pass = 0; pass < 3 && m.colouringEnd == 0; ++pass)
    for (float y = lo.y + 10.f; y < lo.y + size.y && m.colouringEnd == 0; y += 30.f)
      s.h.drag({lo.x, y}, {lo.x + size.x, y}, 0.25);
  s.shot("repair_brix_colouring");
  return m.colouringEnd > 0;
}

// Holds the hose on and follows the first burning fire in slot order until all ten are out.
bool fightFires(RepairGameScene& s, Brix& g, Moments& m) {
  if (!g._cannonAnchorObj) return false;
  const engine::Vec2 anchor = g._cannonAnchorObj->localPosition().xy();
  engine::Vec2 aim = anchor + engine::Vec2{350.f, 100.f};
  s.h.down(aim);
  bool shot = false;
  const bool done = s.h.runUntil(
      [&] {
        if (g.isFireSceneDone()) return true;
        for (int slot = 0; slot < Brix::kSlots; ++slot)
          if (engine::SceneObject* f = g.fireObj(slot); f && f->name() != Brix::kFireStart) {
            aim = f->localPosition().xy();
            if (!shot && f->name() == Brix::kFireSecond) {
              s.shot("repair_brix_fire_hose");
              shot = true;
            }
            break;
          }
        s.h.move(aim);
        return false;
      },
      60 * 90);
  m.lastFireOut = s.frameNow();
  s.h.up();
  s.h.frame();
  return done;
}

TEST(RepairBrixPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(5);
  auto* g = RepairGamePlayer::launch<Brix>(s, "RepairBrix");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  Moments m;
  auto own = [&](int step) {
    if (step == Brix::kColouringStep) return colour(s, *g, m);
    if (step == Brix::kFireStep) return fightFires(s, *g, m);
    return false;
  };

  child.playTwice(
      own,
      {.holder = "8",
       .cards = {{0, 0, 0}, {1, 1, 4}, {2, 2, 5}, {3, 3, 6}, {4, 4, 7}, {5, 5, 8}},
       .music = {{0, "bgm_vivid"}, {6, "bgm_imp"}, {7, "bgm_finish"}, {8, "bgm_cute"}},
       .endingShot = "repair_brix_ending"},
      [&](const RepairGamePlayer::Play& play, int) {
        // The game's timing: the next step's start follows its cause by the wait and the
        // blind (2 s).
        using P = RepairGamePlayer;
        const uint64_t card2 = child.cardFrame(play, 2), card3 = child.cardFrame(play, 3);
        P::expectAfter(m.colouringEnd, P::startOf(play, 2), 4.0, "the colouring: 2 s, no card",
                       3.0);
        P::expectAfter(card2, P::startOf(play, 6), 5.0, "card 2 as the stickers end, 3 s", 3.0);
        P::expectAfter(m.lastFireOut, card3, 2.0, "card 3 two seconds after the last fire", 3.0);
        P::expectAfter(card3, P::startOf(play, 7), 5.0, "and the next step 3 s after the card",
                       3.0);

        // Form B of the sticker end: the success sound at once and at the picture's first two
        // completions, none after.
        const std::vector<int> cheers = child.soundSteps(play, "snd_sticker_success");
        EXPECT_EQ(std::count(cheers.begin(), cheers.end(), 5), 3);
      },
      [&](int) { m = Moments{}; });
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 2u) << "one cheer a play";
}

}  // namespace
