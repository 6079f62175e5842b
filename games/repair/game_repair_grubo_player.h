#pragma once
// A child who loads Grubo's truck headless: each row's boxes dragged onto the bed as soon as
// the row has come, then a finger held on the truck until it has tilted home. Shared by the
// game's test and its playthrough.

#include "engine/testing/harness.h"
#include "games/repair/game_repair_grubo_loading.h"

class GruboLoadingPlayer {
 public:
  static constexpr engine::Vec2 kBed = GameRepairGruboLoading::kBedCentre;
  static constexpr engine::Vec2 kTruck = GameRepairGruboLoading::kTiltCentre;
  static constexpr int kRowFrames = 60 * 6;  // a row arrives in 3 s

  GruboLoadingPlayer(engine::testing::Harness& harness, GameRepairGruboLoading& scene)
      : h(harness), l(scene) {}

  // Both rows onto the bed; true once the tilt takes touches.
  bool loadBothRows() {
    for (int row = 0; row < 2; ++row) {
      if (!h.runUntil([&] { return l._subStep == row && l._isTouchEnable; }, kRowFrames))
        return false;
      for (int p = 0; p < GameRepairGruboLoading::kRowSize; ++p) {
        engine::SceneObject* b = l._boxObjList[static_cast<size_t>(3 * row + p)].get();
        if (!b) return false;
        h.drag(b->localPosition().xy(), kBed, 0.2);
        h.frame();
        if (b->name() != "end") return false;
      }
    }
    return h.runUntil([&] { return l._subStep == 2 && l._isTouchEnable; }, 120);
  }

  // Holds the truck until it has tilted home (10 s at most), then lets go.
  bool tilt() {
    h.down(kTruck);
    h.runUntil([&] { return l.isSuccess(); }, 60 * 10);
    h.up();
    h.frame();
    return l.isSuccess();
  }

  engine::testing::Harness& h;
  GameRepairGruboLoading& l;
};
