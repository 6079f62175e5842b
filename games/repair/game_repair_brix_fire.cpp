// Brix's fire hose (step 6): the fire timer, the hose and its water, the drops' landings.

#include <cmath>
#include <vector>

#include "core/my_skeleton.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/instantiate.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/game_repair_brix.h"
#include "menus/game_scene.h"
#include "menus/looping_sound.h"

// Slots 0 and 4 have a fixed y; the others hang on the design height: at 614, slots 1, 2 and 3 get
// 476, 260 and 247. A slot outside 0 to 3 gets the fifth place.
GameRepairBrix::FireSlot GameRepairBrix::fireSlot(int slot, float designHeight) {
  switch (slot) {
    case 0:
      return {608.f, 448.f, 2};
    case 1:
      return {800.f, designHeight - 138.f, 2};
    case 2:
      return {565.f, designHeight - 354.f, 3};
    case 3:
      return {712.f, designHeight - 367.f, 3};
    default:
      return {865.f, 270.f, 3};
  }
}

engine::SceneObject* GameRepairBrix::fireObj(int slot) const {
  // An index out of range reads like a free slot, so callers need one null check for both.
  if (slot < 0 || slot >= kSlots) return nullptr;
  engine::SkeletonAnimation* fire = _fireAnimationList[static_cast<size_t>(slot)].get();
  return fire ? &fire->object() : nullptr;
}

MySkeleton* GameRepairBrix::fireFader(int slot) const {
  engine::SceneObject* obj = fireObj(slot);
  return obj ? obj->getComponent<MySkeleton>() : nullptr;
}

void GameRepairBrix::makeFireHose() {
  _makeCnt = 0;
  _isFireSceneDone = false;
  for (auto& fire : _fireAnimationList) fire.reset();
  // Without the anchor anchorAllows refuses each touch, so the hose never starts.
  _cannonAnchorObj = stepChild("Cannon/Anchor");
  engine::SceneObject* wumi = stepChild("wumi_spine");
  _wumiAnimation = wumi ? wumi->getComponent<engine::SkeletonAnimation>() : nullptr;
  if (!_wumiAnimation) logContent("no mechanic skeleton on \"wumi_spine\"");
}

void GameRepairBrix::startFireHose() {
  playSound("narr_6");
  LoopingSound::play(_fireSndId, soundObject.getAudioClip("snd_fire"));
  engine::killTweens(MAKE_FIRE);
  // The callback comes before the interval: the first fire is made at the start and the next a
  // second later. The endless loop is ended by killing its id, at the tenth fire or at the scene's
  // end.
  engine::sequence()
      .appendCallback([this] { makeFire(); })
      .appendInterval(kFireTick)
      .setLoops(-1)
      .setId(MAKE_FIRE)
      .setTarget(stepObj())
      .setOwner(this);
}

void GameRepairBrix::makeFire() {
  if (_step != kFireStep || _isFireSceneDone) return;
  std::vector<engine::SceneObject*> templates;
  for (const char* name : {"Fire_instance/1", "Fire_instance/2", "Fire_instance/3"})
    if (engine::SceneObject* t = stepChild(name)) templates.push_back(t);
  engine::SceneObject* container = stepChild("Fire");
  // With nothing to copy or nowhere to put it, later ticks would fail the same way, so the timer
  // is ended.
  if (templates.empty() || !container) {
    engine::killTweens(MAKE_FIRE);
    return;
  }

  // Taking the first free slot of a shuffled order picks at random among the free places without
  // retrying occupied ones.
  std::array<int, kSlots> order{0, 1, 2, 3, 4};
  GameScene::suffle(order);
  int slot = -1;
  for (int i : order)
    if (!_fireAnimationList[static_cast<size_t>(i)]) {
      slot = i;
      break;
    }
  if (slot < 0) return;  // all five burn: this tick makes nothing and counts nothing

  if (++_makeCnt >= kFires) engine::killTweens(MAKE_FIRE);

  engine::Random& random = world().random();
  // The upper bound is excluded, so the index stays within the templates found; the list is not
  // empty here.
  const engine::SceneObject& source =
      *templates[static_cast<size_t>(random.intHalfOpen(0, static_cast<int>(templates.size())))];
  engine::SceneObject* fire = engine::instantiate(source, container, {.active = true});
  auto* skeleton = fire->getComponent<engine::SkeletonAnimation>();
  if (!skeleton) {
    logContent("a fire template has no skeleton");
    world().destroy(fire);
    return;
  }
  const float s = random.realClosed(kFireScaleMin, kFireScaleMax);
  fire->setLocalScale(s);
  // Measured in the container's space, after the scale is set. The offset from baseY is zero at
  // scale 100; for a height of 200 it is -100 + 80 = -20 at scale 80 and +20 at scale 120.
  const std::optional<engine::Rect> box = skeleton->bounds(container);
  const float h = box ? box->height : 0.f;
  const FireSlot at = fireSlot(slot, _designSize.y);
  fire->setLocalPosition(engine::Vec2{at.x, at.baseY - h / 2.f + (h / 2.f) * s / 100.f});
  // The name is the fire's state: waterCheck passes over a fire in this one, so drops can't dim it
  // while it fades in.
  fire->setName(kFireStart);
  skeleton->rendererEnabled = true;
  skeleton->sortingOrder = at.sortingOrder;
  skeleton->setAlpha(0.f);
  MySkeleton* fader = fire->addComponent<MySkeleton>();
  fader->setFirstAlpha(0.f);
  // The slot is taken from here on, while the fire is still invisible, so the next tick can't put
  // another in its place.
  _fireAnimationList[static_cast<size_t>(slot)] = skeleton;

  engine::Ref<MySkeleton> faderRef = fader;
  engine::Ref<engine::SceneObject> fireRef = fire;
  // The second interval counts from the fade's start, not its end: the fire can be hit 1.6 to 2.6
  // s after it is made, the random wait of 0.5 to 1.5 s plus 1.1 s.
  engine::sequence()
      .appendInterval(random.realClosed(kFlareWaitMin, kFlareWaitMax))
      .appendCallback([faderRef] {
        if (MySkeleton* f = faderRef.get()) f->fadeTo(1.f, kFlareSeconds);
      })
      .appendInterval(kBurnAfterFade)
      .appendCallback([fireRef] {
        if (engine::SceneObject* o = fireRef.get(); o && o->name() == kFireStart)
          o->setName(kFireFirst);
      })
      .setTarget(fire)
      .setOwner(this);
}

bool GameRepairBrix::anchorAllows(engine::Vec2 touch) const {
  engine::SceneObject* anchor = _cannonAnchorObj.get();
  return anchor && touch.x >= anchor->localPosition().x;
}

void GameRepairBrix::setWumi(int track, const char* animation) {
  restartAnimation(_wumiAnimation.get(), track, animation);
}

void GameRepairBrix::touchBegan() {
  if (_step != kFireStep || _isFireSceneDone) return;
  _touchPos = Util::getInstance().getTouchPos(panel.get());
  if (!anchorAllows(_touchPos)) return;
  // A hose still running (its release never came) is turned off first: one timer, one loop.
  stopWater();
  _waterSndId = SoundManager::getInstance().playEffect(kWaterSound, 0.f, true);
  setWumi(kWumiTrack, "2");
  // The interval comes first here, unlike in the fire timer: the first batch leaves 0.1 s after
  // the press, when the hose is already aimed.
  engine::sequence()
      .appendInterval(kWaterTick)
      .appendCallback([this] { makeWater(); })
      .setLoops(-1)
      .setId(MAKE_WATER)
      .setTarget(stepObj())
      .setOwner(this);
  // Must be set before the call below, which returns at once without it; that call turns the hose
  // to the finger.
  _isBeginTouch = true;
  touchMoved();
}

void GameRepairBrix::touchMoved() {
  if (!_isBeginTouch || _step != kFireStep) return;
  const engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  // A finger that strays left of the pivot leaves the last target and angle in force, and the
  // water runs on.
  if (!anchorAllows(p)) return;
  _touchPos = p;
  engine::SceneObject* anchor = _cannonAnchorObj.get();
  const engine::Vec2 a = anchor->localPosition().xy();
  // As the finger is never left of the pivot here, the angle stays within -90 to 90 degrees: 100
  // right and 100 up in y gives 45.
  anchor->setLocalEulerAngles(engine::Vec3{0.f, 0.f, engine::atan2Deg(p.y - a.y, p.x - a.x)});
}

void GameRepairBrix::touchEnded() {
  if (!_isBeginTouch) return;
  // Cleared before the step is checked, so a release that comes after a step change doesn't leave
  // the press standing.
  _isBeginTouch = false;
  if (_step != kFireStep) return;
  stopWater();
  setWumi(kWumiTrack, "1");
}

void GameRepairBrix::stopWater() {
  // Drops already made fly on; only the timer that makes more stops.
  engine::killTweens(MAKE_WATER);
  LoopingSound::stop(_waterSndId);
}

void GameRepairBrix::makeWater() {
  engine::SceneObject* anchor = _cannonAnchorObj.get();
  if (!anchor || !panel) return;
  engine::SceneObject* nozzle = anchor->findChild("cannon");
  auto* nozzleRenderer = nozzle ? nozzle->getComponent<engine::SpriteRenderer>() : nullptr;
  // One below the nozzle's order, so the drops are drawn behind it; -1 if it has no renderer.
  const int order = (nozzleRenderer ? nozzleRenderer->sortingOrder : 0) - 1;
  for (int i = 0; i < kDropsPerBatch; ++i) makeDrop(i, *anchor, order);
}

void GameRepairBrix::makeDrop(int index, engine::SceneObject& anchor, int sortingOrder) {
  engine::SceneObject* drop = panel->addChild("water" + std::to_string(index));
  const engine::Vec2 from = anchor.localPosition().xy();
  drop->setLocalPosition(from);
  drop->setLocalEulerAngles(engine::Vec3{0.f, 0.f, anchor.localEulerAngles().z});
  // Starts with no width and widens while it flies.
  drop->setLocalScale(engine::Vec3{0.f, 100.f, 1.f});
  auto* renderer = drop->addComponent<engine::SpriteRenderer>();
  renderer->sprite = waterSprite;
  renderer->sortingOrder = sortingOrder;
  engine::scaleTo(drop, engine::Vec2{100.f, 200.f}, kDropGrowSeconds).setOwner(this);

  engine::Random& random = world().random();
  // The target is read once, when the drop is made: moving the finger later steers only later
  // drops.
  const float d = engine::distance(from, _touchPos);
  // Drawn separately for x and y. At a distance of 600 each axis is off by at most 100 either way,
  // and the flight takes 600 / 900, about 0.67 s.
  auto scatter = [&] {
    const float u = random.realClosed(0.f, 1.f);
    const float sign = random.intHalfOpen(0, 2) == 0 ? -1.f : 1.f;
    return d / kScatterShare * u * sign;
  };
  const float dx = scatter();
  const float dy = scatter();
  const engine::Vec2 landing = _touchPos + engine::Vec2{dx, dy};
  engine::Ref<engine::SceneObject> dropRef = drop;
  engine::sequence()
      .appendInterval(random.realClosed(0.f, kDropWaitMax))
      .append(engine::moveTo(drop, landing, d / kDropSpeed))
      .appendCallback([this, dropRef] {
        engine::SceneObject* o = dropRef.get();
        if (!o) return;
        waterCheck(o->localPosition().xy());
        world().destroy(o);
      })
      .setTarget(drop)
      .setOwner(this);
}

void GameRepairBrix::waterCheck(engine::Vec2 position) {
  int hit = -1;
  // A drop hits one fire at most, the lowest slot in reach, even where two overlap. A distance of
  // exactly 100 still counts.
  for (int slot = 0; slot < kSlots && hit < 0; ++slot) {
    engine::SceneObject* fire = fireObj(slot);
    if (!fire || fire->name() == kFireStart) continue;
    if (engine::distance(fire->localPosition().xy(), position) > kHitRadius) continue;
    hit = slot;
  }
  // Shown before the early return, so a miss gets its splash too.
  showLanding(position, hit >= 0);
  if (hit < 0) return;

  engine::SceneObject* fire = fireObj(hit);
  engine::SkeletonAnimation* skeleton = _fireAnimationList[static_cast<size_t>(hit)].get();
  // Only the first hit changes the animation; later ones find the name already changed and don't
  // restart it.
  if (fire->name() == kFireFirst) {
    fire->setName(kFireSecond);
    restartAnimation(skeleton, 0, "2");
  }
  MySkeleton* fader = fireFader(hit);
  // What the fader reports changes only at its next frame: drops of one frame dim it once.
  const float a = (fader ? fader->getAlpha() : skeleton->alpha()) - kDim;
  // From full alpha a fire takes 57 dimming hits: 56 leave 0.16, the next 0.145, which is under
  // the limit.
  if (a > kOutAlpha) {
    if (fader) fader->fadeTo(a, 0.f);
    return;
  }
  playSmallSparkle(fire->localPosition().xy() + engine::Vec2{0.f, kOutSparkleLift});
  fire->setName(kFireEnd);
  // Freed at once, so later drops no longer find this fire and makeFire can use the place again.
  _fireAnimationList[static_cast<size_t>(hit)].reset();
  world().destroy(fire);
  if (++_successCnt == kFires) fireSceneDone();
}

void GameRepairBrix::showLanding(engine::Vec2 p, bool hitFire) {
  const engine::TemplateRef& effect = hitFire ? smokeParticlePrefab : waterParticlePrefab;
  if (!effect || !panel) return;
  engine::SceneObject* puff = engine::instantiate(
      *effect, panel.get(),
      {.localPosition = engine::Vec3{p.x, p.y, 0.f}, .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  // A reference, not a pointer, is captured, so a puff already gone by then is simply skipped.
  engine::Ref<engine::SceneObject> puffRef = puff;
  engine::sequence()
      .appendInterval(kSplashSeconds)
      .appendCallback([puffRef] {
        if (engine::SceneObject* o = puffRef.get()) engine::World::current().destroy(o);
      })
      .setTarget(puff)
      .setOwner(this);
}

void GameRepairBrix::fireSceneDone() {
  if (_isFireSceneDone) return;
  // Set before the rest, as makeFire and touchBegan both check it and do nothing from now on.
  _isFireSceneDone = true;
  engine::killTweens(MAKE_FIRE);
  if (engine::SkeletonAnimation* wumi = _wumiAnimation.get()) {
    setWumi(kWumiCheerTrack, "3");
    // The skeleton plays other tracks too; without the track check their completions would also
    // sound the jump.
    wumi->onComplete.add(this, [](const engine::TrackEvent& e) {
      if (e.track == kWumiCheerTrack) playResource(kJumpSound, kJumpDelay);
    });
  }
  playSound("snd_wumi_excited");
  _isTouchEnable = false;
  // With the press cleared, the finger's later release returns early in touchEnded, so the water
  // has to be stopped here.
  _isBeginTouch = false;
  stopWater();
  LoopingSound::stop(_fireSndId);
  // The step is kept by value, so if it has changed when the second is over, the sparkle is
  // dropped instead of showing in another scene.
  const int s = _step;
  after(kEndSparkleDelay, [this, s] {
    if (s == _step) playBigSparkle();
  });
  lastSceneSucceeded();
}
