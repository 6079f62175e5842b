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

namespace {

const RepairGameTable& gruboTable() {
  static const RepairGameTable empty;
  const RepairGameTable* t = RepairGameTable::find("RepairGrubo");
  return t ? *t : empty;
}

}  // namespace

GameRepairGrubo::GameRepairGrubo() : RepairGameFrame(gruboTable()) {}

void GameRepairGrubo::onCreate() {
  RepairGameFrame::onCreate();
  Util::getInstance().resourcePath = kResourcePath;
}

void GameRepairGrubo::resetPlay() {
  _loading.reset();
}

void GameRepairGrubo::makeOwnStep(int step) {
  if (step != kLoadingStep) return;
  engine::SceneObject* obj = stepObj();
  GameRepairGruboLoading* loading = obj ? obj->getComponent<GameRepairGruboLoading>() : nullptr;
  _loading = loading;
  if (!loading) {
    logContent("step 5 has no GameRepairGruboLoading");
    return;
  }
  loading->soundObject = soundObject;
  loading->panel = panel;
  // The truck tilts home once; a late or second end changes nothing.
  loading->endScene.add(this, [this] { requestNext(kLoadingStep, 0.f); });
  if (!loading->makeStep()) logContent("the truck loading lacks its content");
}

void GameRepairGrubo::startOwnStep(int step) {
  if (step != kLoadingStep) return;
  if (GameRepairGruboLoading* loading = _loading.get()) loading->startGame();
}
