// The category screen of the main menu: its root under the category canvas and the top bar's
// auto-play state. The screen's content (background, characters, game buttons) is built on
// this root by the game-launch code.

#include "engine/log/log.h"
#include "menus/main_scene.h"

void MainScene::MakeCategoryUi([[maybe_unused]] int category) {
  _spineList.clear();
  if (engine::SceneObject* previous = _categoryUiParent.get()) world().destroy(previous);
  engine::SceneObject* panel = canvasCategory ? canvasCategory->findChild("Panel") : nullptr;
  if (!panel) {
    engine::log("MainScene: the scene has no category panel");
    return;
  }
  engine::SceneObject* ui = world().createObject("Ui", panel);
  ui->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  ui->setLocalScale(1.f);
  _categoryUiParent = ui;
  SetAutoBtn(false);
}
