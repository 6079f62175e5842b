/*
 * Runs the sand scene on top of the shared repair frame. makeOwnStep binds the mechanic and the
 * two bars, a press in a zone starts both bars together with a timed wait, and a release cancels
 * them. The SAND_PROGRESS wait is the real state of the work: while it runs the mechanic is
 * working, and when it runs out it calls sceneDone.
 */
#include "games/repair/game_repair_kolt.h"

#include <algorithm>

#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/tween/tweens.h"
#include "menus/looping_sound.h"

RUMO_COMPONENT(GameRepairKolt) {
  type.field("soundObject", &GameRepairKolt::soundObject)
      .field("panel", &GameRepairKolt::panel)
      .field("gameObjPrefabList", &GameRepairKolt::gameObjPrefabList)
      .field("carObj", &GameRepairKolt::carObj)
      .method("startGame", &GameRepairKolt::startGame);
}

namespace {

// Null for a missing object, child or component alike, so callers need only one check.
MyProgress* barUnder(engine::SceneObject* obj) {
  engine::SceneObject* bar = obj ? obj->findChild("progress") : nullptr;
  return bar ? bar->getComponent<MyProgress>() : nullptr;
}

}  // namespace

GameRepairKolt::GameRepairKolt() : RepairGameFrame(RepairGameTable::named("RepairKolt")) {}

// Clearing _isSceneDone lets the scene succeed again in a new play.
void GameRepairKolt::resetPlay() {
  _wumiAnimation.reset();
  _gageProgress.reset();
  _sandObj.reset();
  _isSceneDone = false;
}

// A missing bar is logged and the step still goes on, but touchBegan then ignores every press.
void GameRepairKolt::makeOwnStep(int step) {
  if (step != kSandStep) return;
  _sndId = -1;
  engine::SceneObject* wumi = stepChild("wumi_spine");
  _wumiAnimation = wumi ? wumi->getComponent<engine::SkeletonAnimation>() : nullptr;
  _sandObj = stepChild("Sand");
  if (MyProgress* sand = sandProgress())
    sand->progressTo(kFull, 0.f);
  else
    logContent("no sand bar \"Sand/progress\"");
  _gageProgress = barUnder(stepChild("Progress"));
  if (MyProgress* gage = _gageProgress.get())
    gage->progressTo(0.f, 0.f);
  else
    logContent("no gauge \"Progress/progress\"");
}

void GameRepairKolt::startOwnStep(int step) {
  if (step == kSandStep) playSound("narr_5");
}

MyProgress* GameRepairKolt::sandProgress() const {
  return barUnder(_sandObj.get());
}

bool GameRepairKolt::inZone(engine::Vec2 p) const {
  if (engine::SkeletonAnimation* wumi = _wumiAnimation.get())
    if (engine::distance(p, wumi->object().localPosition().xy()) <= kWumiRadius) return true;
  if (MyProgress* sand = sandProgress())
    if (engine::distance(p, sand->object().localPosition().xy()) <= kSandRadius) return true;
  return false;
}

void GameRepairKolt::setWumi(const char* animation) {
  restartAnimation(_wumiAnimation.get(), kWumiTrack, animation);
}

void GameRepairKolt::touchBegan() {
  if (_step != kSandStep) return;
  MyProgress* gage = _gageProgress.get();
  MyProgress* sand = sandProgress();
  if (!gage || !sand) return;
  engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  if (!inZone(p)) return;
  // A sound still held from a press without its release is kept, so two loops never overlap.
  if (_sndId == -1) _sndId = SoundManager::getInstance().playEffect(kWorkSound, 0.f, true);
  playSmallSparkle(p);
  setWumi("2");
  // The rate stays the same however far the gauge has come; a gauge read past full waits 0.
  const float t = std::max(0.f, (kFull - gage->getPercentage()) / kRate);
  // From a gauge at 40, t is 60 / 20 = 3 s. Both bars share t and so finish together, whatever the
  // sand bar starts from.
  gage->progressTo(kFull, t);
  sand->progressTo(0.f, t);
  // A press whose release was lost must not leave a second wait running.
  engine::killTweens(SAND_PROGRESS);
  engine::sequence()
      .appendInterval(t)
      .appendCallback([this] { sceneDone(); })
      .setId(SAND_PROGRESS)
      .setTarget(stepObj())
      .setOwner(this);
  _isBeginTouch = true;
}

// Without a running wait the release does nothing, so letting go after the success leaves the
// cheer animation playing.
void GameRepairKolt::touchEnded() {
  if (_isBeginTouch) _isBeginTouch = false;
  if (_step != kSandStep || !engine::isTweenRunning(SAND_PROGRESS)) return;
  LoopingSound::stop(_sndId);
  engine::killTweens(SAND_PROGRESS);
  setWumi("1");
  if (MyProgress* gage = _gageProgress.get()) gage->stopProgress();
  if (MyProgress* sand = sandProgress()) sand->stopProgress();
}

// The work sound must stop here, because the wait is over and the later release returns early in
// touchEnded.
void GameRepairKolt::sceneDone() {
  if (_isSceneDone) return;
  _isSceneDone = true;
  LoopingSound::stop(_sndId);
  _isBeginTouch = false;
  _isTouchEnable = false;
  setWumi("3");
  playSound("snd_wumi_excited");
  playBigSparkle();
  lastSceneSucceeded();
}
