/*
 * Runs a drag puzzle in which three shuffled boxes are carried one by one onto a stack. makeStep
 * binds and resets the scene, startGame then turns touches on, and onLateUpdate feeds the touch
 * pump, whose callbacks are the three touch methods. _successCnt ties them together: it picks the
 * box that may be held, its target and its drawing order. The BOX_SCALE tween also serves as
 * state, since whether it runs at release decides between landing and sliding back. The third
 * landing starts the delayed cheer and the end event.
 */
#include "games/repair/game_repair_murko_stack.h"

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(GameRepairMurkoStack) {
  type.field("soundObject", &GameRepairMurkoStack::soundObject)
      .field("panel", &GameRepairMurkoStack::panel)
      .method("startGame", &GameRepairMurkoStack::startGame);
}

namespace {

constexpr const char* kJumpSound = "Sound/snd_jump";

// A null object or one without a sprite is left as it is, so callers need no check of their own.
void setOrder(engine::SceneObject* obj, int order) {
  if (auto* sprite = obj ? obj->getComponent<engine::SpriteRenderer>() : nullptr)
    sprite->sortingOrder = order;
}

void killTween(GameRepairMurkoStack::TweenId id) {
  if (engine::isTweenRunning(id)) engine::killTweens(id);
}

}  // namespace

// Can be called again for a new play: state is reset and the box list rebuilt before anything is
// bound.
bool GameRepairMurkoStack::makeStep() {
  _successCnt = 0;
  _isTouchEnable = false;
  _isBeginTouch = false;
  _boxObjList.clear();
  engine::SceneObject* wumiObj = object().findChild("wumi_spine");
  _wumiAnimation = wumiObj ? wumiObj->getComponent<engine::SkeletonAnimation>() : nullptr;
  engine::SceneObject* boxes = object().findChild("Box");
  _boxShadowObj = boxes ? boxes->findChild("shadow") : nullptr;
  // A missing box just leaves the list short; the count check below turns that into a failure.
  for (int i = 1; boxes && i <= kBoxes; ++i)
    if (engine::SceneObject* b = boxes->findChild(std::to_string(i))) _boxObjList.emplace_back(b);
  engine::SceneObject* arrow = object().findChild("arrow");
  _arrowProgress = arrow ? arrow->getComponent<MyProgress>() : nullptr;
  if (!_wumiAnimation || !_boxShadowObj || !_arrowProgress ||
      static_cast<int>(_boxObjList.size()) != kBoxes) {
    engine::log(
        "GameRepairMurkoStack: no \"wumi_spine\", \"arrow\" bar, or \"Box\" with 1 to 3 and "
        "\"shadow\"");
    return false;
  }
  // From here on a box's index in the list is its pile place and its turn, whatever its child name
  // says.
  GameScene::suffle(_boxObjList);
  for (int k = 0; k < kBoxes; ++k) {
    engine::SceneObject* b = _boxObjList[k].get();
    engine::Vec2 p = boxStartPos(k);
    b->setLocalPosition(engine::Vec3{p.x, p.y, b->localPosition().z});
    // Pile orders are 13, 12 and 11, all above the 1 to 3 given on landing, so a carried box stays
    // in front of the boxes already stacked.
    setOrder(b, 13 - k);
  }
  // The listener is added once; a second makeStep would otherwise double every jump sound.
  if (!_isBound) {
    _wumiAnimation->onComplete.add(this, [](const engine::TrackEvent& e) {
      // Track 2 is the one stacked() starts. Its loops up to the second each schedule a jump, on
      // top of the one stacked() plays itself.
      if (e.track == 2 && e.loops <= kJumpLoops)
        SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
    });
    _isBound = true;
  }
  return true;
}

void GameRepairMurkoStack::startGame() {
  playSound("narr_5");
  // Touches stay off if the scene was never bound or the stack is already complete.
  _isTouchEnable = _isBound && !isStacked();
  engine::Ref<MyProgress> bar = _arrowProgress;
  // Without this a second start would leave two hint loops driving the same bar.
  killTween(TweenId::ARROW_PROGRESS);
  // The callbacks take no sequence time, so the 3 s wait begins together with the fill: one round
  // lasts 3.1 s, from empty through full and back to empty.
  engine::sequence()
      .appendInterval(0.1f)
      .appendCallback([bar] {
        if (MyProgress* b = bar.get()) b->progressTo(100.f, 0.5f);
      })
      .appendInterval(3.f)
      .appendCallback([bar] {
        if (MyProgress* b = bar.get()) b->progressTo(0.f, 0.f);
      })
      .setLoops(-1)
      .setId(TweenId::ARROW_PROGRESS)
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairMurkoStack::onLateUpdate() {
  _pump.pump(
      _isTouchEnable, [this] { touchBegan(); }, [this] { touchMoved(); }, [this] { touchEnded(); });
}

// Null once all boxes are placed, when the count would point past the end of the list.
engine::SceneObject* GameRepairMurkoStack::currentBox() const {
  return _successCnt < static_cast<int>(_boxObjList.size()) ? _boxObjList[_successCnt].get()
                                                            : nullptr;
}

void GameRepairMurkoStack::touchBegan() {
  engine::SceneObject* b = currentBox();
  if (!_isTouchEnable || !b) return;
  engine::Vec2 t = Util::getInstance().getTouchPos(panel.get());
  // The touch and the box position are compared in the panel's space. Pile places are 140 apart,
  // so pressing the centre of the next box is out of the 100 reach and picks nothing.
  if (engine::distance(t, b->localPosition().xy()) > kPickRadius) return;
  SoundManager::getInstance().playEffect("Sound/snd_click");
  // The first successful pick ends the hint: its loop is killed and the bar hidden.
  if (engine::isTweenRunning(TweenId::ARROW_PROGRESS)) {
    killTween(TweenId::ARROW_PROGRESS);
    if (MyProgress* bar = _arrowProgress.get()) bar->object().setActive(false);
  }
  // The box may be caught while still sliding home; the slide would otherwise keep pulling it from
  // the finger.
  killTween(TweenId::BOX_BACK);
  if (_successCnt == kBoxes - 1)
    if (engine::SceneObject* shadow = _boxShadowObj.get()) shadow->setActive(false);
  _isBeginTouch = true;
  // Brings the box under the finger at once, and starts the pulse if it is already over its
  // target.
  touchMoved();
}

void GameRepairMurkoStack::touchMoved() {
  engine::SceneObject* b = currentBox();
  if (!_isBeginTouch || !b) return;
  engine::Vec2 t = Util::getInstance().getTouchPos(panel.get());
  b->setLocalPosition(engine::Vec3{t.x, t.y, b->localPosition().z});
  // The circle lies 100 above the final place: box 0 ends at (537, 184), so its target centre is
  // (537, 284).
  if (engine::distance(t, targetCentre(_successCnt)) <= kTargetRadius) {
    // Started once per entry, since restarting on every move would hold the pulse at its
    // beginning. touchEnded reads this tween as "over the target".
    if (!engine::isTweenRunning(TweenId::BOX_SCALE))
      engine::sequence()
          .append(engine::scaleTo(b, 120.f, 0.2f))
          .append(engine::scaleTo(b, 100.f, 0.2f))
          .setLoops(-1)
          .setId(TweenId::BOX_SCALE)
          .setOwner(static_cast<engine::Component*>(this));
  } else if (engine::isTweenRunning(TweenId::BOX_SCALE)) {
    killTween(TweenId::BOX_SCALE);
    // The kill can come in mid-pulse, so the resting scale is put back by hand.
    b->setLocalScale(100.f);
  }
}

void GameRepairMurkoStack::touchEnded() {
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  engine::SceneObject* b = currentBox();
  if (!b) return;
  // No pulse means a miss. The count stays as it is, so the same box can be picked again, even
  // during its slide.
  if (!engine::isTweenRunning(TweenId::BOX_SCALE)) {
    engine::Vec2 home = boxStartPos(_successCnt);
    float d = engine::distance(b->localPosition().xy(), home);
    bool last = _successCnt == kBoxes - 1;
    engine::Ref<engine::SceneObject> shadow = _boxShadowObj;
    // Dividing by the speed makes near and far misses slide equally fast: from (300, 100) to (870,
    // 400) is about 644 units, or 0.16 s.
    engine::moveTo(b, home, d / kBackSpeed)
        .setId(TweenId::BOX_BACK)
        .setOwner(static_cast<engine::Component*>(this))
        .onComplete([last, shadow] {
          if (engine::SceneObject* s = shadow.get(); s && last) s->setActive(true);
        });
    return;
  }
  killTween(TweenId::BOX_SCALE);
  b->setLocalScale(100.f);
  setOrder(b, _successCnt + 1);
  engine::Vec2 from = targetCentre(_successCnt);
  engine::Vec2 to = boxEndPos(_successCnt);
  // Snaps the box to exactly 100 above its place wherever it was let go, so the fall needs to
  // change y alone.
  b->setLocalPosition(engine::Vec3{from.x, from.y, b->localPosition().z});
  engine::moveYTo(b, to.y, kLandSeconds)
      .setEase(engine::Ease::OutBounce)
      .setOwner(static_cast<engine::Component*>(this));
  object().addChild("bling")->addComponent<BlingBling>()->playBlingBling(
      to + engine::Vec2{0.f, 50.f}, engine::Vec2{80.f, 80.f}, 2, 1000, 1.f, 0.f, 1.f);
  // Counted up last, because the target, end place and order above belong to the box just dropped.
  // The next box can be picked while this one still bounces.
  if (++_successCnt < kBoxes) return;
  _isTouchEnable = false;
  // Cheer after 1 s, end event 2 s later, 3 s after the drop in all.
  engine::sequence()
      .appendInterval(kCheerDelay)
      .appendCallback([this] { stacked(); })
      .appendInterval(kNextDelay)
      .appendCallback([this] { endScene.raise(); })
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairMurkoStack::stacked() {
  playSound("snd_wumi_smile");
  SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
  if (engine::SkeletonAnimation* wumi = _wumiAnimation.get()) {
    // The old tracks are cleared first, leaving track 2, which the jump listener waits for.
    wumi->setToSetupPose();
    wumi->clearTracks();
    wumi->setAnimation(2, "2", true);
  }
  ClosingSparkle::play(&object());
}

// A clip missing from soundObject is logged and gives -1; the scene plays on without it.
int GameRepairMurkoStack::playSound(const char* name, float delay) const {
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairMurkoStack: no clip \"") + name + "\"");
    return -1;
  }
  return SoundManager::getInstance().playEffect(clip, delay);
}
