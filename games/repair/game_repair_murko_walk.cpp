/*
 * Moves the mechanic left towards a fixed x for as long as he keeps being tapped, then plays his
 * arrival. makeStep binds the objects, startGame shows the hint and turns touches on, and
 * onLateUpdate passes new touches to touchBegan. Two tweens work against each other there:
 * WUMI_MOVE carries him to the goal, while WUMI_MOVE_STOP cuts it off unless another tap renews
 * it. Reaching the goal calls arrive, which turns touches off and queues the card and the end
 * event.
 */
#include "games/repair/game_repair_murko_walk.h"

#include <algorithm>

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"
#include "menus/looping_sound.h"

RUMO_COMPONENT(GameRepairMurkoWalk) {
  type.field("soundObject", &GameRepairMurkoWalk::soundObject)
      .field("panel", &GameRepairMurkoWalk::panel)
      .method("startGame", &GameRepairMurkoWalk::startGame);
}

namespace {

constexpr const char* kJumpSound = "Sound/snd_jump";

void killTween(GameRepairMurkoWalk::TweenId id) {
  if (engine::isTweenRunning(id)) engine::killTweens(id);
}

}  // namespace

// From x 710 the way is 500 units, so 5 s. At 150 the quotient is -0.6 and is raised to 0, since a
// tween needs a duration that is not negative.
float GameRepairMurkoWalk::walkSeconds(float x) {
  return std::max(0.f, (x - kEndX) / kWalkSpeed);
}

bool GameRepairMurkoWalk::makeStep() {
  _isTouchEnable = false;
  _isBeginTouch = false;
  _isArrived = false;
  // -1 means that no walk sound is held; touchBegan starts one on that value.
  _sndId = -1;
  engine::SceneObject* wumiObj = object().findChild("wumi_spine");
  _wumiAnimation = wumiObj ? wumiObj->getComponent<engine::SkeletonAnimation>() : nullptr;
  _arrowObj = object().findChild("arrow");
  if (!_wumiAnimation || !_arrowObj) {
    engine::log("GameRepairMurkoWalk: no \"wumi_spine\" or \"arrow\"");
    return false;
  }
  // Keeps a repeated makeStep from adding a second listener and doubling the jumps.
  if (!_isBound) {
    _wumiAnimation->onComplete.add(this, [](const engine::TrackEvent& e) {
      // Track 3 belongs to the arrival. The walk loops on track 0 and so makes no jump sound.
      if (e.track == 3 && e.loops <= kJumpLoops)
        SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
    });
    _isBound = true;
  }
  return true;
}

void GameRepairMurkoWalk::startGame() {
  playSound("narr_6");
  _isTouchEnable = _isBound && !_isArrived;
  engine::SceneObject* arrow = _arrowObj.get();
  if (!arrow) return;
  arrow->setActive(true);
  // Start and end are the same point, so the arrow hops 5 units in place every half second.
  engine::jumpTo(arrow, arrow->localPosition().xy(), 5.f, 1, 0.5f)
      .setLoops(-1)
      .setId(TweenId::ARROW_JUMP)
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairMurkoWalk::onLateUpdate() {
  // Moves are ignored and a release just clears the flag: holding the finger down does not prolong
  // the walk, a new touch does.
  _pump.pump(
      _isTouchEnable, [this] { touchBegan(); }, [] {}, [this] { _isBeginTouch = false; });
}

void GameRepairMurkoWalk::touchBegan() {
  engine::SkeletonAnimation* wumi = _wumiAnimation.get();
  if (!_isTouchEnable || _isArrived || !wumi) return;
  engine::SceneObject& mechanic = wumi->object();
  engine::Vec2 t = Util::getInstance().getTouchPos(panel.get());
  if (engine::distance(t, mechanic.localPosition().xy()) > kTapRadius) return;

  // Further taps during the walk find an id here and do not start a second loop over the first.
  if (_sndId == -1) _sndId = playSound("snd_move", 0.f, true);
  if (engine::isTweenRunning(TweenId::ARROW_JUMP)) {
    killTween(TweenId::ARROW_JUMP);
    if (engine::SceneObject* arrow = _arrowObj.get()) arrow->setActive(false);
  }
  object().addChild("bling")->addComponent<BlingBling>()->playBlingBling(
      t, engine::Vec2{80.f, 80.f}, 2, 1000, 1.f, 0.f, 1.f);
  // Must be read before the kill below: a pending stop is the sign that he is walking.
  bool walking = engine::isTweenRunning(TweenId::WUMI_MOVE_STOP);
  killTween(TweenId::WUMI_MOVE_STOP);
  // The half second restarts with each tap and does not add up: taps at 0 and 0.3 s stop him at
  // 0.8 s.
  engine::sequence()
      .appendInterval(kKeepWalking)
      .appendCallback([this] {
        // He stays where the tween left him and arrive is not called. The walk animation is not
        // touched and goes on in place.
        killTween(TweenId::WUMI_MOVE);
        stopWalkSound();
      })
      .setId(TweenId::WUMI_MOVE_STOP)
      .setOwner(static_cast<engine::Component*>(this));
  // The running tween and animation are kept, as starting them anew would make the steps jerk at
  // every tap.
  if (walking) return;
  wumi->setToSetupPose();
  wumi->clearTracks();
  wumi->setAnimation(0, "2", true);
  // The duration comes from the distance left, which keeps the speed at 100 after a stop: from x
  // 660 it is 4.5 s.
  engine::moveXTo(&mechanic, kEndX, walkSeconds(mechanic.localPosition().x))
      .setId(TweenId::WUMI_MOVE)
      .setOwner(static_cast<engine::Component*>(this))
      .onComplete([this] { arrive(); });
}

void GameRepairMurkoWalk::arrive() {
  if (_isArrived) return;
  _isArrived = true;
  // A stop from the last tap is usually still pending when he gets there, and has no walk left to
  // end.
  killTween(TweenId::WUMI_MOVE_STOP);
  stopWalkSound();
  if (engine::SkeletonAnimation* wumi = _wumiAnimation.get()) {
    wumi->setToSetupPose();
    wumi->clearTracks();
    // Track 3 is what the listener in makeStep checks for its further jump sounds.
    wumi->setAnimation(3, "3", true);
  }
  playSound("snd_wumi_excited");
  SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
  _isBeginTouch = false;
  _isTouchEnable = false;
  ClosingSparkle::play(&object());
  // The card comes 1 s after the arrival and the end event 3 s after the card, at 4 s in all.
  engine::sequence()
      .appendInterval(kCardDelay)
      .appendCallback([] {
        // Looked up when the callback runs, so a game scene gone in the meantime is logged and the
        // end event still follows.
        engine::SceneObject* hostObj = Util::getInstance().gameSceneObj.get();
        GameScene* host = hostObj ? hostObj->getComponent<GameScene>() : nullptr;
        if (host)
          host->showGetItemPopup(kCard, 0);
        else
          engine::log("GameRepairMurkoWalk: no game scene for card 3");
      })
      .appendInterval(kNextDelay)
      .appendCallback([this] { endScene.raise(); })
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairMurkoWalk::stopWalkSound() {
  LoopingSound::stop(_sndId);
}

void GameRepairMurkoWalk::onDestroy() {
  // Left from the pause menu while he walks: the walk sound must not outlive the scene.
  stopWalkSound();
}

// Returns the id of the started sound, or -1 after logging when the clip is missing. The id
// matters for the looping walk sound, which has to be stopped by it.
int GameRepairMurkoWalk::playSound(const char* name, float delay, bool loop) const {
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairMurkoWalk: no clip \"") + name + "\"");
    return -1;
  }
  return SoundManager::getInstance().playEffect(clip, delay, loop);
}
