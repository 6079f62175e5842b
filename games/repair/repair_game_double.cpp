/*
 * Plays a list of repair steps one after another on a panel and records their end events. initGame
 * builds the steps and shows step 0; after that each accepted end event goes through endStep to
 * nextStep, which shows and binds the new step under the blind. _step is the index of the current
 * step, and _isChanging holds back further changes until the blind has gone.
 */
#include "games/repair/repair_game_double.h"

#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_scan_1.h"
#include "games/repair/repair_scan_2.h"
#include "menus/step_list.h"
#include "menus/step_transition.h"

bool RepairGameDouble::initGame() {
  if (!panel || gameObjPrefabList.empty()) return false;
  _gameObjList = StepList::make(gameObjPrefabList, panel.get(), false);
  _step = 0;
  show(_gameObjList.front().get());
  makeStep(0);
  if (autoStart) startLater(kStartDelay);
  return true;
}

void RepairGameDouble::show(engine::SceneObject* step) {
  if (step && beforeShow) beforeShow(*step);
  StepList::show(step);
}

void RepairGameDouble::startLater(float seconds) {
  engine::sequence()
      .appendInterval(seconds)
      .appendCallback([this] { startStep(); })
      .setOwner(static_cast<engine::Component*>(this));
}

engine::SceneObject* RepairGameDouble::currentObj() const {
  if (_step < 0 || _step >= static_cast<int>(_gameObjList.size())) return nullptr;
  return _gameObjList[static_cast<size_t>(_step)].get();
}

RepairStep* RepairGameDouble::currentStep() const {
  engine::SceneObject* obj = currentObj();
  return obj ? obj->getComponent<RepairStep>() : nullptr;
}

void RepairGameDouble::makeStep(int step) {
  RepairStep* s = currentStep();
  if (!s) return;
  s->endEvent().add(this, [this, step] { endStep(step); });
  if (auto* scan = dynamic_cast<Repair_Scan_1*>(s)) scan->characterAudio = characterAudio;
  if (auto* scan = dynamic_cast<Repair_Scan_2*>(s)) {
    scan->snd_yaho = snd_yaho;
    if (jumpDelay) scan->jumpDelay = *jumpDelay;
    if (isTazo) scan->isTazo = true;
  }
}

void RepairGameDouble::startStep() {
  if (RepairStep* s = currentStep()) s->startGame();
}

void RepairGameDouble::endStep(int step) {
  RepairStep* s = currentStep();
  // Recorded ahead of the checks, so repeated or late end events also land in the list.
  ended.push_back({step, s ? s->typeName() : std::string(), world().time().frameCount()});
  if (step != _step || _isChanging) return;
  // With three steps, the end of step 2 finishes the play and leaves that step's object in place.
  if (_step + 1 >= static_cast<int>(_gameObjList.size())) {
    _isDone = true;
    return;
  }
  nextStep();
}

void RepairGameDouble::nextStep() {
  _isChanging = true;
  StepTransition::play(
      panel.get(),
      [this] {
        // Taken before _step moves on, since currentObj follows _step.
        engine::SceneObject* finished = currentObj();
        ++_step;
        if (finished) world().destroy(finished);
        show(currentObj());
        makeStep(_step);
      },
      [this] {
        // Cleared before the start, or endStep would ignore an end event raised during startGame.
        _isChanging = false;
        if (autoStart) startStep();
      });
}
