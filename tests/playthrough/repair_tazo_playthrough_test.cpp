// "RepairTazo" played by a scripted child from the host's opening to the ending, then replayed
// to the ending again: the scan, the parts and the bolt, the machine, the scratch board, the
// stickers, the cat rescue flown with the finger, the second scan and the run, asserted on the
// trace: the cards 0 to 5 in slots 0 to 5, each in its phase, the music by step, the Run
// holder "7" gone a second after the ending, no looping sound left (the flight sound among
// them), nothing of the first play left after the replay.

#include <gtest/gtest.h>

#include "games/repair/game_repair_tazo.h"
#include "games/repair/repair_game_player.h"
#include "games/repair/repair_game_test_scene.h"

namespace {

using G = GameRepairTazo;

engine::Vec2 pos(const engine::Ref<engine::SceneObject>& o) {
  return o->localPosition().xy();
}

bool untilTouch(RepairGameScene& s, G& g, int maxFrames = 600) {
  return s.h.runUntil([&] { return g._isTouchEnable; }, maxFrames);
}

// Drags each part onto its outline, the first one before the bolt and the others after it.
bool placeParts(RepairGameScene& s, G& g) {
  if (g._stickerStartObjList.size() != G::kParts || g._stickerEndObjList.size() != G::kParts)
    return false;
  auto place = [&](int i) {
    const size_t k = static_cast<size_t>(i);
    if (!untilTouch(s, g)) return false;
    s.h.drag(pos(g._stickerStartObjList[k]), pos(g._stickerEndObjList[k]), 0.4);
    return g._stickerStartObjList[k]->name() == G::kEnd;
  };
  if (!place(0) || !untilTouch(s, g)) return false;
  s.h.tap(G::kBoltPos);
  if (!s.h.runUntil([&] { return g._subStep == 2 && g._isTouchEnable; }, 600)) return false;
  s.shot("repair_tazo_parts");
  return place(1) && place(2);
}

// Taps each broken item once the machine is free again.
bool repairItems(RepairGameScene& s, G& g) {
  for (int n = 0; n < G::kItems; ++n) {
    if (!untilTouch(s, g) || g._itemObjList.empty()) return false;
    s.h.tap(pos(g._itemObjList.front()));
    if (!s.h.runUntil([&] { return g._successCnt == n + 1; }, 300)) return false;
  }
  return true;
}

// Keeps a finger on the first cat that can be caught (or in the middle of the field while
// none can), lifting it during each catch, until five cats are aboard.
bool rescueCats(RepairGameScene& s, G& g, uint64_t& fifthCat) {
  bool down = false;
  bool shot = false;
  for (int f = 0; f < 60 * 120 && g._successCnt < G::kCats; ++f) {
    if (!g._isTouchEnable) {
      if (down) s.h.up();
      down = false;
      s.h.frame();
      continue;
    }
    engine::Vec2 target{600.f, 300.f};
    for (int c = 0; c < G::kCats; ++c)
      if (g.catState(c) == G::kAppear) {
        target = g.cat(c)->localPosition().xy();
        break;
      }
    if (down) {
      s.h.move(target);
    } else {
      s.h.down(target);
      down = true;
    }
    s.h.frame();
    if (!shot && g.catState(0) == G::kAppear) {
      s.shot("repair_tazo_cats");
      shot = true;
    }
  }
  fifthCat = s.frameNow();
  if (down) s.h.up();
  s.h.frame();
  return g._successCnt >= G::kCats;
}

TEST(RepairTazoPlaythrough, OpeningToEndingTwice) {
  RepairGameScene s(19);
  auto* g = RepairGamePlayer::launch<G>(s, "RepairTazo");
  ASSERT_NE(g, nullptr);
  RepairGamePlayer child(s);
  uint64_t fifthCat = 0;
  auto own = [&](int step) {
    switch (step) {
      case G::kPartsStep:
        return placeParts(s, *g);
      case G::kMachineStep:
        return repairItems(s, *g);
      case G::kCatStep:
        return rescueCats(s, *g, fifthCat);
      default:
        return false;
    }
  };

  // Each card in its phase; no other step changes the track; the cat timer, the flight home
  // and the pulses all stopped after a play.
  child.playTwice(
      own,
      {.holder = "7",
       .cards = {{0, 0, 0}, {1, 1, 3}, {2, 2, 4}, {3, 3, 5}, {4, 4, 6}, {5, 5, 7}},
       .music = {{0, "bgm_vivid"}, {5, "bgm_imp"}, {6, "bgm_finish"}, {7, "bgm_cute"}},
       .onlyStepTracks = true,
       .stoppedTweens = {G::MAKE_CAT, G::BACK_TAZO, G::START_SCALE, G::MOVE_SCALE},
       .endingShot = "repair_tazo_ending"},
      [&](const RepairGamePlayer::Play& play, int) {
        RepairGamePlayer::expectAfter(fifthCat, child.cardFrame(play, 3), 1.0,
                                      "card 3 a second after the fifth cat is aboard");
        EXPECT_EQ(g->_sndId, -1) << "the flight sound stopped";
      },
      [&](int) { fifthCat = 0; });
}

}  // namespace
