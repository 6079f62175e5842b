#include "menus/demo_step.h"

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(DemoStep) {
  type.field("cardIdx", &DemoStep::cardIdx);
}

void DemoStep::onCreate() {
  _game = object().getComponentInParent<GameDefault>();
}

void DemoStep::onLateUpdate() {
  GameDefault* game = _game.get();
  bool enabled = game && game->_isTouchEnable && game->_isUpdateEnable && !_isDone;
  _pump.pump(
      enabled, [this] { touchBegan(); }, [] {}, [] {});
}

void DemoStep::touchBegan() {
  Util& util = Util::getInstance();
  engine::SceneObject* hostObj = util.gameSceneObj.get();
  GameScene* host = hostObj ? hostObj->getComponent<GameScene>() : nullptr;
  GameDefault* game = _game.get();
  if (!host || !game) return;
  _isDone = true;
  host->showEffect(util.getTouchPos(game->anchor.get()));
  host->showGetItemPopup(cardIdx, 0);
  ClosingSparkle::play(&object());
  game->callBackWithType(GameDefault::CALL_TYPE::NEXT_STEP);
}
