/*
 * Binds the visit's template fields, clears its play state and runs the colouring. Making and
 * starting a step are separate and go by step number, to the colouring here or to the fire hose.
 * Making must come first: it finds the board and listens for its end, and starting only switches
 * on the board found then.
 */
#include "games/repair/game_repair_brix.h"

#include "engine/content/component_registry.h"
#include "engine/tween/tweens.h"
#include "menus/looping_sound.h"

RUMO_COMPONENT(GameRepairBrix) {
  type.field("soundObject", &GameRepairBrix::soundObject)
      .field("panel", &GameRepairBrix::panel)
      .field("gameObjPrefabList", &GameRepairBrix::gameObjPrefabList)
      .field("waterSprite", &GameRepairBrix::waterSprite)
      .field("smokeParticlePrefab", &GameRepairBrix::smokeParticlePrefab)
      .field("waterParticlePrefab", &GameRepairBrix::waterParticlePrefab)
      .field("carObj", &GameRepairBrix::carObj)
      .method("startGame", &GameRepairBrix::startGame);
}

GameRepairBrix::GameRepairBrix() : RepairGameFrame(RepairGameTable::named("RepairBrix")) {}

void GameRepairBrix::onCreate() {
  RepairGameFrame::onCreate();
  for (auto& fire : _fireAnimationList) fire.reset();
}

void GameRepairBrix::resetPlay() {
  // Both timers loop without end, so they are killed by id here rather than left to run into the
  // next play.
  engine::killTweens(MAKE_WATER);
  engine::killTweens(MAKE_FIRE);
  // A loop of an earlier play is never left behind when the ids are forgotten.
  LoopingSound::stop(_fireSndId);
  LoopingSound::stop(_waterSndId);
  _sketchGame.reset();
  for (auto& fire : _fireAnimationList) fire.reset();
  _cannonAnchorObj.reset();
  _wumiAnimation.reset();
  _makeCnt = 0;
  _touchPos = {};
  _isColouringDone = false;
  _isFireSceneDone = false;
}

void GameRepairBrix::makeOwnStep(int step) {
  if (step == kColouringStep)
    makeColouring();
  else if (step == kFireStep)
    makeFireHose();
}

void GameRepairBrix::startOwnStep(int step) {
  if (step == kColouringStep) {
    if (SketchGame* board = _sketchGame.get()) board->setDrawEnable(true);
    playSound("narr_1");
  } else if (step == kFireStep) {
    startFireHose();
  }
}

// --- the colouring -----------------------------------------------------------------------------

void GameRepairBrix::makeColouring() {
  engine::SceneObject* obj = stepChild("sketch");
  SketchGame* board = obj ? obj->getComponent<SketchGame>() : nullptr;
  _sketchGame = board;
  // The reference is already null at this point, so starting the step skips the board and only
  // plays the narration.
  if (!board) {
    logContent("no scratch board on \"sketch\"");
    return;
  }
  board->endSketchEvent.add(this, [this] { endSketchEvent(); });
}

void GameRepairBrix::endSketchEvent() {
  // An end reported twice, or after the step has changed, is ignored, so one colouring gives one
  // sparkle and one request for the next step.
  if (_step != kColouringStep || _isColouringDone) return;
  _isColouringDone = true;
  if (SketchGame* board = _sketchGame.get()) {
    board->setDrawEnable(false);
    board->setClear();
  }
  playBigSparkle();
  requestNext(kColouringStep, kColouringNextDelay);
}
