#pragma once
// A child who plays Tidra's own scenes headless: taps each insect where it is until all five
// are caught; rubs the wipe board row by row until it ends, waits out Murko's visit and taps
// each piece of trash into the bin. Each play answers whether the scene reached its end.

#include "games/repair/game_repair_tidra.h"
#include "games/repair/repair_game_test_scene.h"
#include "menus/sketch_game.h"

class TidraPlayer {
 public:
  explicit TidraPlayer(RepairGameScene& scene) : h(scene.h) {}

  // Taps insect i on the spot it has reached this frame; whether the tap reached the game.
  void tapInsect(GameRepairTidra& g, int i) {
    engine::SkeletonAnimation* bug = g._bugAnimationList[static_cast<size_t>(i)].get();
    if (bug) h.tap(bug->object().localPosition().xy());
  }

  bool catchInsects(GameRepairTidra& g) {
    if (!h.runUntil([&] { return g._isTouchEnable; }, 300)) return false;
    for (int i = 0; i < static_cast<int>(g._bugAnimationList.size()); ++i) {
      engine::SkeletonAnimation* bug = g._bugAnimationList[static_cast<size_t>(i)].get();
      for (int taps = 0; bug && bug->object().name() != "end" && taps < 10; ++taps) tapInsect(g, i);
    }
    return g._successCnt >= GameRepairTidra::kBugCnt;
  }

  // Rubs the cover in rows; true once the board has ended.
  bool rub(GameRepairTidra& g, SketchGame& board) {
    const engine::Vec2 size{static_cast<float>(board.sourceDarkTex->width()),
                            static_cast<float>(board.sourceDarkTex->height())};
    const engine::Vec2 lo = board.darkPosition - size * 0.5f;
    auto done = [&] { return g._subStep > 0; };
    for (int pass = 0; pass < 3 && !done(); ++pass)
      for (float y = lo.y + 10.f; y < lo.y + size.y && !done(); y += 30.f)
        h.drag({lo.x, y}, {lo.x + size.x, y}, 0.25);
    return done();
  }

  // Taps the first piece on the ground until all four are in the bin.
  bool binTrash(GameRepairTidra& g) {
    for (int n = 0; n < 20 && g._successCnt < GameRepairTidra::kTrashCnt; ++n) {
      if (g._trashObjList.empty() || !g._trashObjList.front()) return false;
      h.tap(g._trashObjList.front()->localPosition().xy());
    }
    return g._successCnt >= GameRepairTidra::kTrashCnt;
  }

  bool wipeAndTrash(GameRepairTidra& g) {
    if (!g._sketchGame || !h.runUntil([&] { return g._isTouchEnable; }, 300)) return false;
    if (!rub(g, *g._sketchGame)) return false;
    // Murko comes, throws and turns to leave: touch comes back with his turn.
    if (!h.runUntil([&] { return g._isTouchEnable; }, 60 * 10)) return false;
    return binTrash(g);
  }

 private:
  engine::testing::Harness& h;
};
