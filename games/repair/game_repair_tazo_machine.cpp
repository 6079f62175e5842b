// Tazo's machine (step 2): a tap on a broken item sends the machine to it; when its work is
// done the item looks repaired and leaves the list. One repair at a time; the fifth closes
// the machine's cover.

#include "core/sound_manager.h"
#include "engine/tween/tweens.h"
#include "games/repair/game_repair_tazo.h"

namespace {

// Carries one repair from the tap to the finished item. pressMachine stores the item's list index
// in _selectedIdx, switches touch off and starts the working animation. The end of that animation,
// heard by the listener makeMachine adds, calls itemRepaired, which clears the index, restores the
// resting machine and counts the success, with touch back on while repairs remain. Between the two
// calls the list must not change, since the index is what links them.
constexpr engine::Vec2 kRepairSparkleSize{100.f, 100.f};
constexpr float kCoverAfter = 1.f, kSparkleAfter = 1.f, kNextAfter = 2.f;

engine::SkeletonAnimation* skeletonOf(engine::SceneObject* obj) {
  return obj ? obj->getComponent<engine::SkeletonAnimation>() : nullptr;
}

}  // namespace

void GameRepairTazo::makeMachine() {
  _machineObj = stepChild("Machine");
  engine::SceneObject* cover = stepChild("cover_spine");
  _coverAnimation = skeletonOf(cover);
  engine::SceneObject* items = stepChild("Item");
  for (int n = 1; n <= kItems; ++n) {
    engine::SceneObject* item = child(items, std::to_string(n));
    if (item) _itemObjList.emplace_back(item);
  }
  if (engine::SkeletonAnimation* working = skeletonOf(child(_machineObj.get(), "spine")))
    working->onComplete.add(this, [this](const engine::TrackEvent& e) {
      if (e.track == kMachineTrack) itemRepaired();
    });
  else
    logContent("no working skeleton \"Machine/spine\"");
}

void GameRepairTazo::pressMachine(engine::Vec2 p) {
  // A repair under way has switched touch off: no second one starts.
  if (_selectedIdx != -1) return;
  int found = -1;
  // The first item in reach ends the search, in list order rather than by distance.
  for (int i = 0; i < static_cast<int>(_itemObjList.size()) && found < 0; ++i) {
    engine::SceneObject* item = _itemObjList[static_cast<size_t>(i)].get();
    if (item && engine::distance(item->localPosition().xy(), p) <= kItemRadius) found = i;
  }
  if (found < 0) return;
  engine::SceneObject* item = _itemObjList[static_cast<size_t>(found)].get();
  if (auto clip = soundObject.getAudioClip("snd_drill"))
    SoundManager::getInstance().playEffect(std::move(clip), 0.f, false, kDrillVolume);
  else
    logContent("no clip \"snd_drill\"");
  _selectedIdx = found;
  _isTouchEnable = false;
  engine::SceneObject* machine = _machineObj.get();
  if (engine::SceneObject* rest = child(machine, "sprite")) rest->setActive(false);
  engine::SceneObject* spine = child(machine, "spine");
  if (engine::SkeletonAnimation* working = skeletonOf(spine)) {
    // The item's local position is applied to the machine's child, so this fits as long as both
    // parents share an origin and scale.
    spine->setLocalPosition(item->localPosition().xy() + kMachineOffset);
    working->rendererEnabled = true;
    restartAnimation(working, kMachineTrack, "1", false);
  }
}

void GameRepairTazo::itemRepaired() {
  // A completion that arrives after the step has moved on, or with no item chosen, is ignored.
  if (_step != kMachineStep || _selectedIdx < 0 ||
      _selectedIdx >= static_cast<int>(_itemObjList.size()))
    return;
  // The reference is copied out first, because the erase shifts the later entries: with index 2 of
  // five, old entries 3 and 4 become 2 and 3.
  engine::Ref<engine::SceneObject> item = _itemObjList[static_cast<size_t>(_selectedIdx)];
  _itemObjList.erase(_itemObjList.begin() + _selectedIdx);
  _selectedIdx = -1;
  engine::SceneObject* machine = _machineObj.get();
  if (engine::SkeletonAnimation* working = skeletonOf(child(machine, "spine"))) {
    working->setToSetupPose();
    working->clearTracks();
    working->rendererEnabled = false;
  }
  if (engine::SceneObject* rest = child(machine, "sprite")) rest->setActive(true);
  ++_successCnt;
  if (engine::SceneObject* o = item.get()) {
    if (engine::SceneObject* broken = child(o, "1")) broken->setActive(false);
    if (engine::SceneObject* repaired = child(o, "2")) repaired->setActive(true);
    playSparkle(o->localPosition().xy(), kRepairSparkleSize, kSmallSparkleType, 1.f);
  }
  if (_successCnt < kItems) {
    _isTouchEnable = true;
    return;
  }
  // The step is stored now so that requestNext names the one that ended. Counted from the last
  // repair, the cover closes at 1 s, the sparkle comes at 2 s and the request at 4 s.
  const int s = _step;
  sequenceOn(stepObj())
      .appendInterval(kCoverAfter)
      .appendCallback([this] {
        playSound("snd_cover_close");
        if (engine::SkeletonAnimation* cover = _coverAnimation.get())
          restartAnimation(cover, kCoverTrack, "1", false);
      })
      .appendInterval(kSparkleAfter)
      .appendCallback([this] { playBigSparkle(); })
      .appendInterval(kNextAfter)
      .appendCallback([this, s] { requestNext(s, 0.f); });
}
