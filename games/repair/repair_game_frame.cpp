/*
 * Runs a repair play from its first step to the ending, led by a table that gives each step's
 * kind, sounds and delays. A step is bound by makeStep and set going by startStep; its end passes
 * firstEndOf, gets a reaction such as a spoken line or a card, and reaches nextStep through
 * requestNext. _step is the shared key: delayed cards and step changes remember the step they
 * belong to and do nothing once it has moved on. After the table's last step nextStep leads to
 * endGame instead of another change.
 */
#include "games/repair/repair_game_frame.h"

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/content.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_drill.h"
#include "games/repair/repair_run.h"
#include "games/repair/repair_scan_1.h"
#include "games/repair/repair_scan_2.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"
#include "menus/step_list.h"
#include "menus/step_transition.h"

namespace {

constexpr const char* kStickerSuccess = "snd_sticker_success";
constexpr const char* kStickerSuccessRumo = "snd_success_4";

// An index outside the list gives null. stepObj depends on this once the ending has moved _step
// past the last object.
engine::SceneObject* at(const std::vector<engine::Ref<engine::SceneObject>>& list, int i) {
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(i)].get();
}

}  // namespace

RepairGameFrame::RepairGameFrame(const RepairGameTable& table) : _table(&table) {}

// --- creation and the play -------------------------------------------------------------------

void RepairGameFrame::onCreate() {
  _designSize = Util::getInstance().getDesignSize();
  _isTouchEnable = false;
  _isUpdateEnable = false;
  _gameObjList.clear();
  _pump.dragFilter = table().dragFilter;
  // The host is set up by now (it is placed first): every play starts from its start event.
  if (GameScene* scene = host())
    scene->startEvent.add(this, [this] { startGame(); });
  else
    logContent("no host to start the play");
}

void RepairGameFrame::startGame() {
  initGame();
}

// Clears what an earlier play left, since each start event of the host runs this on the same
// component. The checks come before any step object is made, so a play that cannot run leaves the
// list empty.
void RepairGameFrame::initGame() {
  resetPlay();
  _step = 0;
  _subStep = 0;
  _successCnt = 0;
  _isBeginTouch = false;
  _isTouchEnable = false;
  _isMakeBg = false;
  _isChanging = false;
  _isEnding = false;
  _isGameEnded = false;
  _endedStep = -1;
  _gameObjList.clear();
  _stickerGame.reset();
  _stickerAnimation.reset();

  // Without the runner the play could never end: the child is led home instead.
  const size_t expected = table().steps.size() - 1;
  // The table counts the run as a step, but the run has no entry in gameObjPrefabList: 9 steps in
  // the table call for 8 templates, and setRunGameSetting adds the ninth object. The table must
  // hold at least one step, because the subtraction is unsigned. Only the first fault found is
  // reported.
  std::string fault;
  if (!runTemplate())
    fault = std::string("no runner \"") + kRunAsset + "\" (pack " + kRunPack + ")";
  else if (!panel)
    fault = "no panel";
  else if (gameObjPrefabList.size() != expected)
    fault = std::to_string(gameObjPrefabList.size()) + " step templates for " +
            std::to_string(expected) + " steps";
  if (!fault.empty()) {
    logContent(fault + ": the play cannot run, back home");
    if (GameScene* scene = host()) scene->homeBtnClick();
    return;
  }

  _gameObjList = StepList::make(gameObjPrefabList, panel.get(), false);
  if (table().reAssignShader)
    for (const auto& step : _gameObjList)
      if (engine::SceneObject* o = step.get()) Util::getInstance().ReAssignShader(o);
  // Has to follow StepList::make, whose result replaces the whole list. The holder is appended and
  // so takes the index after the last template.
  setRunGameSetting();

  StepList::show(at(_gameObjList, 0));
  makeStep(0);
  after(kStartDelay, [this] { callBackWithType(CALL_TYPE::START_GAME); });
}

void RepairGameFrame::setRunGameSetting() {
  if (!panel) return;
  // The runner sits one level down, in a holder that serves as the step object. bindRun and
  // currentStep look it up as "Run", so the name given below has to match theirs.
  engine::SceneObject* holder = panel->addChild(table().holderName(), false);
  holder->setLocalScale(1.f);
  holder->setLocalPosition(engine::Vec3{StepList::kWaitingX, 0.f, 0.f});
  if (engine::TemplateRef run = runTemplate())
    engine::instantiate(*run, holder,
                        {.active = true,
                         .name = "Run",
                         .localPosition = engine::Vec3{0.f, 0.f, 0.f},
                         .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  _gameObjList.emplace_back(holder);
}

engine::TemplateRef RepairGameFrame::runTemplate() const {
  Util& util = Util::getInstance();
  if (util.isDirectPlay)
    return engine::World::current().service<engine::Content>().loadTemplate(kRunResource);
  auto it = util.bundleDict.find(kRunPack);
  if (it == util.bundleDict.end() || !it->second) return nullptr;
  return it->second->findTemplate(kRunAsset);
}

// Connects a step's end to this frame and hands over its settings, but does not start it. In the
// default case a component that does not match the table's kind is logged and left unbound, so its
// end would not be heard.
void RepairGameFrame::makeStep(int step) {
  engine::SceneObject* obj = at(_gameObjList, step);
  if (!obj) {
    logContent("step " + std::to_string(step) + " has no object");
    return;
  }
  const RepairStepKind kind = table().kind(step);
  switch (kind) {
    case RepairStepKind::Sticker:
      bindSticker(step, *obj);
      break;
    case RepairStepKind::Own:
      makeOwnStep(step);
      break;
    case RepairStepKind::Run:
      bindRun(step, *obj);
      break;
    default: {
      RepairStep* component = obj->getComponent<RepairStep>();
      if (!component || component->typeName() != repairStepKindName(kind)) {
        logContent("step " + std::to_string(step) + " has no " + repairStepKindName(kind));
        break;
      }
      bindStep(step, *component, kind);
      break;
    }
  }
  _isMakeBg = true;
}

// The kind is captured along with the step number because stepEnded picks its reaction by kind.
// Values the table leaves unset keep what the component already has.
void RepairGameFrame::bindStep(int step, RepairStep& component, RepairStepKind kind) {
  component.endEvent().add(this, [this, step, kind] { stepEnded(step, kind); });
  const RepairGameTable& t = table();
  if (auto* scan = dynamic_cast<Repair_Scan_1*>(&component)) {
    if (t.characterAudio) scan->characterAudio = soundObject.getAudioClip(t.characterAudio);
  } else if (auto* scan2 = dynamic_cast<Repair_Scan_2*>(&component)) {
    if (t.snd_yaho) scan2->snd_yaho = soundObject.getAudioClip(t.snd_yaho);
    if (t.jumpDelay) scan2->jumpDelay = *t.jumpDelay;
    if (t.isTazo) scan2->isTazo = true;
  } else if (auto* drill = dynamic_cast<Repair_Drill*>(&component)) {
    if (t.addBoltPosY) drill->addBoltPosY = *t.addBoltPosY;
  }
}

void RepairGameFrame::bindSticker(int step, engine::SceneObject& obj) {
  const RepairGameTable::StickerStep* info = table().sticker(step);
  engine::SceneObject* boardObj = obj.findChild("sticker");
  StickerGame* board = boardObj ? boardObj->getComponent<StickerGame>() : nullptr;
  _stickerGame = board;
  if (board) {
    if (!info || info->fastEnd) board->setEndType(StickerGame::EndType::FAST);
    // Sticker ends go straight to endStickerEvent and not through stepEnded, so the once-per-step
    // check is made here.
    board->endStickerEvent.add(this, [this, step] {
      if (firstEndOf(step)) endStickerEvent();
    });
  } else {
    logContent("step " + std::to_string(step) + " has no sticker board \"sticker\"");
  }
  // Cleared first, or a step without a skeleton would go on to animate the one of an earlier
  // sticker step.
  _stickerAnimation.reset();
  if (info && info->spine) {
    engine::SceneObject* spine = obj.findChild(info->spine);
    _stickerAnimation = spine ? spine->getComponent<engine::SkeletonAnimation>() : nullptr;
    if (!_stickerAnimation) logContent(std::string("no sticker skeleton \"") + info->spine + "\"");
  }
}

void RepairGameFrame::bindRun(int step, engine::SceneObject& obj) {
  engine::SceneObject* runObj = obj.findChild("Run");
  auto* run = runObj ? runObj->getComponent<Repair_Run>() : nullptr;
  if (!run) {
    logContent("the holder has no runner \"Run\"");
    return;
  }
  // Bound ahead of the vehicle check, so the end is still heard when there is no car. setCar
  // follows only once the car is in place under the runner.
  run->endRepairEvent_Run.add(this, [this, step] { stepEnded(step, RepairStepKind::Run); });
  if (!carObj) {
    logContent("no vehicle (carObj) for the run");
    return;
  }
  engine::instantiate(*carObj, runObj,
                      {.active = true,
                       .name = "Car",
                       .localPosition = engine::Vec3{0.f, 0.f, 0.f},
                       .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  run->setCar();
}

void RepairGameFrame::callBackWithType(CALL_TYPE type) {
  switch (type) {
    case CALL_TYPE::START_GAME:
      startStep();
      break;
    case CALL_TYPE::NEXT_STEP:
      nextStep(_step);
      break;
  }
}

void RepairGameFrame::startStep() {
  _isTouchEnable = true;
  _isUpdateEnable = true;
  if (const char* music = table().musicAt(_step)) SoundManager::getInstance().playBackground(music);
  switch (table().kind(_step)) {
    case RepairStepKind::Sticker: {
      if (StickerGame* board = _stickerGame.get()) board->setPlayEnable(true);
      const RepairGameTable::StickerStep* info = table().sticker(_step);
      playSound(info ? info->narration : "narr_4");
      break;
    }
    case RepairStepKind::Own:
      startOwnStep(_step);
      break;
    default:
      if (RepairStep* step = currentStep())
        step->startGame();
      else
        logContent("step " + std::to_string(_step) + " has nothing to start");
      break;
  }
}

// Moves the play on by one step. A request is dropped when its step has been left already, or
// while a change or the ending is under way. Two requests for step 3 therefore advance once: the
// second finds _step at 4.
void RepairGameFrame::nextStep(int from) {
  if (from != _step || _isChanging || _isEnding) return;
  const int finished = _step;
  _isMakeBg = false;
  _isUpdateEnable = false;
  _successCnt = 0;
  _subStep = 0;
  // _step moves before the blind has covered the old step. From here on stepObj gives the coming
  // step, and callbacks still waiting for the finished one see that their number no longer
  // matches.
  _step = finished + 1;

  if (finished >= table().lastStep()) {
    _isEnding = true;
    SoundManager::getInstance().reduceBackGround();
    after(kEndDelay, [this] { endGame(); });
    return;
  }

  _isChanging = true;
  engine::Ref<engine::SceneObject> old = at(_gameObjList, finished);
  engine::Ref<engine::SceneObject> next = at(_gameObjList, _step);
  const int entering = _step;
  engine::Sequence& change = StepTransition::play(
      panel.get(),
      [this, old, next, entering] {
        StepList::swap(old.get(), next.get());
        makeStep(entering);
      },
      [this] {
        // Has to be cleared before the start: a step that ends inside its own start may ask for
        // the next one at once, and nextStep would drop that request while the flag is up.
        _isChanging = false;
        callBackWithType(CALL_TYPE::START_GAME);
      });
  // With the blind raised above the steps: the track fades while the blind comes in.
  if (table().fadesMusicEntering(entering))
    change.insertCallback(0.f, [] { SoundManager::getInstance().reduceBackGround(); });
  change.setTarget(&object()).setOwner(this);
}

void RepairGameFrame::endGame() {
  if (_isGameEnded) return;
  _isGameEnded = true;
  if (GameScene* scene = host())
    scene->endingPlay();
  else
    logContent("no host for the ending");
  // After the ending's kill of every tween, so this one runs.
  engine::Ref<engine::SceneObject> last =
      _gameObjList.empty() ? engine::Ref<engine::SceneObject>() : _gameObjList.back();
  after(kCleanUpDelay, [last] {
    if (engine::SceneObject* o = last.get()) engine::World::current().destroy(o);
  });
}

void RepairGameFrame::onLateUpdate() {
  // The condition handed to the pump turns true in startStep and false in nextStep, so it stays
  // false while the blind changes the steps.
  _pump.pump(
      _isUpdateEnable && _isTouchEnable, [this] { touchBegan(); }, [this] { touchMoved(); },
      [this] {
        if (table().releaseOnlyClearsTouch)
          _isBeginTouch = false;
        else
          touchEnded();
      });
}

// --- the steps' ends -------------------------------------------------------------------------

bool RepairGameFrame::firstEndOf(int step) {
  // Lets one end through for the current step and refuses repeats and the ends of other steps.
  // With _step at 2, the first end of step 2 sets _endedStep to 2 and passes; a second finds them
  // equal and is refused. initGame puts _endedStep back to -1, so step 0 can end again in a new
  // play.
  if (step != _step || step == _endedStep) return false;
  _endedStep = step;
  return true;
}

void RepairGameFrame::stepEnded(int step, RepairStepKind kind) {
  if (!firstEndOf(step)) return;
  switch (kind) {
    case RepairStepKind::Scan_1:
      endRepairEvent_Scane_1();
      break;
    case RepairStepKind::Scan_2:
      endRepairEvent_Scane_2();
      break;
    case RepairStepKind::Sketch:
      endRepairEvent_Sketch();
      break;
    case RepairStepKind::Drill:
      endRepairEvent_Drill();
      break;
    case RepairStepKind::Spray:
      endRepairEvent_Spray();
      break;
    case RepairStepKind::Wrench:
      endRepairEvent_Rench();
      break;
    case RepairStepKind::Tire:
      endRepairEvent_Tire();
      break;
    case RepairStepKind::Shower:
      endRepairEvent_Shower();
      break;
    case RepairStepKind::Run:
      endRepairEvent_Run();
      break;
    case RepairStepKind::Sticker:
    case RepairStepKind::Own:
      break;
  }
}

void RepairGameFrame::endRepairEvent_Scane_1() {
  showCard(0);
  requestNext(_step, kCardToNext);
}

void RepairGameFrame::endRepairEvent_Scane_2() {
  showCard(4);
  requestNext(_step, kCardToNext);
}

void RepairGameFrame::endRepairEvent_Sketch() {
  if (table().sketchLine) playSound(table().sketchLine);
  // Kept for the delayed card. If the play has moved on by then, neither the card nor the step
  // change follows, so a late callback cannot skip a step.
  const int s = _step;
  after(kSketchCardDelay, [this, s] {
    if (s != _step) return;
    showCard(1);
    requestNext(s, kCardToNext);
  });
}

void RepairGameFrame::endRepairEvent_Drill() {
  requestNext(_step, 0.f);
}

void RepairGameFrame::endRepairEvent_Spray() {
  if (table().sprayLine) playSound(table().sprayLine);
  requestNext(_step, kSprayNextDelay);
}

void RepairGameFrame::endRepairEvent_Rench() {
  requestNext(_step, 0.f);
}

void RepairGameFrame::endRepairEvent_Tire() {
  requestNext(_step, 0.f);
}

void RepairGameFrame::endRepairEvent_Shower() {
  requestNext(_step, 0.f);
}

void RepairGameFrame::endRepairEvent_Run() {
  if (table().runLine) playSound(table().runLine);
  showCard(5);
  requestNext(_step, kCardToNext);
}

// Picks the closing show by the table's form, or form A when the step has no entry. The skeleton
// is optional in A, B and Rumo: the card and the step change run on timers and do not wait for its
// animation. Form Own leaves everything, the step change included, to endOwnSticker.
void RepairGameFrame::endStickerEvent() {
  const RepairGameTable::StickerStep* info = table().sticker(_step);
  const RepairGameTable::StickerForm form = info ? info->form : RepairGameTable::StickerForm::A;
  const int s = _step;
  engine::SkeletonAnimation* picture = _stickerAnimation.get();
  switch (form) {
    case RepairGameTable::StickerForm::A:
      removePlacedStickers();
      if (picture) {
        picture->rendererEnabled = true;
        restartAnimation(picture, kStickerTrack, "1");
      }
      playBigSparkle();
      playSound(kStickerSuccess);
      // Form A runs on beats of kStickerBeat: sound at 0, card and sound at 1, sound at 2, next
      // step at 3.
      after(kStickerBeat, [this, s] {
        if (s != _step) return;
        showCard(2);
        playSound(kStickerSuccess);
      });
      after(2.f * kStickerBeat, [this, s] {
        if (s == _step) playSound(kStickerSuccess);
      });
      requestNext(s, 3.f * kStickerBeat);
      break;
    case RepairGameTable::StickerForm::B:
      removePlacedStickers();
      if (picture) {
        picture->rendererEnabled = true;
        restartAnimation(picture, kStickerTrack, "1");
      }
      playSound(kStickerSuccess);
      cheerOnCompletions(picture, kStickerSuccess);
      playBigSparkle();
      showCard(2);
      requestNext(s, kCardToNext);
      break;
    case RepairGameTable::StickerForm::Rumo:
      removePlacedStickers();
      playSound(kStickerSuccessRumo);
      if (picture) {
        picture->rendererEnabled = true;
        restartAnimation(picture, kStickerTrack, "animation");
      }
      cheerOnCompletions(picture, kStickerSuccessRumo);
      playBigSparkle();
      // The step change is requested inside the card's callback, so it comes kStickerRumoCardDelay
      // plus kCardToNext after the end.
      after(kStickerRumoCardDelay, [this, s] {
        if (s != _step) return;
        showCard(2);
        requestNext(s, kCardToNext);
      });
      break;
    case RepairGameTable::StickerForm::Own:
      endOwnSticker(s);
      break;
  }
}

void RepairGameFrame::cheerOnCompletions(engine::SkeletonAnimation* skeleton, const char* clip) {
  if (!skeleton) return;
  // The clip name is captured as a bare pointer, so it has to outlive the listener; the callers
  // here pass this file's constants. Completions on other tracks, or with a loop count above
  // kStickerCheers, stay silent.
  skeleton->onComplete.add(this, [this, clip](const engine::TrackEvent& e) {
    if (e.track == kStickerTrack && e.loops <= kStickerCheers) playSound(clip);
  });
}

void RepairGameFrame::removePlacedStickers() {
  StickerGame* board = _stickerGame.get();
  if (!board) return;
  for (const auto& info : board->moveInfo.infoList)
    if (engine::SceneObject* copy = info.obj.get()) engine::World::current().destroy(copy);
}

// Ends the current step by a direct call instead of an end event. It still goes through
// firstEndOf, so repeated calls within one step bring card 3 only once.
void RepairGameFrame::lastSceneSucceeded() {
  const int s = _step;
  if (!firstEndOf(s)) return;
  after(table().lastSceneCardDelay, [this, s] {
    if (s != _step) return;
    showCard(3);
    requestNext(s, kCardToNext);
  });
}

// --- helpers ---------------------------------------------------------------------------------

engine::SceneObject* RepairGameFrame::stepObj() const {
  return at(_gameObjList, _step);
}

// Sticker and own steps give null, so startStep has to handle them before its default case. For
// the run the component is found one level down, in the holder's child.
RepairStep* RepairGameFrame::currentStep() const {
  engine::SceneObject* obj = stepObj();
  if (!obj) return nullptr;
  switch (table().kind(_step)) {
    case RepairStepKind::Sticker:
    case RepairStepKind::Own:
      return nullptr;
    case RepairStepKind::Run: {
      engine::SceneObject* run = obj->findChild("Run");
      return run ? run->getComponent<Repair_Run>() : nullptr;
    }
    default:
      return obj->getComponent<RepairStep>();
  }
}

engine::SceneObject* RepairGameFrame::stepChild(std::string_view path) const {
  engine::SceneObject* obj = stepObj();
  engine::SceneObject* child = obj ? obj->find(path) : nullptr;
  if (!child) logContent("step " + std::to_string(_step) + " has no \"" + std::string(path) + "\"");
  return child;
}

GameScene* RepairGameFrame::host() const {
  engine::SceneObject* obj = Util::getInstance().gameSceneObj.get();
  return obj ? obj->getComponent<GameScene>() : nullptr;
}

void RepairGameFrame::showCard(int card) {
  if (GameScene* scene = host())
    scene->showGetItemPopup(card, 0);
  else
    logContent("no host for card " + std::to_string(card));
}

int RepairGameFrame::playSound(std::string_view name, float delay) const {
  std::shared_ptr<engine::AudioClip> clip = soundObject.getAudioClip(name);
  if (!clip) {
    logContent("no clip \"" + std::string(name) + "\"");
    return -1;
  }
  return SoundManager::getInstance().playEffect(std::move(clip), delay);
}

int RepairGameFrame::playResource(const char* path, float delay) {
  return SoundManager::getInstance().playEffect(path, delay);
}

void RepairGameFrame::playSmallSparkle(engine::Vec2 at) {
  engine::SceneObject* obj = stepObj();
  if (!obj) return;
  engine::SceneObject* bling = obj->addChild("bling");
  bling->addComponent<BlingBling>()->playBlingBling(at, kSmallSparkleSize, kSmallSparkleType,
                                                    kSparkleOrder, 1.f, 0.f, 1.f);
}

void RepairGameFrame::playBigSparkle() {
  ClosingSparkle::play(stepObj());
}

// These delays are tweens, so the ending's kill of every tween also drops whatever is still
// waiting. Work meant to survive it has to be scheduled afterwards, as endGame does with its
// clean-up.
engine::Sequence& RepairGameFrame::after(float seconds, std::function<void()> fn) {
  return engine::sequence()
      .appendInterval(seconds)
      .appendCallback(std::move(fn))
      .setTarget(&object())
      .setOwner(this);
}

// A delay of zero or less calls nextStep directly, so _step may have moved on by the time this
// returns. Otherwise the step number travels with the request, and nextStep can tell when it has
// become stale.
void RepairGameFrame::requestNext(int step, float seconds) {
  if (seconds <= 0.f) {
    nextStep(step);
    return;
  }
  after(seconds, [this, step] { nextStep(step); });
}

// The pose is reset and the tracks are emptied before the new animation is set, so nothing of an
// earlier one shows through where the new one has no keys. This stops all tracks, not just the
// given one.
void RepairGameFrame::restartAnimation(engine::SkeletonAnimation* skeleton, int track,
                                       std::string_view name, bool loop) {
  if (!skeleton) return;
  skeleton->setToSetupPose();
  skeleton->clearTracks();
  skeleton->setAnimation(track, name, loop);
}

void RepairGameFrame::logContent(std::string_view text) const {
  engine::log(table().className + ": " + std::string(text));
}
