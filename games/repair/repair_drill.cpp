/*
 * Builds boltCnt bolts for the vehicle's "holeN" bones, keeps them on those bones while the
 * vehicle moves, and takes them out one tap at a time. A tap runs touchBegan, then drill, then
 * boltDrilled when the bolt's animation completes; the last bolt leads to succeed and the end
 * event. The bolt's object name and _isTouchEnable carry the state between these calls, with touch
 * off from the tap until the bolt is out. onCreate has to fill _boltObjList and settle boltCnt
 * before startGame reads it.
 */
#include "games/repair/repair_drill.h"

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"

RUMO_COMPONENT(Repair_Drill) {
  type.field("targetObj", &Repair_Drill::targetObj)
      .field("boltCnt", &Repair_Drill::boltCnt)
      .field("animationName", &Repair_Drill::animationName)
      .field("isVelta", &Repair_Drill::isVelta)
      .field("addBoltPosY", &Repair_Drill::addBoltPosY)
      .method("startGame", &Repair_Drill::startGame);
}

namespace {
std::string numbered(const char* prefix, size_t k) {
  return prefix + std::to_string(k);
}
}  // namespace

void Repair_Drill::onCreate() {
  // Sets boltPrefab, from which the bolts below are built, so it has to come first.
  setRepairGame();
  initFrame();
  _successCnt = 0;
  _drillSortOrder = kFirstSortOrder;

  engine::SceneObject* target = targetObj.get();
  const engine::SkeletonData* rig = nullptr;
  if (engine::SkeletonAnimation* skeleton = vehicle()) rig = skeleton->skeletonData.get();
  if (!rig) logContent("the vehicle has no skeleton; no bolts");
  // A count of -3 becomes 0, and one above kMaxListSize is cut to that limit before the loop
  // creates objects.
  if (boltCnt < 0 || static_cast<size_t>(boltCnt) > kMaxListSize) {
    logContent("a bolt count of " + std::to_string(boltCnt) + " is out of range");
    boltCnt = boltCnt < 0 ? 0 : static_cast<int>(kMaxListSize);
  }
  if (!boltPrefab) logContent("no bolt template; no bolts");

  if (target && rig && boltPrefab) {
    engine::SceneObject* holder = target->addChild("Bolt");
    holder->setLocalScale(kHolderScale);
    holder->setLocalPosition(engine::Vec2{0.f, 0.f});
    // k counts from 1 to match the bone names, while _boltObjList counts from 0, so bolt 0 rides
    // on "hole1". A missing bone is only logged: the bolt is still built and counted, and
    // placeBolts leaves it where it is.
    for (int k = 1; k <= boltCnt; ++k) {
      if (rig->findBone(numbered("hole", k)) < 0)
        logContent("the vehicle has no bone hole" + std::to_string(k));
      if (isVelta && rig->findSlot(numbered("img", k)) < 0)
        logContent("the vehicle has no slot img" + std::to_string(k));
      _boltObjList.emplace_back(
          engine::instantiate(*boltPrefab, holder, {.localScale = engine::Vec3{1.f, 1.f, 1.f}}));
    }
    if (!animationName.empty() && rig->findAnimation(animationName) < 0)
      logContent("the vehicle has no animation \"" + animationName + "\"");
  }
  // Whatever could not be built is not waited for.
  boltCnt = static_cast<int>(_boltObjList.size());
  _isUpdateEnable = true;
}

void Repair_Drill::setRepairGame() {
  RepairCommonAssets assets("Drill", typeName());
  loadClips(assets, {"snd_drill", "narr_drill"});
  if (engine::TemplateRef drill = assets.prefab("drill_prefab"))
    _drillObj = engine::instantiate(*drill, &object(),
                                    {.localPosition = engine::Vec3{kDrillPosition},
                                     .localScale = engine::Vec3{kDrillScale, kDrillScale, 1.f}});
  boltPrefab = assets.prefab("bolt");
}

void Repair_Drill::startGame() {
  // With no bolts boltDrilled would never run, so the end has to be set off from here.
  if (boltCnt == 0) {
    logContent("no bolts; the step ends at its start");
    succeed();
    return;
  }
  _isTouchEnable = true;
  playSound("narr_drill");
}

void Repair_Drill::beforeTouch() {
  if (Util::getInstance().isButtonPressed || !_isUpdateEnable) return;
  placeBolts();
}

void Repair_Drill::placeBolts() {
  engine::SkeletonAnimation* skeleton = vehicle();
  if (!skeleton || !skeleton->hasSkeleton()) return;
  for (size_t i = 0; i < _boltObjList.size(); ++i) {
    engine::SceneObject* bolt = _boltObjList[i].get();
    engine::Bone* bone = skeleton->bone(numbered("hole", i + 1));
    if (!bolt || !bone) continue;
    // A bone at (1.2, 0.5) with addBoltPosY at -2 puts the bolt at (120, 48) in the holder's
    // units.
    bolt->setLocalPosition(bone->worldPosition() * kBoneScale + engine::Vec2{0.f, addBoltPosY});
    // A bolt being drilled keeps the angle it had when the drill went in.
    if (bolt->name() != kDrilling) bolt->setLocalRotationZ(bone->worldRotation());
  }
}

std::optional<engine::Vec2> Repair_Drill::boltPosition(size_t i) const {
  engine::SceneObject* target = targetObj.get();
  engine::SceneObject* bolt = i < _boltObjList.size() ? _boltObjList[i].get() : nullptr;
  if (!target || !bolt) return std::nullopt;
  // The bolt's position is added unscaled: the holder's 0.01 is there to cancel the vehicle's own
  // scale, and the holder sits at the vehicle's origin.
  return target->localPosition().xy() + bolt->localPosition().xy();
}

void Repair_Drill::touchBegan() {
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  // The nearest within reach; on equal distances the later bolt.
  std::optional<size_t> chosen;
  // Starting at kTapRadius lets one comparison decide both reach and nearness. Midway between two
  // bolts 75 apart each is 37.5 away: the first sets best, the second equals it and takes over.
  float best = kTapRadius;
  for (size_t i = 0; i < _boltObjList.size(); ++i) {
    engine::SceneObject* bolt = _boltObjList[i].get();
    std::optional<engine::Vec2> p = boltPosition(i);
    if (!bolt || !p || bolt->name() == kDone) continue;
    float d = engine::distance(t, *p + engine::Vec2{0.f, kTapLift});
    if (d <= best) {
      best = d;
      chosen = i;
    }
  }
  if (chosen) drill(*chosen);
}

void Repair_Drill::drill(size_t i) {
  engine::SceneObject* bolt = _boltObjList[i].get();
  _isTouchEnable = false;
  if (engine::SkeletonAnimation* skeleton = vehicle())
    skeleton->setAnimation(kVehicleTrack, animationName, false);
  showDrill(false);
  // Has to be set before boltDrilled can run, since that returns at once for a bolt with another
  // name.
  bolt->setName(kDrilling);
  if (engine::SceneObject* head = bolt->findChild("sprite")) world().destroy(head);
  if (auto it = _soundDict.find("snd_drill"); it != _soundDict.end() && it->second)
    SoundManager::getInstance().playEffect(it->second, 0.f, false, kDrillVolume);

  engine::SceneObject* spineObj = bolt->findChild("spine");
  engine::SkeletonAnimation* spine =
      spineObj ? spineObj->getComponent<engine::SkeletonAnimation>() : nullptr;
  bool playable = spine && hasAnimations(spine, {kBoltAnimation});
  if (spine) {
    spine->rendererEnabled = true;
    spine->sortingOrder = _drillSortOrder;
  }
  ++_drillSortOrder;
  if (playable) {
    // The listener stays attached after the bolt is out; a second completion is stopped by the
    // name check in boltDrilled.
    spine->onComplete.add(this, [this, i](const engine::TrackEvent& e) {
      if (e.track == kBoltTrack) boltDrilled(i);
    });
    spine->setAnimation(kBoltTrack, kBoltAnimation, false);
  }

  after(kBoltSparkleDelay, [this, i] {
    // Worked out after the delay, because the bolt may have moved with the vehicle since the tap.
    std::optional<engine::Vec2> at = boltPosition(i);
    if (!at) return;
    engine::SceneObject* bling = object().addChild("bling");
    bling->addComponent<BlingBling>()->playBlingBling(*at, kBoltSparkleSize, kBoltSparkleType,
                                                      kSparkleOrder, 1.f, 0.f, kBoltSparkleCount);
  });
  // Without its drilling animation the bolt would never come out: it is out at once.
  if (!playable) {
    logContent("a bolt has no skeleton \"spine\" with \"animation\"; it is out at once");
    boltDrilled(i);
  }
}

void Repair_Drill::boltDrilled(size_t i) {
  engine::SceneObject* bolt = i < _boltObjList.size() ? _boltObjList[i].get() : nullptr;
  if (!bolt || bolt->name() != kDrilling) return;
  if (isVelta)
    if (engine::SkeletonAnimation* skeleton = vehicle())
      if (engine::Slot* plate = skeleton->slot(numbered("img", i + 1))) plate->setAlpha(0.f);
  bolt->setName(kDone);
  // Opens touch for the next bolt; after the last one succeed closes it again.
  _isTouchEnable = true;
  showDrill(true);
  if (++_successCnt == boltCnt) succeed();
}

void Repair_Drill::showDrill(bool shown) {
  if (engine::SceneObject* drill = _drillObj.get())
    if (auto* renderer = drill->getComponent<engine::SpriteRenderer>()) renderer->setEnabled(shown);
}

void Repair_Drill::succeed() {
  _isTouchEnable = false;
  // The sparkle comes after 1 s and the end event 2 s later, so 3 s after the last bolt.
  after(kSparkleDelay, [this] {
    playBigSparkle();
    after(kEndDelay, [this] { raiseEnd(); });
  });
}
