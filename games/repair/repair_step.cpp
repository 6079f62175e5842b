/*
 * Gives the steps of a repair game their shared frame loop, sounds, sparkles and ending. In each
 * late update a step first gets beforeTouch(), then the pump turns the touch state into calls of
 * pressed(), held() and released(). Clips are loaded once into a dictionary and later played by
 * name, and a missing one stays silent instead of failing. Delayed work goes through after(),
 * which ties it to the step, and the end goes through raiseEnd(), which lets only the first call
 * pass.
 */
#include "games/repair/repair_step.h"

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/log/log.h"
#include "engine/tween/tweens.h"
#include "menus/closing_sparkle.h"
#include "menus/looping_sound.h"

void RepairStep::initFrame() {
  _designSize = Util::getInstance().getDesignSize();
  _isTouchEnable = false;
  _isBeginTouch = false;
}

void RepairStep::loadClips(const RepairCommonAssets& assets,
                           std::initializer_list<const char*> names) {
  for (const char* name : names) _soundDict[name] = assets.clip(name);
}

void RepairStep::logContent(std::string_view text) const {
  engine::log(typeName() + ": " + std::string(text));
}

void RepairStep::onLateUpdate() {
  // A pause holds back beforeTouch() only. The pump is called in each late frame, even with touch
  // off, and gets the flag as an argument.
  if (!Util::getInstance().isPause) beforeTouch();
  _pump.pump(
      _isTouchEnable, [this] { pressed(); }, [this] { held(); }, [this] { released(); });
}

// --- sounds ------------------------------------------------------------------------------------

int RepairStep::playSound(std::string_view name, float delay) const {
  auto it = _soundDict.find(name);
  return it == _soundDict.end() ? -1 : playClip(it->second, delay);
}

int RepairStep::playClip(const std::shared_ptr<engine::AudioClip>& clip, float delay) {
  if (!clip) return -1;
  return SoundManager::getInstance().playEffect(clip, delay);
}

int RepairStep::playResource(const char* path, float delay) {
  return SoundManager::getInstance().playEffect(path, delay);
}

void RepairStep::playLoop(int& sndId, std::string_view name) const {
  // Stopping comes before the lookup, so the old loop ends even when the new name has no clip.
  LoopingSound::stop(sndId);
  auto it = _soundDict.find(name);
  if (it != _soundDict.end() && it->second) LoopingSound::play(sndId, it->second);
}

void RepairStep::stopSound(int& sndId) {
  LoopingSound::stop(sndId);
}

// --- sparkles ----------------------------------------------------------------------------------

void RepairStep::playSmallSparkle(engine::Vec2 at) {
  engine::SceneObject* bling = object().addChild("bling");
  bling->addComponent<BlingBling>()->playBlingBling(at, kSmallSparkleSize, kSmallSparkleType,
                                                    kSparkleOrder, 1.f, 0.f, 1.f);
}

void RepairStep::playBigSparkle() {
  ClosingSparkle::play(&object());
}

// --- the end -----------------------------------------------------------------------------------

void RepairStep::raiseEnd() {
  if (_isEnded) return;
  // Set before the event is raised, so a listener that leads back here cannot raise it a second
  // time.
  _isEnded = true;
  endEvent().raise();
}

// The owner is this step, which is why callbacks may capture it. The returned sequence can still
// be extended by the caller.
engine::Sequence& RepairStep::after(float seconds, std::function<void()> fn) {
  return engine::sequence()
      .appendInterval(seconds)
      .appendCallback(std::move(fn))
      .setOwner(static_cast<engine::Component*>(this));
}

// --- skeletons ---------------------------------------------------------------------------------

engine::SkeletonAnimation* RepairStep::skeletonOf(const engine::Ref<engine::SceneObject>& obj) {
  engine::SceneObject* o = obj.get();
  return o ? o->getComponent<engine::SkeletonAnimation>() : nullptr;
}

void RepairStep::resetSkeleton(engine::SkeletonAnimation* skeleton) {
  if (!skeleton) return;
  skeleton->setToSetupPose();
  skeleton->clearTracks();
}

void RepairStep::restartAnimation(engine::SkeletonAnimation* skeleton, int track,
                                  std::string_view name, bool loop, float startTime) {
  if (!skeleton) return;
  // The reset must come first, since clearing the tracks afterwards would drop the new animation.
  resetSkeleton(skeleton);
  skeleton->setAnimation(track, name, loop, startTime);
}

// A missing skeleton or missing data gives false. With data present, an empty list of names gives
// true.
bool RepairStep::hasAnimations(const engine::SkeletonAnimation* skeleton,
                               std::initializer_list<const char*> names) {
  const engine::SkeletonData* data = skeleton ? skeleton->skeletonData.get() : nullptr;
  if (!data) return false;
  for (const char* name : names)
    if (data->findAnimation(name) < 0) return false;
  return true;
}
