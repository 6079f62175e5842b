/*
 * Cleans a list of dust spots by lowering their alpha while the finger is held. Creation drops the
 * spots that cannot fade and counts the rest; touchMoved then fades one spot per call, marks it
 * clean by renaming it, and compares the successes with that count. The last spot shuts off touch,
 * sound and spraying itself, then succeed schedules the sparkle and the end.
 */
#include "games/repair/repair_spray.h"

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/render/sprite_renderer.h"

RUMO_COMPONENT(Repair_Spray) {
  type.field("dustObjList", &Repair_Spray::dustObjList)
      .field("sprayAnchorObj", &Repair_Spray::sprayAnchorObj)
      .field("characterSpineObj", &Repair_Spray::characterSpineObj)
      .method("startGame", &Repair_Spray::startGame);
}

namespace {
engine::SpriteRenderer* rendererOf(const engine::Ref<engine::SceneObject>& obj) {
  engine::SceneObject* o = obj.get();
  return o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
}
}  // namespace

void Repair_Spray::onCreate() {
  RepairCommonAssets assets("Spray", typeName());
  loadClips(assets, {"snd_spray", "narr_spray"});

  engine::SceneObject* anchor = sprayAnchorObj.get();
  engine::SceneObject* spine = anchor ? anchor->findChild("spine") : nullptr;
  _sprayAnimation = spine ? spine->getComponent<engine::SkeletonAnimation>() : nullptr;
  if (spine) Util::getInstance().SetSpineSkeleton(spine);
  if (!anchor) logContent("no spray can");
  if (!_sprayAnimation) logContent("the spray can has no skeleton \"spine\"");

  // Spots that are missing or cannot fade are left out, so the rest can still finish the step.
  if (dustObjList.size() > kMaxListSize) {
    logContent("more than " + std::to_string(kMaxListSize) + " dust spots; the rest are ignored");
    dustObjList.resize(kMaxListSize);
  }
  // touchMoved uses a spot's renderer without a null check and relies on this filter. _dustCnt is
  // taken afterwards, since a skipped spot could never be cleaned and the count would stay out of
  // reach.
  std::erase_if(dustObjList, [this](const engine::Ref<engine::SceneObject>& dust) {
    if (rendererOf(dust)) return false;
    logContent("a dust spot is missing or has no sprite renderer; skipped");
    return true;
  });
  _dustCnt = static_cast<int>(dustObjList.size());

  initFrame();
  _successCnt = 0;
  _sndId = -1;
}

void Repair_Spray::startGame() {
  // With no spots touchMoved would never reach its success branch, so the end has to be started
  // from here; touch stays off.
  if (_dustCnt == 0) {
    logContent("no dust spots; the step ends at its start");
    succeed();
    return;
  }
  _isTouchEnable = true;
  playSound("narr_spray");
}

void Repair_Spray::touchBegan() {
  Util& util = Util::getInstance();
  if (engine::SkeletonAnimation* spray = _sprayAnimation.get()) {
    spray->rendererEnabled = true;
    restartAnimation(spray, 0, "1", true);
    util.SetSpineSkeleton(&spray->object());
  }
  if (engine::SceneObject* anchor = sprayAnchorObj.get()) {
    util.SetSpineSkeleton(anchor);
    if (engine::SceneObject* spine = anchor->findChild("spine")) util.SetSpineSkeleton(spine);
  }
  restartAnimation(skeletonOf(characterSpineObj), 0, "1", true);
  _isBeginTouch = true;
  playLoop(_sndId, "snd_spray");
  // Moves the can to the finger and starts fading on the press itself, without waiting for the
  // first held call.
  touchMoved();
}

void Repair_Spray::touchMoved() {
  if (!_isBeginTouch) return;
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  if (engine::SceneObject* anchor = sprayAnchorObj.get()) anchor->setLocalPosition(t);

  // Only the first dirty spot within reach fades in this frame.
  engine::SceneObject* spot = nullptr;
  // List order decides between overlapping spots: a later one starts to fade only when the earlier
  // one has been renamed or is out of reach. The can and the spots must share one coordinate
  // space, as t is used for both.
  for (const auto& dust : dustObjList) {
    engine::SceneObject* o = dust.get();
    if (o && o->name() != kCleanName &&
        engine::distance(o->localPosition().xy(), t) <= kSprayRadius) {
      spot = o;
      break;
    }
  }
  if (!spot) return;
  auto* renderer = spot->getComponent<engine::SpriteRenderer>();
  float a = renderer->alpha() - kFadePerFrame;
  // A spot starting at alpha 1 loses 0.01 per call, so it takes about 80 calls to get down to 0.2;
  // from there it jumps straight to 0.
  if (a <= kCleanAlpha) {
    spot->setName(kCleanName);
    ++_successCnt;
    playSmallSparkle(spot->localPosition().xy());
    a = 0.f;
    // The finger is still down here. Clearing _isBeginTouch makes touchEnded return early, so the
    // sound and the animations have to be stopped in this branch.
    if (_successCnt == _dustCnt) {
      stopSound(_sndId);
      _isBeginTouch = false;
      _isTouchEnable = false;
      stopSpraying();
      succeed();
    }
  }
  renderer->setAlpha(a);
}

void Repair_Spray::touchEnded() {
  if (!_isBeginTouch) return;
  stopSound(_sndId);
  _isBeginTouch = false;
  stopSpraying();
}

void Repair_Spray::stopSpraying() {
  if (engine::SkeletonAnimation* spray = _sprayAnimation.get()) {
    spray->rendererEnabled = false;
    resetSkeleton(spray);
  }
  resetSkeleton(skeletonOf(characterSpineObj));
}

void Repair_Spray::succeed() {
  after(kEndDelay, [this] {
    playBigSparkle();
    raiseEnd();
  });
}
