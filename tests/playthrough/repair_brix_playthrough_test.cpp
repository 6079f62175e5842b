// "RepairBrix" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the colouring, the tyres, the wrench, the scratch board, the
// stickers, the fire hose, the second scan and the run, asserted on the trace: the cards 0 to 5
// in slots 0 to 5 in the steps that give them and with the game's timing (none for the
// colouring, whose step changes 2 s after its end; card 2 as the stickers end, card 3 two
// seconds after the last fire is out, each next step 3 s after its card), the music by step,
// the Run holder "8" gone a second after the ending, no looping sound left, nothing of the
// first play left after the replay.

#include <gtest/gtest.h>

#include <map>
#include <string>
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

std::vector<engine::Json> during(RepairGameScene& s, const RepairGamePlayer::Play& play,
                                 const std::string& ev) {
  std::vector<engine::Json> out;
  for (const auto& e : s.h.trace().find(ev)) {
    uint64_t frame = e["frame"];
    if (frame >= play.startFrames.begin()->first && frame <= play.endingFrame) out.push_back(e);
  }
  return out;
}

uint64_t startOf(const RepairGamePlayer::Play& play, int step) {
  for (const auto& [frame, s] : play.startFrames)
    if (s == step) return frame;
  return 0;
}

TEST(RepairBrixPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(5);
  ASSERT_TRUE(s.launch("RepairBrix")) << "the content build makes the packs";
  auto* g = s.gameAs<Brix>();
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  Moments m;
  auto own = [&](int step) {
    if (step == Brix::kColouringStep) return colour(s, *g, m);
    if (step == Brix::kFireStep) return fightFires(s, *g, m);
    return false;
  };

  std::vector<RepairGamePlayer::Play> plays;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "the first play" : "the replay");
    if (round == 1) {
      ASSERT_TRUE(s.tapWhenReady(s.host()->endingBtn)) << "the replay button";
    }
    m = Moments{};
    plays.push_back(child.playOnce(own));
    const RepairGamePlayer::Play& play = plays.back();
    ASSERT_EQ(play.failedStep, -1);
    ASSERT_GT(play.endingFrame, 0u);
    EXPECT_EQ(play.names.back(), "8") << "the Run holder";
    if (round == 0) s.shot("repair_brix_ending");

    auto cards = during(s, play, "card");
    ASSERT_EQ(cards.size(), 6u);
    const std::vector<int> phase{0, 4, 5, 6, 7, 8};
    std::vector<uint64_t> cardFrames;
    for (size_t i = 0; i < cards.size(); ++i) {
      EXPECT_EQ(cards[i]["index"], static_cast<int>(i));
      EXPECT_EQ(cards[i]["slot"], static_cast<int>(i));
      uint64_t frame = cards[i]["frame"];
      cardFrames.push_back(frame);
      EXPECT_EQ(std::prev(play.startFrames.upper_bound(frame))->second, phase[i]) << "card " << i;
    }
    // The game's timing: the next step's start follows its cause by the wait and the blind (2 s).
    auto near = [](uint64_t later, uint64_t earlier, double frames) {
      EXPECT_NEAR(static_cast<double>(later) - static_cast<double>(earlier), frames, 3.0);
    };
    near(startOf(play, 2), m.colouringEnd, 240.0);  // the colouring: 2 s, no card
    near(startOf(play, 6), cardFrames[2], 300.0);   // card 2 as the stickers end, 3 s
    near(cardFrames[3], m.lastFireOut, 120.0);      // card 3 two seconds after the last fire
    near(startOf(play, 7), cardFrames[3], 300.0);   // and the next step 3 s after the card

    // Form B of the sticker end: the success sound at once and at the picture's first two
    // completions, none after.
    size_t cheers = 0;
    for (const auto& e : s.h.trace().find("sound", {{"clip", "snd_sticker_success"}}))
      if (uint64_t f = e["frame"]; f >= startOf(play, 5) && f < startOf(play, 6)) ++cheers;
    EXPECT_EQ(cheers, 3u);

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
  EXPECT_EQ(s.sounds("snd_wumi_excited"), 2u) << "one cheer a play";

  for (const auto& old : plays[0].objects) EXPECT_FALSE(old.alive());
  EXPECT_EQ(g->panel->childCount(), 0u) << "nothing of either play is left";
}

}  // namespace
