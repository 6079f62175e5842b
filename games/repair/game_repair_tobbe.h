#pragma once
// Tobbe's repair visit: the scan, the wrench, the spray, the scratch board, the stickers, the
// pouring as his own scene (step 5), the second scan and the run. The pouring is a component
// on the step-5 object (game_repair_tobbe_pour.h) that takes its own touches, shows card 3
// three seconds after the level is full and raises its end three seconds later, which the game
// turns into the step change.

#include <string>

#include "games/repair/game_repair_tobbe_pour.h"
#include "games/repair/repair_game_frame.h"

class GameRepairTobbe : public RepairGameFrame {
 public:
  // The pouring's tweens (OIL_CHANGE, OIL_MOVE) are its own: GameRepairTobbePour::TweenId.
  enum TweenId { NONE = TweenIdDefault::InGame };

  static constexpr int kPourStep = 5;
  static constexpr const char* kResourcePath = "Game/Repair/Tobbe/";

  GameRepairTobbe();
  std::string typeName() const override { return "GameRepairTobbe"; }

  void onCreate() override;

  // The pouring of this play; none before step 5 is bound.
  GameRepairTobbePour* pourScene() const { return _pour.get(); }

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  engine::Ref<GameRepairTobbePour> _pour;
};
