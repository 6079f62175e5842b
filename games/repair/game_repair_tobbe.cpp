/*
 * Plays the repair visit set up under "RepairTobbe" and hands its pouring step to a component of
 * its own. makeOwnStep binds that component and startOwnStep then starts it, doing nothing if the
 * handle is empty. resetPlay drops the handle, so each play binds anew.
 */
#include "games/repair/game_repair_tobbe.h"

#include "core/util.h"
#include "engine/content/component_registry.h"

RUMO_COMPONENT(GameRepairTobbe) {
  type.field("soundObject", &GameRepairTobbe::soundObject)
      .field("panel", &GameRepairTobbe::panel)
      .field("gameObjPrefabList", &GameRepairTobbe::gameObjPrefabList)
      .field("carObj", &GameRepairTobbe::carObj)
      .method("startGame", &GameRepairTobbe::startGame);
}

GameRepairTobbe::GameRepairTobbe() : RepairGameFrame(RepairGameTable::named("RepairTobbe")) {}

void GameRepairTobbe::onCreate() {
  RepairGameFrame::onCreate();
  Util::getInstance().resourcePath = kResourcePath;
}

void GameRepairTobbe::resetPlay() {
  _pour.reset();
}

void GameRepairTobbe::makeOwnStep(int step) {
  if (step == kPourStep) _pour = bindOwnScene<GameRepairTobbePour>(step, "GameRepairTobbePour");
}

void GameRepairTobbe::startOwnStep(int step) {
  if (step != kPourStep) return;
  if (GameRepairTobbePour* pour = _pour.get()) pour->startGame();
}
