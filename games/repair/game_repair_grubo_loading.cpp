/*
 * Plays the truck loading as two rail rows of boxes followed by a tilt that lasts while the finger
 * holds. makeStep looks up the scene's objects, startGame sends in the first row, and the late
 * update feeds touches to the touch methods. _subStep decides what a touch means: 0 and 1 drag a
 * box of that row to the truck bed, 2 tilts the truck. A full row leads from placeBox back to
 * moveRail or on to startTilt, and tiltDone closes by raising endScene. Some running tweens double
 * as state, so their ids also steer branches.
 */
#include "games/repair/game_repair_grubo_loading.h"

#include <algorithm>

#include "core/bling_bling.h"
#include "core/my_progress.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(GameRepairGruboLoading) {
  type.field("soundObject", &GameRepairGruboLoading::soundObject)
      .field("panel", &GameRepairGruboLoading::panel)
      .method("startGame", &GameRepairGruboLoading::startGame);
}

namespace {

constexpr const char* kClickSound = "Sound/snd_click";
constexpr const char* kJumpSound = "Sound/snd_jump";

// A null object or one without a sprite renderer is skipped, which lets tween callbacks pass a
// reference that may have died.
void setOrder(engine::SceneObject* obj, int order) {
  if (auto* sprite = obj ? obj->getComponent<engine::SpriteRenderer>() : nullptr)
    sprite->sortingOrder = order;
}

void sparkle(engine::SceneObject& parent, const char* name, engine::Vec2 at) {
  parent.addChild(name)->addComponent<BlingBling>()->playBlingBling(at, engine::Vec2{80.f, 80.f}, 2,
                                                                    1000, 1.f, 0.f, 1.f);
}

}  // namespace

// Time left at constant speed from angle a: a truck already halfway to kTiltAngle needs half the
// full time, and one at or past it gets 0, never a negative duration.
float GameRepairGruboLoading::tiltSeconds(float a) {
  return std::max(0.f, (kTiltAngle - a) / kTiltSpeed);
}

// Resets the play state and looks up the objects again. On a failed first call _isBound stays
// false, so startGame does nothing.
bool GameRepairGruboLoading::makeStep() {
  _subStep = 0;
  _successCnt = 0;
  _selectedIdx = -1;
  _sndId = -1;
  _rotateSndId = -1;
  _isTouchEnable = false;
  _isBeginTouch = false;
  _isSuccess = false;
  _boxObjList.clear();
  engine::SceneObject* wumiObj = object().findChild("wumi_spine");
  _wumiAnimation = wumiObj ? wumiObj->getComponent<engine::SkeletonAnimation>() : nullptr;
  _railObj = object().findChild("Rail");
  _truckObj = object().findChild("Truck");
  _arrowObj = object().findChild("Arrow");
  engine::SceneObject* boxes = object().findChild("Box");
  for (int i = 1; boxes && i <= kBoxes; ++i)
    if (engine::SceneObject* b = boxes->findChild(std::to_string(i))) _boxObjList.emplace_back(b);
  if (!_wumiAnimation || !_railObj || !_truckObj || !_arrowObj ||
      static_cast<int>(_boxObjList.size()) != kBoxes) {
    engine::log(
        "GameRepairGruboLoading: no \"wumi_spine\", \"Rail\", \"Truck\", \"Arrow\" or six boxes");
    return false;
  }
  // Rows are taken by list index, so shuffling here changes which boxes ride in together and in
  // what place.
  GameScene::suffle(_boxObjList);
  // The listener is added once even if makeStep runs again; a second one would double each jump
  // sound. Track 3 is used by the cheer alone, so the idle and working loops stay silent.
  if (!_isBound) {
    _wumiAnimation->onComplete.add(this, [](const engine::TrackEvent& e) {
      if (e.track == 3 && e.loops <= kJumpLoops)
        SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
    });
    _isBound = true;
  }
  return true;
}

void GameRepairGruboLoading::startGame() {
  if (!_isBound) return;
  playSound("narr_5_1");
  moveRail();
}

void GameRepairGruboLoading::onLateUpdate() {
  _pump.pump(
      _isTouchEnable, [this] { touchBegan(); }, [this] { touchMoved(); }, [this] { touchEnded(); });
}

// An index outside the list, such as the -1 of no selection, gives null, as does a box that has
// died.
engine::SceneObject* GameRepairGruboLoading::box(int i) const {
  return i >= 0 && i < static_cast<int>(_boxObjList.size()) ? _boxObjList[i].get() : nullptr;
}

// Box positions are compared with this point and set to it directly, so the panel and the boxes'
// parent must share one coordinate space.
engine::Vec2 GameRepairGruboLoading::touchPos() const {
  return Util::getInstance().getTouchPos(panel.get());
}

// Brings in the row chosen by _subStep: row 0 starts at index 0, row 1 at index kRowSize. Touches
// stay off until railArrived, so no box can be grabbed while its slide still moves it.
void GameRepairGruboLoading::moveRail() {
  wumi("2");
  _isTouchEnable = false;
  stopSound(_sndId);
  _sndId = playSound("snd_trash_move", 0.f, true, kRailVolume);
  for (int p = 0; p < kRowSize; ++p)
    if (engine::SceneObject* b = box(kRowSize * _subStep + p)) {
      b->setLocalPosition(engine::Vec3{railStart(p).x, railStart(p).y, 0.f});
      engine::moveXTo(b, railSlot(p).x, kRailSeconds)
          .setOwner(static_cast<engine::Component*>(this));
    }
  // Clearing the id first keeps a single loop swapping the two rail pictures; two loops would flip
  // them against each other.
  kill(TweenId::RAIL_MOVE);
  engine::sequence()
      .appendCallback([this] {
        engine::SceneObject* rail = _railObj.get();
        engine::SceneObject* one = rail ? rail->findChild("1") : nullptr;
        engine::SceneObject* two = rail ? rail->findChild("2") : nullptr;
        if (!one || !two) return;
        bool showOne = !one->activeSelf();
        one->setActive(showOne);
        two->setActive(!showOne);
      })
      .appendInterval(kRailFrameTime)
      .setLoops(-1)
      .setId(TweenId::RAIL_MOVE)
      .setOwner(static_cast<engine::Component*>(this));
  // Waits as long as the boxes slide, so touches open when the row stands in its slots.
  engine::sequence()
      .appendInterval(kRailSeconds)
      .appendCallback([this] { railArrived(); })
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairGruboLoading::railArrived() {
  stopSound(_sndId);
  kill(TweenId::RAIL_MOVE);
  wumi("1");
  _isTouchEnable = true;
  engine::SceneObject* arrow = _arrowObj.get();
  if (!arrow) return;
  arrow->setActive(true);
  engine::SceneObject* hint = arrow->findChild("1");
  MyProgress* bar = hint ? hint->getComponent<MyProgress>() : nullptr;
  if (!bar) return;
  bar->progressTo(0.f, 0.f);
  kill(TweenId::ARROW_PROGRESS);
  engine::Ref<MyProgress> barRef = bar;
  // One round of the hint takes 2.7 s: 0.2 s empty, then 2.5 s in which the bar fills and stays
  // full before it drops to 0. It repeats until a box is picked.
  engine::sequence()
      .appendInterval(0.2f)
      .appendCallback([barRef] {
        if (MyProgress* b = barRef.get()) b->progressTo(100.f, 0.5f);
      })
      .appendInterval(2.5f)
      .appendCallback([barRef] {
        if (MyProgress* b = barRef.get()) b->progressTo(0.f, 0.f);
      })
      .setLoops(-1)
      .setId(TweenId::ARROW_PROGRESS)
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairGruboLoading::touchBegan() {
  if (!_isTouchEnable || _isSuccess) return;
  engine::Vec2 t = touchPos();
  if (_subStep < 2) {
    for (int p = 0; p < kRowSize; ++p) {
      int i = kRowSize * _subStep + p;
      engine::SceneObject* b = box(i);
      // Placed boxes carry the name "end" and cannot be picked again. Where pick circles overlap,
      // the lowest index wins.
      if (!b || b->name() == "end" || engine::distance(b->localPosition().xy(), t) > kPickRadius)
        continue;
      playSound(kClickSound);
      if (engine::isTweenRunning(TweenId::ARROW_PROGRESS)) {
        kill(TweenId::ARROW_PROGRESS);
        if (engine::SceneObject* arrow = _arrowObj.get())
          if (engine::SceneObject* hint = arrow->findChild("1")) hint->setActive(false);
      }
      _selectedIdx = i;
      // The box may still be flying back from an earlier drop; that tween would pull it away from
      // the finger. Ids run from BOX_MOVE by place in the row, so other boxes keep flying.
      kill(static_cast<int>(TweenId::BOX_MOVE) + p);
      setOrder(b, kDraggedOrder);
      _isBeginTouch = true;
      touchMoved();
      return;
    }
    return;
  }
  if (engine::distance(t, kTiltCentre) > kTiltRadius) return;
  // A release lost while paused leaves the last tilt and its sound behind: both go first.
  kill(TweenId::TRUCK_ROTATE);
  stopSound(_rotateSndId);
  _rotateSndId = playSound("snd_rotate", 0.f, true);
  sparkle(object(), "Bling", t);
  wumi("2");
  if (engine::isTweenRunning(TweenId::ARROW_JUMP)) {
    kill(TweenId::ARROW_JUMP);
    if (engine::SceneObject* arrow = _arrowObj.get()) arrow->setActive(false);
  }
  if (engine::SceneObject* truck = _truckObj.get()) {
    // Starting from the present angle lets a new press continue where the last release stopped, at
    // the same speed.
    float a = truck->localEulerAngles().z;
    engine::rotateTo(truck, kTiltAngle, tiltSeconds(a))
        .setId(TweenId::TRUCK_ROTATE)
        .setOwner(static_cast<engine::Component*>(this))
        .onComplete([this] { tiltDone(); });
  }
  _isBeginTouch = true;
}

void GameRepairGruboLoading::touchMoved() {
  if (!_isBeginTouch || _subStep >= 2) return;
  engine::SceneObject* b = box(_selectedIdx);
  if (!b) return;
  engine::Vec2 t = touchPos();
  b->setLocalPosition(engine::Vec3{t.x, t.y, b->localPosition().z});
  // The BOX_SCALE pulse is also the record that the box is over the bed: touchEnded reads it to
  // choose between placing and returning. Killing it can leave any size between 100 and 110, hence
  // the reset to 100.
  if (engine::distance(t, kBedCentre) <= kBedRadius) {
    if (!engine::isTweenRunning(TweenId::BOX_SCALE))
      engine::sequence()
          .append(engine::scaleTo(b, 110.f, 0.2f))
          .append(engine::scaleTo(b, 100.f, 0.2f))
          .setLoops(-1)
          .setId(TweenId::BOX_SCALE)
          .setOwner(static_cast<engine::Component*>(this));
  } else if (engine::isTweenRunning(TweenId::BOX_SCALE)) {
    kill(TweenId::BOX_SCALE);
    b->setLocalScale(100.f);
  }
}

void GameRepairGruboLoading::touchEnded() {
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  if (_subStep >= 2) {
    // Letting go only halts the tilt. The truck keeps its angle and touches stay on, so the child
    // can press again.
    stopSound(_rotateSndId);
    kill(TweenId::TRUCK_ROTATE);
    wumi("1");
    return;
  }
  engine::SceneObject* b = box(_selectedIdx);
  // The place in the row must be taken before the selection is cleared; it names both the home
  // slot and the tween id.
  int p = _selectedIdx % kRowSize;
  _selectedIdx = -1;
  if (!b) return;
  if (engine::isTweenRunning(TweenId::BOX_SCALE)) {
    kill(TweenId::BOX_SCALE);
    placeBox(b, p);
    return;
  }
  engine::Vec2 slot = railSlot(p);
  float d = engine::distance(b->localPosition().xy(), slot);
  engine::Ref<engine::SceneObject> ref = b;
  // Dividing distance by speed makes near and far drops return equally fast. The box keeps its
  // dragged order until it lands, so it passes over the others.
  engine::moveTo(b, slot, d / kReturnSpeed)
      .setId(static_cast<int>(TweenId::BOX_MOVE) + p)
      .setOwner(static_cast<engine::Component*>(this))
      .onComplete([ref] { setOrder(ref.get(), kRailOrder); });
}

// Bed slots fill in order of arrival, whatever box comes, because _successCnt picks the slot. The
// box is then dropped from kDropFromY into it.
void GameRepairGruboLoading::placeBox(engine::SceneObject* b, int /*p*/) {
  // The first box of row 0 gets order 2 and the next 3; row 1 starts at kRowSize + 2, so later
  // boxes draw over earlier ones.
  setOrder(b, _successCnt + kRowSize * _subStep + 2);
  b->setLocalScale(100.f);
  engine::Vec2 s = bedSlot(_subStep, _successCnt);
  b->setName("end");
  b->setLocalPosition(engine::Vec3{s.x, kDropFromY, b->localPosition().z});
  engine::moveYTo(b, s.y, std::max(0.f, (kDropFromY - s.y) / kDropSpeed))
      .setEase(engine::Ease::OutBounce)
      .setOwner(static_cast<engine::Component*>(this));
  sparkle(object(), "bling", {s.x, 400.f});
  // The count restarts for each row. After row 0 _subStep becomes 1 and the rail runs again; after
  // row 1 it becomes 2, and the tilt waits until the last box has settled.
  if (++_successCnt < kRowSize) return;
  _successCnt = 0;
  ++_subStep;
  if (_subStep < 2) {
    moveRail();
    return;
  }
  _isTouchEnable = false;
  engine::sequence()
      .appendInterval(kSettleSeconds)
      .appendCallback([this] { startTilt(); })
      .setOwner(static_cast<engine::Component*>(this));
}

// Boxes become children of the truck so that they turn with it. Touches open only after that,
// since a press may start the tilt at once.
void GameRepairGruboLoading::startTilt() {
  engine::SceneObject* truck = _truckObj.get();
  for (const auto& ref : _boxObjList)
    if (engine::SceneObject* b = ref.get(); b && truck) b->setParent(truck, true);
  if (engine::SceneObject* arrow = _arrowObj.get())
    if (engine::SceneObject* hint = arrow->findChild("2")) {
      hint->setActive(true);
      // Jumping to its own position makes the hint bob on the spot. touchBegan takes the running
      // ARROW_JUMP as the sign that the arrow still has to be hidden.
      engine::jumpTo(hint, hint->localPosition().xy(), 5.f, 1, 0.5f)
          .setLoops(-1)
          .setId(TweenId::ARROW_JUMP)
          .setOwner(static_cast<engine::Component*>(this));
    }
  _isTouchEnable = true;
  playSound("narr_5_2");
}

// Reached only when a hold lasts to the full angle, as a release kills the tween and its
// completion with it.
void GameRepairGruboLoading::tiltDone() {
  if (_isSuccess) return;
  _isSuccess = true;
  stopSound(_rotateSndId);
  playSound("snd_wumi_excited");
  SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
  wumi("3");
  // With this cleared, the finger's later release returns early in touchEnded and cannot replace
  // the cheer with animation 1.
  _isBeginTouch = false;
  _isTouchEnable = false;
  ClosingSparkle::play(&object());
  // The card comes first, the end kNextDelay after it. A missing host costs only the card: the
  // sequence still goes on to raise endScene.
  engine::sequence()
      .appendInterval(kCardDelay)
      .appendCallback([] {
        engine::SceneObject* hostObj = Util::getInstance().gameSceneObj.get();
        GameScene* host = hostObj ? hostObj->getComponent<GameScene>() : nullptr;
        if (host)
          host->showGetItemPopup(kCard, 0);
        else
          engine::log("GameRepairGruboLoading: no game scene for card 3");
      })
      .appendInterval(kNextDelay)
      .appendCallback([this] { endScene.raise(); })
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairGruboLoading::wumi(const char* name) {
  engine::SkeletonAnimation* s = _wumiAnimation.get();
  if (!s) return;
  s->setToSetupPose();
  s->clearTracks();
  // The cheer needs track 3 because the listener from makeStep tells it by that number. Clearing
  // the tracks beforehand keeps the former loop from playing along.
  s->setAnimation(std::string(name) == "3" ? 3 : 0, name, true);
}

// Names starting with "Sound/" go to the sound manager as they are, others are looked up in
// soundObject. A missing clip gives -1, which stopSound reads as nothing to stop.
int GameRepairGruboLoading::playSound(const char* name, float delay, bool loop,
                                      float volume) const {
  if (std::string(name).rfind("Sound/", 0) == 0)
    return SoundManager::getInstance().playEffect(name, delay, loop, volume);
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairGruboLoading: no clip \"") + name + "\"");
    return -1;
  }
  return SoundManager::getInstance().playEffect(clip, delay, loop, volume);
}

// Takes the id by reference and sets it to -1, so a repeated stop does nothing and cannot hit
// another sound.
void GameRepairGruboLoading::stopSound(int& sndId) {
  if (sndId != -1) SoundManager::getInstance().stopEffect(sndId);
  sndId = -1;
}

void GameRepairGruboLoading::kill(TweenId id) {
  kill(static_cast<int>(id));
}

// The plain number form serves ids computed from BOX_MOVE plus a place, which have no enum name of
// their own here.
void GameRepairGruboLoading::kill(int id) {
  if (engine::isTweenRunning(id)) engine::killTweens(id);
}
