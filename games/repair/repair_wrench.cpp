/*
 * Lets the child tighten nuts one after another by pulling a wrench clockwise. onCreate builds the
 * nuts with their shades and shuffles their order; startGame puts the wrench on the first and
 * opens touch. A press near the handle starts a grab, and each held touch adds the finger's lead
 * over the handle to rotateSum and turns wrench and nut by it. At 360 degrees the nut is done:
 * touch closes and the wrench fades, then moves on or, after the last nut, gives way to the
 * closing sequence. _successCnt is the index of the current nut in _nutObjList throughout.
 */
#include "games/repair/repair_wrench.h"

#include <algorithm>
#include <cmath>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(Repair_Wrench) {
  type.field("wrenchObj", &Repair_Wrench::wrenchObj)
      .field("arrowObj", &Repair_Wrench::arrowObj)
      .field("wrenchPointObj", &Repair_Wrench::wrenchPointObj)
      .field("nutPositionList", &Repair_Wrench::nutPositionList)
      .field("nutSortOrder", &Repair_Wrench::nutSortOrder)
      .method("startGame", &Repair_Wrench::startGame);
}

namespace {
engine::SpriteRenderer* rendererOf(engine::SceneObject* o) {
  return o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
}
}  // namespace

void Repair_Wrench::onCreate() {
  RepairCommonAssets assets("Wrench", typeName());
  loadClips(assets, {"narr_wrench"});
  nutSprite = assets.sprite("brix_4_a_1");
  wrenchSprite = assets.sprite("brix_4_a_2");
  arrowSprite = assets.sprite("brix_4_a_3");
  if (auto* arrow = rendererOf(object().findChild("arrow"))) arrow->sprite = arrowSprite;
  if (auto* wrench = rendererOf(object().find("Anchor/wrench"))) wrench->sprite = wrenchSprite;
  initFrame();
  _successCnt = 0;
  rotateSum = 0.f;

  if (nutPositionList.size() > kMaxListSize) {
    logContent("more than " + std::to_string(kMaxListSize) + " nuts; the rest are ignored");
    nutPositionList.resize(kMaxListSize);
  }
  for (engine::Vec2 p : nutPositionList) {
    engine::SceneObject* nut = object().addChild("nut");
    nut->setLocalScale(kNutScale);
    nut->setLocalPosition(p);
    auto* renderer = nut->addComponent<engine::SpriteRenderer>();
    renderer->sprite = nutSprite;
    renderer->sortingOrder = nutSortOrder;
    _nutObjList.emplace_back(nut);
  }
  // The shade is a dark copy drawn one order above its nut. As a child it turns along, and
  // touchMoveed finds it by the name "sub".
  for (const auto& ref : _nutObjList) {
    engine::SceneObject* sub = ref->addChild("sub");
    auto* shade = sub->addComponent<engine::SpriteRenderer>();
    shade->sprite = nutSprite;
    shade->sortingOrder = nutSortOrder + 1;
    shade->color = kShadeColor;
  }
  // Only the references change order; the nuts keep their places. _successCnt walks this list, so
  // it must not be reordered once play has begun.
  GameScene::suffle(_nutObjList);

  if (auto* wrench = wrenchRenderer()) wrench->setAlpha(0.f);
  if (auto* arrow = arrowRenderer()) arrow->setAlpha(0.f);

  // setWrench uses anchor() unchecked and relies on startGame turning away when this is false.
  _isPlayable = anchor() && wrenchPointObj;
  if (!_isPlayable) logContent("no wrench on an anchor with a grab point; no turning");
}

engine::SceneObject* Repair_Wrench::anchor() const {
  engine::SceneObject* wrench = wrenchObj.get();
  return wrench ? wrench->parent() : nullptr;
}

engine::Vec2 Repair_Wrench::grabPoint() const {
  engine::SceneObject* point = wrenchPointObj.get();
  return point ? object().inverseTransformPoint(point->position().xy()) : engine::Vec2{};
}

engine::SpriteRenderer* Repair_Wrench::wrenchRenderer() const {
  return rendererOf(wrenchObj.get());
}
engine::SpriteRenderer* Repair_Wrench::arrowRenderer() const {
  return rendererOf(arrowObj.get());
}

void Repair_Wrench::startGame() {
  if (!_isPlayable || _nutObjList.empty()) {
    if (_nutObjList.empty()) logContent("no nuts; the step ends at its start");
    // A step that cannot be played still raises its end event, and touch is not opened on this
    // path.
    finish(engine::sequence().setOwner(static_cast<engine::Component*>(this)));
    return;
  }
  setWrench();
  _isTouchEnable = true;
  playSound("narr_wrench");
}

void Repair_Wrench::setWrench() {
  engine::SceneObject* nut = _nutObjList[static_cast<size_t>(_successCnt)].get();
  if (!nut) return;
  engine::Vec2 at = nut->localPosition().xy();
  anchor()->setLocalPosition(at);
  if (engine::SceneObject* arrow = arrowObj.get()) arrow->setLocalPosition(at + kArrowOffset);
  // The ids let touchBegan find and cut these fades when the child grabs early.
  if (auto* wrench = wrenchRenderer()) engine::fadeTo(wrench, 1.f, kFadeSeconds).setId(WRENCH_FADE);
  if (auto* arrow = arrowRenderer()) engine::fadeTo(arrow, 1.f, kFadeSeconds).setId(ARROW_FADE);
}

void Repair_Wrench::touchBegan() {
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  if (engine::distance(grabPoint(), t) > kGrabRadius) return;
  // An early grab shows the wrench in full however far its fade had got. The arrow's fade is
  // killed too, or it would bring the arrow back after it is hidden below.
  if (engine::isTweenRunning(WRENCH_FADE)) {
    engine::killTweens(WRENCH_FADE);
    if (auto* wrench = wrenchRenderer()) wrench->setAlpha(1.f);
  }
  if (engine::isTweenRunning(ARROW_FADE)) engine::killTweens(ARROW_FADE);
  if (auto* arrow = arrowRenderer(); arrow && arrow->alpha() >= kArrowShownAlpha)
    arrow->setAlpha(0.f);
  playResource(kClickSound);
  _isBeginTouch = true;
  // A press beside the handle's line already counts as a pull, without waiting for the finger to
  // move.
  touchMoveed();
}

void Repair_Wrench::touchMoveed() {
  if (!_isBeginTouch || _successCnt >= static_cast<int>(_nutObjList.size())) return;
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  engine::SceneObject* holder = anchor();
  engine::SceneObject* nut = _nutObjList[static_cast<size_t>(_successCnt)].get();
  if (!holder || !nut) return;
  engine::Vec2 a0 = holder->localPosition().xy();
  // With r = (0, -110) and v = (-110, -110), cross and dot terms are both 12100, so a is 45. The
  // handle then turns by a, so the next pull is measured from its new direction.
  engine::Vec2 r = grabPoint() - a0;  // the reference direction
  engine::Vec2 v = t - a0;
  // Positive when the finger lies clockwise of the handle.
  float a = std::atan2(r.y * v.x - r.x * v.y, r.x * v.x + r.y * v.y) * kDegreesPerRadian;
  // Both bounds are exclusive: a pull backwards, or a finger jumping a quarter turn or more ahead,
  // changes nothing.
  if (!(a > 0.f && a < kMaxPull)) return;

  rotateSum += a;
  if (engine::SceneObject* sub = nut->findChild("sub"))
    if (auto* shade = sub->getComponent<engine::SpriteRenderer>())
      shade->setAlpha(
          std::clamp((kFullTurn - rotateSum) * kShadeAlpha / kFullTurn / 255.f, 0.f, 1.f));
  float angle = 0.f;
  // The shade is set before this because nutDone clears rotateSum. nut was fetched before
  // _successCnt moves on, so the angle of 0 still goes to the finished nut. Any excess is dropped:
  // 356 + 89 = 445 does not carry 85 over.
  if (rotateSum >= kFullTurn)
    nutDone();
  else
    angle = holder->localRotationZ() - a;
  holder->setLocalRotationZ(angle);
  nut->setLocalRotationZ(angle);
}

void Repair_Wrench::nutDone() {
  _isBeginTouch = false;
  _isTouchEnable = false;
  ++_successCnt;
  rotateSum = 0.f;
  if (engine::SceneObject* holder = anchor()) playSmallSparkle(holder->localPosition().xy());
  engine::Sequence& sequence = engine::sequence().setOwner(static_cast<engine::Component*>(this));
  if (_successCnt >= static_cast<int>(_nutObjList.size())) {
    finish(sequence);
    return;
  }
  if (auto* wrench = wrenchRenderer())
    sequence.append(engine::fadeTo(wrench, 0.f, kFadeSeconds));
  else
    sequence.appendInterval(kFadeSeconds);
  // The move waits for the fade, so the wrench changes nuts unseen, and touch opens only once it
  // is in place.
  sequence.appendCallback([this] {
    setWrench();
    _isTouchEnable = true;
  });
}

// Appends to the given sequence: 0.5 s of fade, 0.5 s of wait, the big sparkle, then 1 s to the
// end event. Without a wrench renderer an equal interval keeps the timing.
void Repair_Wrench::finish(engine::Sequence& sequence) {
  if (auto* wrench = wrenchRenderer())
    sequence.append(engine::fadeTo(wrench, 0.f, kFadeSeconds));
  else
    sequence.appendInterval(kFadeSeconds);
  sequence.appendInterval(kSparkleWait)
      .appendCallback([this] { playBigSparkle(); })
      .appendInterval(kEndDelay)
      .appendCallback([this] { raiseEnd(); });
}
