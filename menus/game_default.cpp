#include "menus/game_default.h"

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"
#include "menus/step_list.h"
#include "menus/step_transition.h"

RUMO_ENUM(GameDefault::CALL_TYPE, {"START_GAME", GameDefault::CALL_TYPE::START_GAME},
          {"NEXT_STEP", GameDefault::CALL_TYPE::NEXT_STEP})
RUMO_COMPONENT(GameDefault) {
  type.field("anchor", &GameDefault::anchor)
      .field("gameObjPrefabList", &GameDefault::gameObjPrefabList)
      .method("startGame", &GameDefault::startGame);
}

namespace {

GameScene* host() {
  engine::SceneObject* obj = Util::getInstance().gameSceneObj.get();
  return obj ? obj->getComponent<GameScene>() : nullptr;
}

}  // namespace

void GameDefault::onCreate() {
  _designSize = Util::getInstance().getDesignSize();
  _isTouchEnable = false;
  _isUpdateEnable = false;
  _gameObjList.clear();
  // The host is set up by now (it is placed first): every play starts from its start event.
  if (GameScene* scene = host())
    scene->startEvent.add(this, &GameDefault::startGame);
  else
    engine::log("GameDefault: no host to start the play");
}

void GameDefault::startGame() {
  initGame();
}

void GameDefault::initGame() {
  _step = 0;
  _successCnt = 0;
  _isBeginTouch = false;
  _isTouchEnable = false;
  _gameObjList = StepList::make(gameObjPrefabList, anchor.get());
  engine::sequence()
      .appendInterval(kStartDelay)
      .appendCallback([this] {
        _isTouchEnable = true;
        _isUpdateEnable = true;
      })
      .setTarget(&object());
}

void GameDefault::callBackWithType(CALL_TYPE type) {
  switch (type) {
    case CALL_TYPE::START_GAME:
      _isTouchEnable = true;
      _isUpdateEnable = true;
      break;
    case CALL_TYPE::NEXT_STEP: {
      _isUpdateEnable = false;
      _successCnt = 0;
      const int finished = _step++;
      if (_step >= static_cast<int>(_gameObjList.size())) {
        engine::sequence()
            .appendInterval(kEndDelay)
            .appendCallback([this] { endGame(); })
            .setTarget(&object());
        break;
      }
      engine::Ref<engine::SceneObject> old = _gameObjList[static_cast<size_t>(finished)];
      engine::Ref<engine::SceneObject> next = _gameObjList[static_cast<size_t>(_step)];
      StepTransition::play(
          anchor.get(), [old, next] { StepList::swap(old.get(), next.get()); },
          [this] {
            _isTouchEnable = true;
            _isUpdateEnable = true;
          })
          .setTarget(&object());
      break;
    }
  }
}

void GameDefault::endGame() {
  if (GameScene* scene = host()) scene->endingPlay();
  // After the ending's kill of every tween, so this one runs.
  engine::Ref<engine::SceneObject> last =
      _gameObjList.empty() ? engine::Ref<engine::SceneObject>() : _gameObjList.back();
  engine::sequence()
      .appendInterval(kCleanUpDelay)
      .appendCallback([last] {
        if (engine::SceneObject* o = last.get()) engine::World::current().destroy(o);
      })
      .setTarget(&object());
}

void GameDefault::touchEnded() {
  if (_isTouchEnable && _isBeginTouch) _isBeginTouch = false;
}

void GameDefault::onLateUpdate() {
  _pump.pump(
      _isUpdateEnable && _isTouchEnable, [this] { touchBegan(); }, [this] { touchMoved(); },
      [this] { touchEnded(); });
}
