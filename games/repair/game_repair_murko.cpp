/*
 * Ties two scenes of its own, the stack and the walk, into the shared repair frame. makeOwnStep
 * binds the scene of the step being made and startOwnStep starts it later, so a step must be made
 * before it is started.
 */
#include "games/repair/game_repair_murko.h"

#include "core/util.h"
#include "engine/content/component_registry.h"

RUMO_COMPONENT(GameRepairMurko) {
  type.field("soundObject", &GameRepairMurko::soundObject)
      .field("panel", &GameRepairMurko::panel)
      .field("gameObjPrefabList", &GameRepairMurko::gameObjPrefabList)
      .field("carObj", &GameRepairMurko::carObj)
      .method("startGame", &GameRepairMurko::startGame);
}

GameRepairMurko::GameRepairMurko() : RepairGameFrame(RepairGameTable::named("RepairMurko")) {}

void GameRepairMurko::onCreate() {
  RepairGameFrame::onCreate();
  // The path lives in the Util singleton and is set after the base's onCreate, so this game's
  // value is the one that stands.
  Util::getInstance().resourcePath = kResourcePath;
}

void GameRepairMurko::resetPlay() {
  _stack.reset();
  _walk.reset();
}

void GameRepairMurko::makeOwnStep(int step) {
  // Each scene ends once; a late or second end, or one from a step already left, changes
  // nothing (requestNext takes only the current step's).
  if (step == kStackStep)
    _stack = bindOwnScene<GameRepairMurkoStack>(step, "GameRepairMurkoStack");
  else if (step == kWalkStep)
    _walk = bindOwnScene<GameRepairMurkoWalk>(step, "GameRepairMurkoWalk");
}

// A scene that was not bound leaves its reference empty, and the step then starts without it.
void GameRepairMurko::startOwnStep(int step) {
  if (step == kStackStep) {
    if (GameRepairMurkoStack* stack = _stack.get()) stack->startGame();
  } else if (step == kWalkStep) {
    if (GameRepairMurkoWalk* walk = _walk.get()) walk->startGame();
  }
}
