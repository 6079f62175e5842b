/*
 * Routes a repair visit's step and touch callbacks to its three own scenes, steps 1, 2 and 5, by
 * switching on the step number. A scene is built in makeOwnStep and set going in startOwnStep,
 * while resetPlay drops the references and the selection that the scenes share. Presses, moves and
 * releases go by _step, and _isBeginTouch gates the last two. The helpers at the end tie tweens,
 * sparkles and child lookups to the current step's objects.
 */
#include "games/repair/game_repair_tazo.h"

#include "core/bling_bling.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/tween/tweens.h"
#include "menus/looping_sound.h"

RUMO_COMPONENT(GameRepairTazo) {
  type.field("soundObject", &GameRepairTazo::soundObject)
      .field("panel", &GameRepairTazo::panel)
      .field("gameObjPrefabList", &GameRepairTazo::gameObjPrefabList)
      .field("carObj", &GameRepairTazo::carObj)
      .method("startGame", &GameRepairTazo::startGame);
}

GameRepairTazo::GameRepairTazo() : RepairGameFrame(RepairGameTable::named("RepairTazo")) {}

void GameRepairTazo::onCreate() {
  RepairGameFrame::onCreate();
  // Nothing reads it.
  Util::getInstance().resourcePath = "Game/Repair/Tazo/";
}

void GameRepairTazo::resetPlay() {
  // A flight sound of a play left early would otherwise loop on unowned.
  LoopingSound::stop(_sndId);
  // -1 stands for no selected part, as 0 is a valid index.
  _selectedIdx = -1;
  _stickerStartObjList.clear();
  _stickerEndObjList.clear();
  _itemObjList.clear();
  _catObjList.clear();
  _catPositionList.clear();
  _drillObj.reset();
  _boltObj.reset();
  _propellerAnimation.reset();
  _machineObj.reset();
  _coverAnimation.reset();
  _wumiAnimation.reset();
  _tazoAnimation.reset();
}

void GameRepairTazo::makeOwnStep(int step) {
  switch (step) {
    case kPartsStep:
      makeParts();
      break;
    case kMachineStep:
      makeMachine();
      break;
    case kCatStep:
      makeCats();
      break;
    default:
      break;
  }
}

void GameRepairTazo::startOwnStep(int step) {
  switch (step) {
    case kPartsStep:
      playSound("narr_1");
      restartHintLater();
      break;
    case kMachineStep:
      playSound("narr_2");
      break;
    case kCatStep:
      playSound("narr_5");
      startCats();
      break;
    default:
      break;
  }
}

// --- the touches, by scene -------------------------------------------------------------------

void GameRepairTazo::touchBegan() {
  const engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  switch (_step) {
    case kPartsStep:
      pressParts(p);
      break;
    // The machine scene acts on the press alone, so touchMoved and touchEnded have no case for it.
    case kMachineStep:
      pressMachine(p);
      break;
    case kCatStep:
      pressCats();
      break;
    default:
      break;
  }
}

void GameRepairTazo::touchMoved() {
  // A move counts only while a touch is marked as begun; otherwise a stray drag would reach
  // moveParts or kill the flight home.
  if (!_isBeginTouch) return;
  const engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  switch (_step) {
    case kPartsStep:
      moveParts(p);
      break;
    case kCatStep:
      // The last touch holds the flight target; the flight home gives way to the finger.
      engine::killTweens(BACK_TAZO);
      // Stored before the call, because moveTazo takes no argument and flies toward _touchPos.
      _touchPos = p;
      moveTazo();
      break;
    default:
      break;
  }
}

void GameRepairTazo::touchEnded() {
  if (!_isBeginTouch) return;
  // Cleared before the dispatch, so a second end of the same touch returns at the check above and
  // cannot release a part or send the helicopter home twice.
  _isBeginTouch = false;
  switch (_step) {
    case kPartsStep:
      releaseParts();
      break;
    case kCatStep:
      backTazo();
      break;
    default:
      break;
  }
}

// --- helpers ---------------------------------------------------------------------------------

engine::Sequence& GameRepairTazo::sequenceOn(engine::SceneObject* target) {
  // Created before the null check because the function returns a reference: with no target the
  // caller still gets a sequence to chain on, already killed.
  engine::Sequence& s = engine::sequence();
  if (!target) {
    s.kill();
    return s;
  }
  return s.setTarget(target).setOwner(this);
}

void GameRepairTazo::playSparkle(engine::Vec2 at, engine::Vec2 size, int type, float count) {
  engine::SceneObject* step = stepObj();
  if (!step) return;
  // The sparkle hangs under the step object, so it belongs to that step and not to the whole game.
  step->addChild("bling")->addComponent<BlingBling>()->playBlingBling(at, size, type, kSparkleOrder,
                                                                      1.f, 0.f, count);
}

engine::SceneObject* GameRepairTazo::child(engine::SceneObject* obj, std::string_view name) const {
  engine::SceneObject* c = obj ? obj->findChild(name) : nullptr;
  // Only a missing child of an existing object is logged. In a nested lookup such as
  // child(child(a, "x"), "y"), a missing "x" therefore gives one message, and the outer call
  // passes the null on silently.
  if (obj && !c) logContent("\"" + obj->name() + "\" has no child \"" + std::string(name) + "\"");
  return c;
}
