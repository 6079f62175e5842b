/*
 * Turns a held press into a filling gauge and swaps the tyre's look on the way. Each late update
 * feeds touches in; an accepted press starts the gauge's fill together with timed sequences for
 * the halfway change and the end. These sequences target the gauge object, so a release cancels
 * them along with the fill by killing that object's tweens. makeStep() must bind the parts before
 * startGame() lets touches in.
 */
#include "games/repair/game_repair_velta_pump.h"

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tweens.h"
#include "games/repair/velta_pump_fill.h"
#include "menus/closing_sparkle.h"

RUMO_COMPONENT(GameRepairVeltaPump) {
  type.field("soundObject", &GameRepairVeltaPump::soundObject)
      .field("panel", &GameRepairVeltaPump::panel)
      .method("startGame", &GameRepairVeltaPump::startGame);
}

namespace {

// Null both when the child is missing and when it has no skeleton; makeStep() treats the two
// alike.
engine::SkeletonAnimation* skeletonChild(engine::SceneObject& parent, const char* name) {
  engine::SceneObject* child = parent.findChild(name);
  return child ? child->getComponent<engine::SkeletonAnimation>() : nullptr;
}

}  // namespace

bool GameRepairVeltaPump::makeStep() {
  _isTubeAnimation = false;
  _isTouchEnable = false;
  _isBeginTouch = false;
  _airAnimation = skeletonChild(object(), "air_spine");
  _tubeAnimation = skeletonChild(object(), "tube_spine");
  engine::SceneObject* bar = object().findChild("Progress");
  bar = bar ? bar->findChild("progress") : nullptr;
  _progress = bar ? bar->getComponent<MyProgress>() : nullptr;
  _arrowObj = object().findChild("arrow");
  if (!_airAnimation || !_tubeAnimation || !_progress) {
    engine::log(
        "GameRepairVeltaPump: no \"air_spine\", \"tube_spine\" or \"Progress\"/\"progress\"");
    return false;
  }
  // The object's name records the look reached: touchBegan() plays the animation of that name, so
  // a new press carries on with the right tyre.
  _tubeAnimation->object().setName("1");
  _progress->setType(MyProgress::MyProgressType::LEFT, 0.f);
  return true;
}

void GameRepairVeltaPump::startGame() {
  if (engine::SceneObject* arrow = _arrowObj.get()) {
    engine::jumpTo(arrow, arrow->localPosition().xy(), kArrowPower, 1, kArrowHop)
        .setLoops(-1)
        .setId(TweenId::ARROW_JUMP)
        .setOwner(arrow);
  }
  playSound("narr_3");
  _isTouchEnable = _progress.get() != nullptr;
}

void GameRepairVeltaPump::onLateUpdate() {
  // The move callback is empty, so a finger that slides onto the pump starts nothing; only where
  // it went down counts.
  _pump.pump(
      _isTouchEnable, [this] { touchBegan(); }, [] {}, [this] { touchEnded(); });
}

void GameRepairVeltaPump::onDestroy() {
  stopPumpSound();
}

void GameRepairVeltaPump::touchBegan() {
  MyProgress* gauge = _progress.get();
  engine::SkeletonAnimation* air = _airAnimation.get();
  engine::SkeletonAnimation* tube = _tubeAnimation.get();
  if (!_isTouchEnable || !gauge || !air || !tube) return;
  engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  // The radius is inclusive. A press outside leaves _isBeginTouch false, so its release is ignored
  // too.
  if (engine::distance(p, kPumpPos) > kPumpRadius) return;
  _isBeginTouch = true;
  if (engine::SceneObject* arrow = _arrowObj.get()) {
    engine::killTweens(TweenId::ARROW_JUMP);
    world().destroy(arrow);
    _arrowObj = nullptr;
  }
  if (!_isTubeAnimation) {
    stopPumpSound();
    if (auto clip = soundObject.getAudioClip("snd_air"))
      _airSndId = SoundManager::getInstance().playEffect(clip, 0.f, true);
    _isTubeAnimation = true;
    tube->setAnimation(0, tube->object().name(), true);
    restart(air, 0, "2", true);
  }

  engine::SceneObject* gaugeObj = &gauge->object();
  // Clears what an earlier press may have left on the gauge, so no old timer can end the scene
  // early.
  engine::killTweens(gaugeObj);
  gauge->stopProgress();
  // From 30 % the rest takes 70 * 0.06 = 4.2 s, with the halfway change after 1.2 s; from 60 % it
  // takes 2.4 s and has no halfway change.
  VeltaPumpFill fill = VeltaPumpFill::from(gauge->getPercentage());
  gauge->progressTo(100.f, fill.duration);
  if (fill.halfwayDelay) {
    engine::sequence()
        .appendInterval(*fill.halfwayDelay)
        .appendCallback([this] {
          playSound("snd_change");
          if (engine::SkeletonAnimation* t = _tubeAnimation.get()) {
            t->object().setName("2");
            t->setAnimation(0, "2", true);
          }
        })
        .setTarget(gaugeObj)
        .setOwner(static_cast<engine::Component*>(this));
  }
  // Completion is timed, not read from the gauge: this wait has the same length as the fill.
  engine::sequence()
      .appendInterval(fill.duration)
      .appendCallback([this] { success(); })
      .setTarget(gaugeObj)
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairVeltaPump::touchEnded() {
  // success() clears the flag as well, so lifting the finger after the gauge is full does nothing
  // here.
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  stopPumpSound();
  if (MyProgress* gauge = _progress.get()) {
    engine::killTweens(&gauge->object());
    gauge->stopProgress();
  }
  // Lets the next press start the sound and both animations again.
  _isTubeAnimation = false;
  restart(_airAnimation.get(), 0, "1", true);
}

void GameRepairVeltaPump::success() {
  stopPumpSound();
  _isBeginTouch = false;
  _isTouchEnable = false;
  playSound("snd_change");
  if (engine::SkeletonAnimation* tube = _tubeAnimation.get()) {
    tube->object().setName("3");
    tube->setAnimation(0, "3", true);
  }
  restart(_airAnimation.get(), 0, "1", true);
  ClosingSparkle::play(&object());
  // Not targeted at the gauge, unlike the fill's timers, so killing the gauge's tweens leaves this
  // wait running.
  engine::sequence()
      .appendInterval(kNextDelay)
      .appendCallback([this] { endScene.raise(); })
      .setOwner(static_cast<engine::Component*>(this));
}

void GameRepairVeltaPump::stopPumpSound() {
  // -1 means no sound is held, which makes repeated calls harmless.
  if (_airSndId < 0) return;
  SoundManager::getInstance().stopEffect(_airSndId);
  _airSndId = -1;
}

void GameRepairVeltaPump::playSound(const char* name) const {
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairVeltaPump: no clip \"") + name + "\"");
    return;
  }
  SoundManager::getInstance().playEffect(clip);
}

void GameRepairVeltaPump::restart(engine::SkeletonAnimation* skeleton, int track, const char* name,
                                  bool loop) {
  // Callers pass a reference's get() directly, so null is accepted.
  if (!skeleton) return;
  skeleton->setToSetupPose();
  skeleton->clearTracks();
  skeleton->setAnimation(track, name, loop);
}
