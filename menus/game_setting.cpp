/*
 * Publishes its camera through Util and brings the two prebuilt game objects under it; creation
 * and each step change both run setGame, which needs those objects built beforehand and otherwise
 * logs and leaves.
 */
#include "menus/game_setting.h"

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/render/camera_view.h"

RUMO_COMPONENT(GameSetting) {
  type.method("setGame", &GameSetting::setGame).method("setStep", &GameSetting::setStep);
}

void GameSetting::Init() {
  engine::log("_____ GameSetting Init()");
  setGame();
}

void GameSetting::setGame() {
  engine::log("_____ SetGame()");
  Util& util = Util::getInstance();
  util._camera = object().getComponent<engine::CameraView>();
  if (!util.gameSceneObj || !util.inGameObj) {
    engine::log("_____ SetGame(): no game objects were built");
    return;
  }
  util.gameScenePanel = place(util.gameSceneObj.get());
  util.inGamePanel = place(util.inGameObj.get());
}

engine::SceneObject* GameSetting::place(engine::SceneObject* obj) {
  // Scale and position are local, so they are set once the camera is the parent.
  obj->setParent(&object(), false);
  obj->setLocalScale(1.f);
  obj->setLocalPosition(engine::Vec3{0.f, 0.f, kObjectZ});
  // Its creation runs here: the game's finds the host's done.
  obj->setActive(true);
  return obj->find("Canvas/Panel");
}

void GameSetting::setStep(int step) {
  // Stored first, so whatever setGame sets off by activating the objects reads the new step.
  Util::getInstance().gameStep = step;
  engine::log("_____ SetStep - " + std::to_string(step));
  setGame();
}

int GameSetting::getStepCount() const {
  return Util::getInstance().gameSubject == 0 ? 6 : 0;
}
