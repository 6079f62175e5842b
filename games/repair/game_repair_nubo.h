#pragma once
// Nubo's repair visit: the scan, the spray (Nubo smiles at its end), the tyres, the scratch
// board, the stickers, the sinking stone as his own scene (step 5), the second scan and the
// run. The stone scene is a component on the step-5 object (game_repair_nubo_stone.h) that
// takes its own taps, shows card 3 and raises its end, which the game turns into the step
// change.

#include <string>

#include "games/repair/game_repair_nubo_stone.h"
#include "games/repair/repair_game_frame.h"

class GameRepairNubo : public RepairGameFrame {
 public:
  enum TweenId { NONE = TweenIdDefault::InGame };

  static constexpr int kStoneStep = 5;

  GameRepairNubo();
  std::string typeName() const override { return "GameRepairNubo"; }

  // The stone scene of this play; none before step 5 is bound.
  GameRepairNuboStone* stoneScene() const { return _stone.get(); }

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  engine::Ref<GameRepairNuboStone> _stone;
};
