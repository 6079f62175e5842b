/*
 * Builds the repair game from the "RepairNubo" table and adds one scene of its own, the stone,
 * bound when step 5 is made and started when that step starts.
 */
#include "games/repair/game_repair_nubo.h"

#include "engine/content/component_registry.h"

RUMO_COMPONENT(GameRepairNubo) {
  type.field("soundObject", &GameRepairNubo::soundObject)
      .field("panel", &GameRepairNubo::panel)
      .field("gameObjPrefabList", &GameRepairNubo::gameObjPrefabList)
      .field("carObj", &GameRepairNubo::carObj)
      .method("startGame", &GameRepairNubo::startGame);
}

GameRepairNubo::GameRepairNubo() : RepairGameFrame(RepairGameTable::named("RepairNubo")) {}

void GameRepairNubo::resetPlay() {
  _stone.reset();
}

void GameRepairNubo::makeOwnStep(int step) {
  if (step == kStoneStep) _stone = bindOwnScene<GameRepairNuboStone>(step, "GameRepairNuboStone");
}

void GameRepairNubo::startOwnStep(int step) {
  if (step != kStoneStep) return;
  // With no stone scene bound, the step starts without it.
  if (GameRepairNuboStone* stone = _stone.get()) stone->startGame();
}
