/*
 * Lets the player fill a form by holding a finger down, with the object names of the two figures
 * serving as their states. A press starts a lead-in animation, its completion starts the pour, and
 * a release stops the rising level where it is, so the next pour goes on from there. When the
 * level reaches the top, success locks the touches, shows the filled picture and later raises
 * endScene. makeStep has to succeed before startGame, which otherwise leaves touches off.
 */
#include "games/repair/game_repair_tobbe_pour.h"

#include <algorithm>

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

RUMO_COMPONENT(GameRepairTobbePour) {
  type.field("soundObject", &GameRepairTobbePour::soundObject)
      .field("panel", &GameRepairTobbePour::panel)
      .method("startGame", &GameRepairTobbePour::startGame);
}

namespace {

engine::SkeletonAnimation* skeletonChild(engine::SceneObject& parent, const char* name) {
  engine::SceneObject* child = parent.findChild(name);
  return child ? child->getComponent<engine::SkeletonAnimation>() : nullptr;
}

// The empty string is static so that the returned reference stays valid when there is no skeleton.
const std::string& nameOf(const engine::SkeletonAnimation* s) {
  static const std::string none;
  return s ? s->object().name() : none;
}

void rename(engine::SkeletonAnimation* s, const char* name) {
  if (s) s->object().setName(name);
}

}  // namespace

// The time covers only the height still missing, so a resumed pour rises as fast as the first:
// with half the way left it takes half the time. A level at or above the top gives zero, never a
// negative time.
float GameRepairTobbePour::riseSeconds(float y0) {
  return std::max(0.f, (kTopY - y0) / kRiseSpeed);
}

bool GameRepairTobbePour::makeStep() {
  _isSuccess = false;
  _isTouchEnable = false;
  _isBeginTouch = false;
  _wumiAnimation = skeletonChild(object(), "wumi_spine");
  _tobbeAnimation = skeletonChild(object(), "tobbe_spine");
  _oilObj = object().findChild("Oil");
  if (!_wumiAnimation || !_tobbeAnimation || !_oilObj || !frame("1") || !frame("2")) {
    engine::log(
        "GameRepairTobbePour: no \"wumi_spine\", \"tobbe_spine\" or \"Oil\" with frames 1 and 2");
    return false;
  }
  // The handlers are added once even if the step is made again; a second set would start the pour
  // twice for one completion.
  if (!_isBound) {
    _wumiAnimation->onComplete.add(this, [this](const engine::TrackEvent& e) { wumiComplete(e); });
    _tobbeAnimation->onComplete.add(this, [this](const engine::TrackEvent& e) { pourComplete(e); });
    _isBound = true;
  }
  rename(_wumiAnimation.get(), "1");
  // Tobbe's states are "1" idle, "2" lead-in, "3" pouring and "4" putting down. The names are
  // reset here so that a new round begins idle.
  rename(_tobbeAnimation.get(), "1");
  return true;
}

void GameRepairTobbePour::startGame() {
  playSound("narr_5");
  _isTouchEnable = _isBound && !_isSuccess;
}

void GameRepairTobbePour::onLateUpdate() {
  // The move handler is empty because only holding and letting go matter, not where the finger
  // wanders.
  _pump.pump(
      _isTouchEnable, [this] { touchBegan(); }, [] {}, [this] { touchEnded(); });
}

std::string GameRepairTobbePour::pourState() const {
  return nameOf(_tobbeAnimation.get());
}

// Starts the lead-in but no oil: that waits for pourComplete, so a short tap never pours.
void GameRepairTobbePour::touchBegan() {
  if (!_isTouchEnable || _isSuccess) return;
  engine::SceneObject* space = panel.get();
  engine::Vec2 p = Util::getInstance().getTouchPos(space);
  engine::SceneObject* blingParent = space ? space : &object();
  blingParent->addChild("bling")->addComponent<BlingBling>()->playBlingBling(
      p, engine::Vec2{80.f, 80.f}, 2, 1000, 1.f, 0.f, 1.f);

  engine::SkeletonAnimation* wumi = _wumiAnimation.get();
  if (nameOf(wumi) == "1") {
    restart(wumi, 2, "2", true);
    rename(wumi, "2");
  }
  engine::SkeletonAnimation* tobbe = _tobbeAnimation.get();
  const std::string& state = nameOf(tobbe);
  // A press also breaks into the putting down, without waiting for idle. During "2" or "3" it
  // changes nothing, so a running pour is not restarted.
  if (state == "1" || state == "4") {
    rename(tobbe, "2");
    restart(tobbe, 2, "2", false);
  }
  _isBeginTouch = true;
}

// After success it leaves at once, since restarting the idle animations would cut off the cheer.
void GameRepairTobbePour::touchEnded() {
  _isBeginTouch = false;
  if (_isSuccess) return;
  stopPourSound();
  engine::SkeletonAnimation* wumi = _wumiAnimation.get();
  restart(wumi, 0, "1", true);
  rename(wumi, "1");
  engine::SkeletonAnimation* tobbe = _tobbeAnimation.get();
  const std::string state = nameOf(tobbe);
  // Let go during the lead-in: no oil has moved in this press, so he returns straight to idle.
  if (state == "2") {
    rename(tobbe, "1");
    restart(tobbe, 0, "1", true);
  } else if (state == "3") {
    rename(tobbe, "4");
    restart(tobbe, 4, "4", false);
    // Kills the rise but leaves the oil at its height, which startPour reads as its next starting
    // point.
    killOil();
  }
}

// Track and name must agree, so the completion of an animation already left behind has no effect.
// Success plays "4" on its own track without renaming him, and so ends in the last branch.
void GameRepairTobbePour::pourComplete(const engine::TrackEvent& e) {
  engine::SkeletonAnimation* tobbe = _tobbeAnimation.get();
  if (!tobbe) return;
  if (e.track == 2 && nameOf(tobbe) == "2" && !_isSuccess) {
    startPour();
  } else if (e.track == 4 && nameOf(tobbe) == "4") {
    restart(tobbe, 0, "1", true, false);
    rename(tobbe, "1");
  } else if (e.track == kSuccessTrack) {
    restart(tobbe, 0, "1", true, false);
  }
}

void GameRepairTobbePour::startPour() {
  engine::SkeletonAnimation* tobbe = _tobbeAnimation.get();
  engine::SceneObject* oil = _oilObj.get();
  // A loop still held (its release lost) is stopped before its id is replaced.
  stopPourSound();
  _sndId = playSound("snd_concrete", 0.f, true);
  rename(tobbe, "3");
  restart(tobbe, 3, "3", true, false);
  // Clears the ids before they are used again, so that one swap loop and one rise run at a time.
  killOil();
  engine::sequence()
      .appendInterval(kFrameTime)
      .appendCallback([this] { swapFrame(); })
      .setLoops(-1)
      .setId(TweenId::OIL_CHANGE)
      .setOwner(static_cast<engine::Component*>(this));
  if (!oil) return;
  // Reaching the top is the only way to success: a release kills this tween before its completion
  // can run.
  engine::moveYTo(oil, kTopY, riseSeconds(oil->localPosition().y))
      .setId(TweenId::OIL_MOVE)
      .setOwner(static_cast<engine::Component*>(this))
      .onComplete([this] { success(); });
}

void GameRepairTobbePour::swapFrame() {
  engine::SceneObject* one = frame("1");
  engine::SceneObject* two = frame("2");
  if (!one || !two) return;
  // Both frames are set from the state of the first, so exactly one shows afterwards even if both
  // or neither did before.
  bool showOne = !one->activeSelf();
  one->setActive(showOne);
  two->setActive(!showOne);
}

void GameRepairTobbePour::success() {
  if (_isSuccess) return;
  _isSuccess = true;
  stopPourSound();
  engine::SkeletonAnimation* tobbe = _tobbeAnimation.get();
  restart(tobbe, kSuccessTrack, "4", false);
  restart(_wumiAnimation.get(), 3, "3", true);
  playSound("snd_wumi_excited");
  SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
  _isBeginTouch = false;
  _isTouchEnable = false;
  killOil();
  // The moving oil gives way to the still picture "full", which is shown by its alpha.
  if (engine::SceneObject* oil = _oilObj.get()) oil->setActive(false);
  engine::SceneObject* full = tobbe ? tobbe->object().findChild("full") : nullptr;
  if (auto* sprite = full ? full->getComponent<engine::SpriteRenderer>() : nullptr)
    sprite->setAlpha(1.f);

  // The sparkles come after one and two gaps and the card after three. The end is raised
  // kNextDelay after the card, whether or not a game scene was there to show it.
  engine::sequence()
      .appendInterval(kSparkleGap)
      .appendCallback([this] { ClosingSparkle::play(&object()); })
      .appendInterval(kSparkleGap)
      .appendCallback([this] { ClosingSparkle::play(&object()); })
      .appendInterval(kSparkleGap)
      .appendCallback([] {
        engine::SceneObject* hostObj = Util::getInstance().gameSceneObj.get();
        GameScene* host = hostObj ? hostObj->getComponent<GameScene>() : nullptr;
        if (host)
          host->showGetItemPopup(kCard, 0);
        else
          engine::log("GameRepairTobbePour: no game scene for card 3");
      })
      .appendInterval(kNextDelay)
      .appendCallback([this] { endScene.raise(); })
      .setOwner(static_cast<engine::Component*>(this));
}

// success plays the first jump sound itself; each of the first kJumpLoops completed loops of the
// cheer adds one more.
void GameRepairTobbePour::wumiComplete(const engine::TrackEvent& e) {
  if (e.track == 3 && e.loops <= kJumpLoops)
    SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
}

// An id of -1 means no sound is held, so calling this again does nothing.
void GameRepairTobbePour::stopPourSound() {
  if (_sndId != -1) SoundManager::getInstance().stopEffect(_sndId);
  _sndId = -1;
}

void GameRepairTobbePour::killOil() {
  for (TweenId id : {TweenId::OIL_CHANGE, TweenId::OIL_MOVE})
    if (engine::isTweenRunning(static_cast<int>(id))) engine::killTweens(static_cast<int>(id));
}

int GameRepairTobbePour::playSound(const char* name, float delay, bool loop) const {
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairTobbePour: no clip \"") + name + "\"");
    // The same -1 that marks no held sound, so a missing clip leaves stopPourSound with nothing to
    // stop.
    return -1;
  }
  return SoundManager::getInstance().playEffect(clip, delay, loop);
}

engine::SceneObject* GameRepairTobbePour::frame(const char* name) const {
  engine::SceneObject* oil = _oilObj.get();
  return oil ? oil->findChild(name) : nullptr;
}

// Clearing the tracks leaves the new animation playing alone. With reset off the setup pose is not
// restored first, as in the changes made when an animation has run out.
void GameRepairTobbePour::restart(engine::SkeletonAnimation* skeleton, int track, const char* name,
                                  bool loop, bool reset) {
  if (!skeleton) return;
  if (reset) skeleton->setToSetupPose();
  skeleton->clearTracks();
  skeleton->setAnimation(track, name, loop);
}
