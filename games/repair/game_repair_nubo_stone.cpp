/*
 * Runs a small tap game in which each accepted tap plays one action of Nubo and sinks a stone.
 * onLateUpdate feeds touches to touchBegan, which closes the touch gate and starts both skeletons
 * on track 2. Nubo's completion event then either opens the gate again or, after the fifth action,
 * starts the closing sequence that ends in endScene. The mechanic runs on his own clock, and
 * wumiComplete reads _isNuboEnd to choose between idling and cheering. makeStep must succeed
 * before startGame, since the gate opens only once the completion handlers are bound.
 */
#include "games/repair/game_repair_nubo_stone.h"

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(GameRepairNuboStone) {
  type.field("soundObject", &GameRepairNuboStone::soundObject)
      .field("panel", &GameRepairNuboStone::panel)
      .method("startGame", &GameRepairNuboStone::startGame);
}

namespace {

engine::SkeletonAnimation* skeletonChild(engine::SceneObject& parent, const char* name) {
  engine::SceneObject* child = parent.findChild(name);
  return child ? child->getComponent<engine::SkeletonAnimation>() : nullptr;
}

}  // namespace

bool GameRepairNuboStone::makeStep() {
  // The play state is cleared before the children are looked up, so a failed bind also leaves
  // touches off and the count at 0.
  _isNuboEnd = false;
  _successCnt = 0;
  _isTouchEnable = false;
  _isBeginTouch = false;
  _wumiAnimation = skeletonChild(object(), "wumi_spine");
  _nuboAnimation = skeletonChild(object(), "nubo_spine");
  _stoneObj = object().findChild("stone");
  if (!_wumiAnimation || !_nuboAnimation || !_stoneObj) {
    engine::log("GameRepairNuboStone: no \"wumi_spine\", \"nubo_spine\" or \"stone\"");
    return false;
  }
  // The tap zone stays around this point while the stone sinks away from it.
  _originStonePos = _stoneObj->localPosition().xy();
  // Bound once: a second makeStep must not double every completion.
  if (!_isBound) {
    _nuboAnimation->onComplete.add(this, [this](const engine::TrackEvent& e) { nuboComplete(e); });
    _wumiAnimation->onComplete.add(this, [this](const engine::TrackEvent& e) { wumiComplete(e); });
    _isBound = true;
  }
  return true;
}

void GameRepairNuboStone::startGame() {
  playSound("narr_5");
  // If the children were never bound, the narration still plays but taps stay off.
  _isTouchEnable = _isBound;
}

void GameRepairNuboStone::onLateUpdate() {
  _pump.pump(
      _isTouchEnable && !_isNuboEnd, [this] { touchBegan(); }, [] {}, [this] { touchEnded(); });
}

void GameRepairNuboStone::touchBegan() {
  // Being public, this can be called without the pump, so it tests the gate itself.
  if (!_isTouchEnable || _isNuboEnd) return;
  engine::SkeletonAnimation* nubo = _nuboAnimation.get();
  engine::SkeletonAnimation* wumi = _wumiAnimation.get();
  engine::SceneObject* stone = _stoneObj.get();
  if (!nubo || !wumi || !stone) return;
  engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  bool onNubo = engine::distance(p, nubo->object().localPosition().xy()) <= kNuboRadius;
  bool nearStone = engine::distance(p, _originStonePos) <= kStoneRadius;
  if (!onNubo && !nearStone) return;

  playSound("snd_nubo_nubo");
  _isTouchEnable = false;
  // Both restarts drop what was playing, so a new tap also cuts short the mechanic's earlier work
  // and his two loops begin again.
  restart(nubo, 2, "2", false);
  restart(wumi, 2, "2", true);
  object().addChild("bling")->addComponent<BlingBling>()->playBlingBling(
      p, engine::Vec2{100.f, 100.f}, 2, 1000, 1.f, 0.f, 1.f);
  // From the height it has now: a tap during the last sink still lowers it a full step.
  float y = stone->localPosition().y;
  // The sink ends 0.8 + 0.6 = 1.4 s after the tap.
  engine::moveYTo(stone, y - kSinkStep, kSinkSeconds)
      .setDelay(kSinkDelay)
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairNuboStone::touchEnded() {
  _isBeginTouch = false;
}

void GameRepairNuboStone::nuboComplete(const engine::TrackEvent& e) {
  // The idle loop on track 0 completes too, and must not count as an action.
  if (e.track != 2 || _isNuboEnd) return;
  ++_successCnt;
  engine::SkeletonAnimation* nubo = _nuboAnimation.get();
  if (_successCnt < kActions) {
    _isTouchEnable = true;
    restart(nubo, 0, "1", true);
    return;
  }
  _isNuboEnd = true;
  restart(nubo, 0, "1", true);
  ClosingSparkle::play(&object());
  // The gate has been shut since the fifth tap and is not opened again. A missing game scene costs
  // only the card: the sequence goes on and still raises endScene.
  engine::sequence()
      .appendInterval(kCardDelay)
      .appendCallback([] {
        engine::SceneObject* hostObj = Util::getInstance().gameSceneObj.get();
        GameScene* host = hostObj ? hostObj->getComponent<GameScene>() : nullptr;
        if (host)
          host->showGetItemPopup(kCard, 0);
        else
          engine::log("GameRepairNuboStone: no game scene for card 3");
      })
      .appendInterval(kNextDelay)
      .appendCallback([this] { endScene.raise(); })
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairNuboStone::wumiComplete(const engine::TrackEvent& e) {
  engine::SkeletonAnimation* wumi = _wumiAnimation.get();
  // The cheer loops, so each completed jump queues the sound for the next one; the first jump gets
  // its sound where the cheer starts.
  if (e.track == 3) {
    SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
    return;
  }
  // Acts at the second loop only. With 0.8 s of work that is 1.6 s after the tap, later than a 1.4
  // s action, so after the fifth tap he finds _isNuboEnd set and cheers.
  if (e.track != 2 || e.loops != kWorkLoops) return;
  if (_isNuboEnd) {
    playSound("snd_wumi_excited");
    SoundManager::getInstance().playEffect(kJumpSound, kJumpDelay);
    restart(wumi, 3, "3", true);
  } else {
    restart(wumi, 0, "1", true);
  }
}

void GameRepairNuboStone::playSound(const char* name, float delay) const {
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairNuboStone: no clip \"") + name + "\"");
    return;
  }
  SoundManager::getInstance().playEffect(clip, delay);
}

void GameRepairNuboStone::restart(engine::SkeletonAnimation* skeleton, int track, const char* name,
                                  bool loop) {
  // Callers may pass an empty reference. Clearing the tracks removes the idle on track 0, which
  // would otherwise go on beside an action on track 2.
  if (!skeleton) return;
  skeleton->setToSetupPose();
  skeleton->clearTracks();
  skeleton->setAnimation(track, name, loop);
}
