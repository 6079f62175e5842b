#include "games/repair/game_repair_murko.h"

#include <functional>
#include <utility>

#include "core/util.h"
#include "engine/content/component_registry.h"

RUMO_COMPONENT(GameRepairMurko) {
  type.field("soundObject", &GameRepairMurko::soundObject)
      .field("panel", &GameRepairMurko::panel)
      .field("gameObjPrefabList", &GameRepairMurko::gameObjPrefabList)
      .field("carObj", &GameRepairMurko::carObj)
      .method("startGame", &GameRepairMurko::startGame);
}

namespace {

const RepairGameTable& murkoTable() {
  static const RepairGameTable empty;
  const RepairGameTable* t = RepairGameTable::find("RepairMurko");
  return t ? *t : empty;
}

// The scene component on the current step object, given the game's clips and touch space, its
// end turned into this step's change; none (logged) when the step's content lacks it.
template <class Scene>
Scene* bindScene(RepairGameFrame& game, engine::SceneObject* obj, std::function<void()> next) {
  Scene* scene = obj ? obj->getComponent<Scene>() : nullptr;
  if (!scene) return nullptr;
  scene->soundObject = game.soundObject;
  scene->panel = game.panel;
  scene->endScene.add(&game, std::move(next));
  return scene;
}

}  // namespace

GameRepairMurko::GameRepairMurko() : RepairGameFrame(murkoTable()) {}

void GameRepairMurko::onCreate() {
  RepairGameFrame::onCreate();
  Util::getInstance().resourcePath = kResourcePath;
}

void GameRepairMurko::resetPlay() {
  _stack.reset();
  _walk.reset();
}

void GameRepairMurko::makeOwnStep(int step) {
  // Each scene ends once; a late or second end, or one from a step already left, changes
  // nothing (requestNext takes only the current step's).
  auto next = [this, step] { requestNext(step, 0.f); };
  if (step == kStackStep) {
    _stack = bindScene<GameRepairMurkoStack>(*this, stepObj(), next);
    if (GameRepairMurkoStack* stack = _stack.get())
      stack->makeStep();
    else
      logContent("step 5 has no GameRepairMurkoStack");
  } else if (step == kWalkStep) {
    _walk = bindScene<GameRepairMurkoWalk>(*this, stepObj(), next);
    if (GameRepairMurkoWalk* walk = _walk.get())
      walk->makeStep();
    else
      logContent("step 6 has no GameRepairMurkoWalk");
  }
}

void GameRepairMurko::startOwnStep(int step) {
  if (step == kStackStep) {
    if (GameRepairMurkoStack* stack = _stack.get()) stack->startGame();
  } else if (step == kWalkStep) {
    if (GameRepairMurkoWalk* walk = _walk.get()) walk->startGame();
  }
}
