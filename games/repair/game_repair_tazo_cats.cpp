// Tazo's cat rescue (step 5). The cat timer sends a waiting cat to the first free position
// marker; it comes in, can be caught for one to two seconds, leaves, and frees its marker a
// second after it has gone. The helicopter follows the held finger and takes aboard the first
// cat in reach that can be caught; a caught cat's marker stays out of use. Five cats end the
// scene.

#include <algorithm>
#include <cmath>

#include "core/sound_manager.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/game_repair_tazo.h"
#include "games/repair/tazo_cat_entry.h"
#include "menus/game_scene.h"
#include "menus/looping_sound.h"

namespace {

// Runs the rescue on two shuffled lists, one of cats and one of free markers. makeCats fills them
// and hooks up the animation listeners, so it has to run before startCats sets the timer going. A
// cat's object name is its state: makeCat looks for kWait, the visit moves the name on to kAppear
// and kMove, and moveTazo catches on kAppear. catchCat kills the visit and plays the catch, whose
// end calls catchDone to count it and either send the helicopter home or finish the step.
engine::SkeletonAnimation* skeletonOf(engine::SceneObject* obj) {
  return obj ? obj->getComponent<engine::SkeletonAnimation>() : nullptr;
}

// The turn about the vertical axis: 180 mirrors.
void turn(engine::SceneObject* obj, float degrees) {
  engine::Vec3 e = obj->localEulerRaw();
  obj->setLocalEulerAngles(engine::Vec3{0.f, degrees, e.z});
}

}  // namespace

engine::SceneObject* GameRepairTazo::cat(int c) const {
  if (c < 0 || c >= static_cast<int>(_catObjList.size())) return nullptr;
  return _catObjList[static_cast<size_t>(c)].get();
}

std::string GameRepairTazo::catState(int c) const {
  engine::SceneObject* o = cat(c);
  return o ? o->name() : std::string();
}

void GameRepairTazo::makeCats() {
  engine::SceneObject* cats = stepChild("Cat");
  for (int n = 1; n <= kCats; ++n) {
    engine::SceneObject* c = child(cats, std::to_string(n));
    if (!c) continue;
    c->setName(kWait);
    _catObjList.emplace_back(c);
  }
  // Tween ids are built as CAT_APPEAR plus the index in this list, so its order has to stay fixed
  // once visits begin.
  GameScene::suffle(_catObjList);
  engine::SceneObject* positions = stepChild("Position");
  for (int n = 1; n <= kMarkers; ++n) {
    engine::SceneObject* marker = child(positions, std::to_string(n));
    if (marker && marker->activeSelf()) _catPositionList.emplace_back(marker);
  }
  GameScene::suffle(_catPositionList);
  if (static_cast<int>(_catPositionList.size()) < kCats)
    logContent("fewer active markers than cats: the rescue may never end");

  engine::SceneObject* wumi = stepChild("wumi_spine");
  _wumiAnimation = skeletonOf(wumi);
  if (engine::SkeletonAnimation* w = _wumiAnimation.get())
    w->onComplete.add(this, [](const engine::TrackEvent& e) {
      if (e.track == kWumiCheerTrack) playResource("Sound/snd_jump");
    });
  engine::SceneObject* tazo = stepChild("tazo_spine");
  _tazoAnimation = skeletonOf(tazo);
  if (engine::SkeletonAnimation* t = _tazoAnimation.get())
    t->onComplete.add(this, [this](const engine::TrackEvent& e) {
      if (e.track == kCatchTrack) catchDone();
    });
}

// The first interval is part of the loop, so one round lasts kCatTickEvery and the ticks fall at
// kCatFirstTick, then kCatTickEvery later, and so on. The sequence sits on the step object and
// ends with it; catchDone stops it earlier by its id.
void GameRepairTazo::startCats() {
  sequenceOn(stepObj())
      .appendInterval(kCatFirstTick)
      .appendCallback([this] { makeCat(); })
      .appendInterval(kCatTickEvery - kCatFirstTick)
      .setLoops(-1)
      .setId(MAKE_CAT);
}

void GameRepairTazo::makeCat() {
  if (_catPositionList.empty()) return;
  // The tick takes the position even when no cat waits: it is then out of use for good.
  engine::Ref<engine::SceneObject> marker = _catPositionList.front();
  _catPositionList.erase(_catPositionList.begin());
  int c = 0;
  while (c < static_cast<int>(_catObjList.size()) && catState(c) != kWait) ++c;
  // With no cat waiting, c has run up to the list's size and cat() answers null.
  engine::SceneObject* catObj = cat(c);
  engine::SceneObject* m = marker.get();
  if (!catObj || !m) return;

  const TazoCatEntry entry = TazoCatEntry::forMarker(m->name());
  const engine::Vec2 place = m->localPosition().xy();
  // A marker at (300, 200) with an offset of (94, 0) brings the cat in from (394, 200). Marker
  // coordinates are used for the cat as they are, so both parents need the same local space.
  const engine::Vec2 outside = place + entry.startOffset;
  engine::Ref<engine::SkeletonAnimation> skeleton = skeletonOf(catObj);
  if (engine::SkeletonAnimation* s = skeleton.get()) {
    s->rendererEnabled = true;
    s->sortingOrder = entry.sortingOrder;
  }
  catObj->setLocalPosition(outside);
  turn(catObj, entry.turnIn);

  engine::Ref<engine::SceneObject> ref = catObj;
  engine::Sequence& visit = sequenceOn(catObj);
  if (entry.jump)
    visit.appendCallback([] { playResource("Sound/snd_jump"); })
        .append(engine::jumpTo(catObj, place, kCatJumpPower, 1, kCatWayIn));
  else
    visit.append(engine::moveTo(catObj, place, kCatWayIn));
  const float stay = world().random().realClosed(kCatStayMin, kCatStayMax);
  visit
      .appendCallback([ref, skeleton] {
        // Until this point the cat is still named kWait, so the time between ticks must stay
        // longer than the way in, or makeCat would choose the same cat again.
        if (engine::SceneObject* o = ref.get()) o->setName(kAppear);
        restartAnimation(skeleton.get(), 0, "1");
      })
      .appendInterval(stay)
      .appendCallback([ref, entry] {
        engine::SceneObject* o = ref.get();
        if (!o) return;
        o->setName(kMove);
        if (entry.jump) turn(o, entry.turnOut);
      })
      .append(engine::moveTo(catObj, outside, kCatWayOut))
      .appendCallback([skeleton] {
        if (engine::SkeletonAnimation* s = skeleton.get()) s->rendererEnabled = false;
      })
      .appendInterval(kCatGone)
      .appendCallback([this, ref, marker] {
        // The visit lives on the cat, so its marker only ever comes back into this scene's list.
        if (marker.alive()) _catPositionList.push_back(marker);
        // Cat and marker come back in the same callback, after the pause. The marker joins the end
        // of the list, so those already free are used before it.
        if (engine::SceneObject* o = ref.get()) o->setName(kWait);
      })
      .setId(CAT_APPEAR + c);
}

void GameRepairTazo::pressCats() {
  restartAnimation(_wumiAnimation.get(), 0, "2");
  restartAnimation(_tazoAnimation.get(), 0, "2");
  _isBeginTouch = true;
  // An id of -1 means no flight sound is looping. A press during the flight home finds the old
  // loop still running and keeps it.
  if (_sndId == -1) {
    if (auto clip = soundObject.getAudioClip("snd_tazo_move"))
      _sndId = SoundManager::getInstance().playEffect(std::move(clip), 0.f, true);
    else
      logContent("no clip \"snd_tazo_move\"");
  }
  touchMoved();
}

void GameRepairTazo::moveTazo() {
  engine::SkeletonAnimation* tazo = _tazoAnimation.get();
  if (!tazo) return;
  engine::SceneObject& heli = tazo->object();
  const engine::Vec2 from = heli.localPosition().xy();
  const engine::Vec2 d = _touchPos - from;
  const float s = kFlySpeed * world().time().deltaTime();
  const float squared = d.x * d.x + d.y * d.y;
  // Squared distance against the step itself: a helicopter this near stays, and catches nothing.
  if (squared < s || squared <= 0.f) return;
  // The zero test above also covers a frame with no elapsed time, where the step is 0 and this
  // divisor could be 0 too. With d = (30, 40) and a step of 5, the length is 50 and the move is
  // (3, 4).
  const float length = std::sqrt(squared);
  engine::Vec2 to = from + d * (s / length);
  to.x = std::clamp(to.x, 0.f, _designSize.x);
  to.y = std::clamp(to.y, 0.f, _designSize.y);
  heli.setLocalPosition(to);
  // The first match in list order wins, not the nearest, and the return limits a frame to one
  // catch.
  for (int c = 0; c < static_cast<int>(_catObjList.size()); ++c) {
    engine::SceneObject* o = cat(c);
    if (o && o->name() == kAppear && engine::distance(o->localPosition().xy(), to) <= kCatRadius) {
      catchCat(c);
      return;
    }
  }
}

void GameRepairTazo::catchCat(int c) {
  engine::SceneObject* catObj = cat(c);
  engine::SkeletonAnimation* tazo = _tazoAnimation.get();
  if (!catObj || !tazo) return;
  _isBeginTouch = false;
  _isTouchEnable = false;
  // Its marker never comes back: the visit that held it is gone.
  engine::killTweens(CAT_APPEAR + c);
  // Neither makeCat nor moveTazo reacts to this name, so the cat is out of both searches.
  catObj->setName(kRescue);
  if (engine::SkeletonAnimation* s = skeletonOf(catObj)) s->rendererEnabled = false;
  engine::SceneObject* normal = child(catObj, "normal");
  if (engine::SkeletonAnimation* carried = skeletonOf(normal)) {
    carried->rendererEnabled = true;
    restartAnimation(carried, 0, "1");
  }
  playSound("snd_tazo_rescue");

  const engine::Vec2 heli = tazo->object().localPosition().xy();
  const float catY = catObj->localPosition().y;
  // The height is measured from the cat's start: a cat at 100 and a helicopter at 160 give 60 plus
  // the lift, while a helicopter below the cat gives the lift alone.
  const float power = std::max(heli.y, catY) - catY + kCaughtLift;
  engine::Ref<engine::SceneObject> normalRef = normal;
  sequenceOn(catObj)
      .append(engine::jumpTo(catObj, heli, power, 1, kCaughtJump))
      .appendCallback([this, normalRef, heli] {
        // Just the child goes; the cat object stays listed, so the other cats keep their indices
        // and tween ids.
        if (engine::SceneObject* n = normalRef.get()) engine::World::current().destroy(n);
        playSmallSparkle(heli);
      });
  // The end of this track is what brings catchDone, which switches touch back on while cats
  // remain.
  restartAnimation(tazo, kCatchTrack, "3", false);
}

void GameRepairTazo::catchDone() {
  engine::SkeletonAnimation* tazo = _tazoAnimation.get();
  if (_step != kCatStep || !tazo) return;
  tazo->setToSetupPose();
  tazo->clearTracks();
  ++_successCnt;
  if (_successCnt < kCats) {
    backTazo();
    _isTouchEnable = true;
    tazo->setAnimation(kFlyTrack, "2", true);
    return;
  }
  engine::killTweens(MAKE_CAT);
  stopFlightSound();
  playSound("snd_wumi_excited");
  restartAnimation(_wumiAnimation.get(), kWumiCheerTrack, "3");
  tazo->setAnimation(0, "3", true);
  playBigSparkle();
  lastSceneSucceeded();
}

void GameRepairTazo::backTazo() {
  engine::SkeletonAnimation* tazo = _tazoAnimation.get();
  if (!tazo) return;
  engine::SceneObject* heli = &tazo->object();
  engine::killTweens(BACK_TAZO);
  // Dividing by the speed keeps the pace the same from anywhere: 335 away at 250 a second takes
  // 1.34 s.
  const float e = engine::distance(heli->localPosition().xy(), kTazoHome);
  sequenceOn(heli)
      .append(engine::moveTo(heli, kTazoHome, e / kHomeSpeed))
      .appendCallback([this] {
        restartAnimation(_tazoAnimation.get(), 0, "1");
        restartAnimation(_wumiAnimation.get(), 0, "1");
        stopFlightSound();
      })
      .setId(BACK_TAZO);
}

void GameRepairTazo::stopFlightSound() {
  LoopingSound::stop(_sndId);
}
