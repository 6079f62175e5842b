#pragma once
// Murko's repair visit: the scan, the wrench, the shower, the scratch board, the stickers, his
// two own scenes, the second scan and the run. The box stack (step 5) and the walk (step 6) are
// components on their step objects (game_repair_murko_stack.h, game_repair_murko_walk.h) that
// take their own touches and raise their end, which the game turns into the step change. The
// stack gives no card; the walk shows card 3 a second after the mechanic has arrived.

#include <string>

#include "games/repair/game_repair_murko_stack.h"
#include "games/repair/game_repair_murko_walk.h"
#include "games/repair/repair_game_frame.h"

class GameRepairMurko : public RepairGameFrame {
 public:
  // The scenes' tweens (ARROW_PROGRESS to WUMI_MOVE_STOP) are their own:
  // GameRepairMurkoStack::TweenId and GameRepairMurkoWalk::TweenId.
  enum TweenId { NONE = TweenIdDefault::InGame };

  static constexpr int kStackStep = 5;
  static constexpr int kWalkStep = 6;
  static constexpr const char* kResourcePath = "Game/Repair/Murko/";

  GameRepairMurko();
  std::string typeName() const override { return "GameRepairMurko"; }

  void onCreate() override;

  // The scenes of this play; none before their step is bound.
  GameRepairMurkoStack* stackScene() const { return _stack.get(); }
  GameRepairMurkoWalk* walkScene() const { return _walk.get(); }

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  engine::Ref<GameRepairMurkoStack> _stack;
  engine::Ref<GameRepairMurkoWalk> _walk;
};
