/*
 * Runs the truck loading of Grubo's repair as an own scene inside the common repair frame:
 * makeOwnStep binds the loading component for its step and keeps it, startOwnStep starts that same
 * component, and resetPlay lets go of it.
 */
#include "games/repair/game_repair_grubo.h"

#include "core/util.h"
#include "engine/content/component_registry.h"

RUMO_COMPONENT(GameRepairGrubo) {
  type.field("soundObject", &GameRepairGrubo::soundObject)
      .field("panel", &GameRepairGrubo::panel)
      .field("gameObjPrefabList", &GameRepairGrubo::gameObjPrefabList)
      .field("carObj", &GameRepairGrubo::carObj)
      .method("startGame", &GameRepairGrubo::startGame);
}

GameRepairGrubo::GameRepairGrubo() : RepairGameFrame(RepairGameTable::named("RepairGrubo")) {}

void GameRepairGrubo::onCreate() {
  RepairGameFrame::onCreate();
  Util::getInstance().resourcePath = kResourcePath;
}

void GameRepairGrubo::resetPlay() {
  // Without this, startOwnStep could reach the last play's loading; now it finds none until
  // makeOwnStep binds one again.
  _loading.reset();
}

void GameRepairGrubo::makeOwnStep(int step) {
  // The truck tilts home once; a late or second end changes nothing.
  if (step == kLoadingStep)
    _loading = bindOwnScene<GameRepairGruboLoading>(step, "GameRepairGruboLoading");
}

void GameRepairGrubo::startOwnStep(int step) {
  if (step != kLoadingStep) return;
  if (GameRepairGruboLoading* loading = _loading.get()) loading->startGame();
}
