#pragma once
// Grubo's repair visit: the scan, the wrench, the tyres, the scratch board, the stickers, the
// truck loading as his own scene (step 5), the second scan and the run. The truck loading is a
// component on the step-5 object (game_repair_grubo_loading.h) that takes its own touches,
// shows card 3 a second after the truck has tilted and raises its end three seconds later,
// which the game turns into the step change.

#include <string>

#include "games/repair/game_repair_grubo_loading.h"
#include "games/repair/repair_game_frame.h"

class GameRepairGrubo : public RepairGameFrame {
 public:
  // The loading's tweens (RAIL_MOVE to TRUCK_ROTATE) are its own:
  // GameRepairGruboLoading::TweenId.
  enum TweenId { NONE = TweenIdDefault::InGame };

  static constexpr int kLoadingStep = 5;
  static constexpr const char* kResourcePath = "Game/Repair/Grubo/";

  GameRepairGrubo();
  std::string typeName() const override { return "GameRepairGrubo"; }

  void onCreate() override;

  // The truck loading of this play; none before step 5 is bound.
  GameRepairGruboLoading* loadingScene() const { return _loading.get(); }

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;

 private:
  engine::Ref<GameRepairGruboLoading> _loading;
};
