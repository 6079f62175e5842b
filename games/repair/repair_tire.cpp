/*
 * Plays a tyre change in three stages held in _step: old tyres are pressed off (0), new ones are
 * dragged onto their outlines (1), then each is turned by the finger (2). A press picks a tyre,
 * and in the last two stages _selectedIdx and _isBeginTouch carry it through the moves to the
 * release. Tyres that are done are marked by renaming their objects, and _successCnt counts them.
 * The last tyre of a stage switches touch off; a delayed callback then opens the next stage or,
 * after the turning, leads to the big sparkle and the end event.
 */
#include "games/repair/repair_tire.h"

#include <array>
#include <cmath>

#include "core/bling_bling.h"
#include "core/my_progress.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(Repair_Tire) {
  type.field("tireObjList", &Repair_Tire::tireObjList)
      .field("bottomObj", &Repair_Tire::bottomObj)
      .method("startGame", &Repair_Tire::startGame);
}

namespace {
engine::SpriteRenderer* rendererOf(const engine::SceneObject* o) {
  return o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
}
// The reference must not be null; the four parts used with it are checked at creation. The result
// is compared directly with touch points in the step's space, so the tyre objects must not shift
// or scale their children against that space.
engine::Vec2 at(const engine::Ref<engine::SceneObject>& o) {
  return o->localPosition().xy();
}
// Arrows are optional: a missing one gives null, which show() accepts.
engine::SceneObject* hint(const Repair_Tire::Tire_Info& tyre, const char* name) {
  engine::SceneObject* arrow = tyre.arrowParentObj.get();
  return arrow ? arrow->findChild(name) : nullptr;
}
void show(engine::SceneObject* o, bool shown) {
  if (o) o->setActive(shown);
}
}  // namespace

void Repair_Tire::onCreate() {
  setRepairGame();
  initFrame();
  _step = 0;
  _successCnt = 0;
  _selectedIdx = -1;
  if (tireObjList.size() > kMaxListSize) {
    logContent("more than " + std::to_string(kMaxListSize) + " tyres; the rest are ignored");
    tireObjList.resize(kMaxListSize);
  }
  for (const auto& ref : tireObjList) {
    engine::SceneObject* tyre = ref.get();
    Tire_Info info;
    // An empty reference leaves all parts null, so the test below rejects it together with
    // incomplete tyres.
    if (tyre) {
      info.dropObj = tyre->findChild("drop");
      info.startObj = tyre->findChild("start");
      info.endObj = tyre->findChild("end");
      info.moveObj = tyre->findChild("move");
      info.arrowParentObj = tyre->findChild("Arrow");
    }
    // A tyre short of a part could never be done; the others can still finish the step.
    if (!info.dropObj || !info.startObj || !info.endObj || !info.moveObj) {
      logContent("a tyre is missing or lacks \"drop\", \"start\", \"end\" or \"move\"; skipped");
      continue;
    }
    // The list does not change after creation, so indexes and pointers into it stay valid, and a
    // tyre's index can serve in its tween id.
    _tireInfoList.push_back(info);
  }
}

void Repair_Tire::setRepairGame() {
  RepairCommonAssets assets("Tire", typeName());
  loadClips(assets,
            {"snd_tire1", "snd_tire2", "snd_tire3", "narr_tire_1", "narr_tire_2", "narr_tire_3"});
}

void Repair_Tire::startGame() {
  // No touch could ever complete an empty list, so the step goes straight to its ending.
  if (_tireInfoList.empty()) {
    logContent("no tyres; the step ends at its start");
    succeed();
    return;
  }
  _isTouchEnable = true;
  playSound("narr_tire_1");
}

// Null when no tyre is held, which is index -1.
Repair_Tire::Tire_Info* Repair_Tire::selected() {
  if (_selectedIdx < 0 || _selectedIdx >= tyreCount()) return nullptr;
  return &_tireInfoList[static_cast<size_t>(_selectedIdx)];
}

void Repair_Tire::sparkle(engine::Vec2 point, engine::Vec2 size, int type) {
  engine::SceneObject* bling = object().addChild("bling");
  bling->addComponent<BlingBling>()->playBlingBling(point, size, type, kSparkleOrder, 1.f, 0.f,
                                                    1.f);
}

// The signed angle in degrees from the previous finger position to the present one, seen from the
// centre; counter-clockwise is negative. From (1, 0) to (0, 1) around the origin, atan2(-1, 0)
// gives -90. Working with the two vectors avoids a jump where a single angle would wrap. A finger
// exactly on the centre gives 0.
float Repair_Tire::turnAngle(engine::Vec2 centre, engine::Vec2 previous, engine::Vec2 now) {
  engine::Vec2 q = previous - centre;
  engine::Vec2 v = now - centre;
  return std::atan2(q.y * v.x - q.x * v.y, q.x * v.x + q.y * v.y) * kDegreesPerRadian;
}

// --- touches -----------------------------------------------------------------------------------

void Repair_Tire::touchBegan() {
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  // _step moves on before the next stage is ready, but touch is off in between, so no press
  // reaches a stage too early.
  switch (_step) {
    case 0:
      dropBegan(t);
      break;
    case 1:
      fitBegan(t);
      break;
    default:
      turnBegan(t);
      break;
  }
}

void Repair_Tire::touchMoved() {
  // Stage 0 never sets this flag: an old tyre is dealt with by the press alone.
  if (!_isBeginTouch) return;
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  if (_step == 1)
    fitMoved(t);
  else if (_step == 2)
    turnMoved(t);
}

void Repair_Tire::touchEnded() {
  // After a turn the selected index stays as it was. The cleared flag keeps it from being used
  // until the next press sets a new one.
  if (!_isBeginTouch) return;
  if (_step == 1)
    fitEnded();
  else
    _isBeginTouch = false;
}

// --- the old tyres -----------------------------------------------------------------------------

void Repair_Tire::dropBegan(engine::Vec2 t) {
  Tire_Info* tyre = nullptr;
  // Where reaches overlap, the first tyre in the list wins, and one that was already pressed no
  // longer stands in its way.
  for (Tire_Info& info : _tireInfoList)
    if (info.dropObj->name() != kUsed && engine::distance(at(info.dropObj), t) <= kDropRadius) {
      tyre = &info;
      break;
    }
  if (!tyre) return;
  engine::SceneObject* drop = tyre->dropObj.get();
  playSound("snd_tire1");
  // Renamed at once, so a second press during the shake or the fall cannot count the tyre again.
  drop->setName(kUsed);
  engine::Vec2 p = drop->localPosition().xy();
  sparkle(p, kSparkleSize, kSmallSparkleType);
  // One round goes right, back, left and back, so each repeat starts from p again. The fall is a
  // sequence of its own with its own delay.
  engine::sequence()
      .append(engine::moveTo(drop, p + engine::Vec2{kShakeOffset, 0.f}, kShakeStep))
      .append(engine::moveTo(drop, p, kShakeStep))
      .append(engine::moveTo(drop, p + engine::Vec2{-kShakeOffset, 0.f}, kShakeStep))
      .append(engine::moveTo(drop, p, kShakeStep))
      .setLoops(kDropShakes)
      .setTarget(drop);
  engine::sequence()
      .appendInterval(kFallDelay)
      .append(engine::moveYTo(drop, kFallY, kFallSeconds))
      .setTarget(drop);

  // With two tyres, the first makes 1 < 2 and returns; the second makes 2 and closes the stage.
  if (++_successCnt < tyreCount()) return;
  _isTouchEnable = false;
  _step = 1;
  _successCnt = 0;
  after(kNewTyresDelay, [this] { prepareNewTyres(); });
}

void Repair_Tire::prepareNewTyres() {
  playSound("narr_tire_2");
  for (Tire_Info& tyre : _tireInfoList) engine::moveYTo(tyre.startObj.get(), kStartY, kRiseSeconds);
  // Both branches open the slots after kRiseSeconds, so a step without the bottom object still
  // goes on. The owner is set because the completion uses this step.
  if (engine::SceneObject* bottom = bottomObj.get())
    engine::moveYTo(bottom, kBottomY, kRiseSeconds)
        .setOwner(static_cast<engine::Component*>(this))
        .onComplete([this] { showSlots(); });
  else
    after(kRiseSeconds, [this] { showSlots(); });
}

void Repair_Tire::showSlots() {
  for (Tire_Info& tyre : _tireInfoList) {
    engine::SceneObject* outline = tyre.endObj.get();
    if (engine::SpriteRenderer* renderer = rendererOf(outline)) {
      // Transparent before it is activated, otherwise the outline would be seen at full strength
      // before its fade.
      renderer->setAlpha(0.f);
      engine::fadeTo(renderer, 1.f, kOutlineFade).setDelay(kOutlineDelay);
    }
    show(outline, true);

    engine::SceneObject* dragHint = hint(tyre, "1");
    MyProgress* bar = dragHint ? dragHint->getComponent<MyProgress>() : nullptr;
    show(dragHint, true);
    // A drag hint without a progress bar is still shown, only without the moving fill.
    if (!bar) continue;
    bar->progressTo(0.f, 0.f);
    engine::Ref<MyProgress> barRef = bar;
    // The hint waits, fills, holds, empties at once and waits again, without end. The callback
    // only starts the filling, so the next interval has to include kHintFill. The bar is looked up
    // anew through its reference each time, as the loop may outlast it.
    engine::sequence()
        .appendInterval(kHintWait)
        .appendCallback([barRef] {
          if (MyProgress* b = barRef.get()) b->progressTo(100.f, kHintFill);
        })
        .appendInterval(kHintFill + kHintHold)
        .appendCallback([barRef] {
          if (MyProgress* b = barRef.get()) b->progressTo(0.f, 0.f);
        })
        .appendInterval(kHintWait)
        .setLoops(-1)
        .setTarget(dragHint);
  }
  _isTouchEnable = true;
}

// --- the new tyres -----------------------------------------------------------------------------

void Repair_Tire::fitBegan(engine::Vec2 t) {
  int index = -1;
  for (int i = 0; i < tyreCount(); ++i) {
    const Tire_Info& info = _tireInfoList[static_cast<size_t>(i)];
    // The tray position counts even while the tray tyre is hidden during a flight home, so the
    // tyre can be picked up again before it lands.
    if (info.startObj->name() != kUsed && engine::distance(at(info.startObj), t) <= kPickRadius) {
      index = i;
      break;
    }
  }
  if (index < 0) return;
  Tire_Info& tyre = _tireInfoList[static_cast<size_t>(index)];
  playSound("snd_tire2");
  _selectedIdx = index;
  show(hint(tyre, "1"), false);
  // A tyre still flying home is caught by the finger.
  engine::killTweens(TIRE_MOVE + index);
  tyre.moveObj->setLocalPosition(t);
  show(tyre.moveObj.get(), true);
  show(tyre.startObj.get(), false);
  _isBeginTouch = true;
  // Handles the press as a first move, so a tyre picked up close to its outline pulses at once.
  touchMoved();
}

void Repair_Tire::fitMoved(engine::Vec2 t) {
  Tire_Info* tyre = selected();
  if (!tyre) return;
  engine::SceneObject* move = tyre->moveObj.get();
  move->setLocalPosition(t);
  if (move->name() != kUsed && engine::distance(at(tyre->endObj), t) <= kPulseRadius) {
    // This runs for each move, so a pulse is started only when none is running. One id is enough
    // because one tyre is held at a time.
    if (!engine::isTweenRunning(TIRE_SCALE))
      engine::sequence()
          .append(engine::scaleTo(move, engine::Vec2{kPulseScale, kPulseScale}, kPulseSeconds))
          .append(engine::scaleTo(move, engine::Vec2{kTyreScale, kTyreScale}, kPulseSeconds))
          .setLoops(-1)
          .setId(TIRE_SCALE)
          .setTarget(move);
  } else {
    stopPulse(move);
  }
}

void Repair_Tire::stopPulse(engine::SceneObject* move) {
  if (!engine::isTweenRunning(TIRE_SCALE)) return;
  engine::killTweens(TIRE_SCALE);
  // A killed pulse can stop at any size between the two scales, so the normal one is restored. The
  // z scale is kept.
  move->setLocalScale(engine::Vec3{kTyreScale, kTyreScale, move->localScale().z});
}

void Repair_Tire::fitEnded() {
  _isBeginTouch = false;
  Tire_Info* tyre = selected();
  if (tyre) {
    // The pulse ends before the tyre settles or flies back, so it does neither at a changing size.
    stopPulse(tyre->moveObj.get());
    // Measured from where the last move left the tyre; the release itself does not read the finger
    // again.
    if (engine::distance(at(tyre->moveObj), at(tyre->endObj)) <= kFitRadius)
      fit(*tyre);
    else
      flyBack(*tyre, _selectedIdx);
  }
  _selectedIdx = -1;
}

void Repair_Tire::fit(Tire_Info& tyre) {
  engine::SceneObject* move = tyre.moveObj.get();
  engine::Vec2 c = at(tyre.endObj);
  playSound("snd_tire3");
  sparkle(c, kSparkleSize, kSmallSparkleType);
  tyre.startObj->setName(kUsed);
  move->setName(kUsed);
  if (engine::SpriteRenderer* renderer = rendererOf(move)) --renderer->sortingOrder;
  move->setLocalPosition(c);
  show(tyre.endObj.get(), false);

  std::array<engine::Vec2, 8> offsets;
  size_t n = 0;
  // The 3 x 3 grid without its centre gives exactly the eight offsets the array holds.
  for (float x : {-kSettleOffset, 0.f, kSettleOffset})
    for (float y : {-kSettleOffset, 0.f, kSettleOffset})
      if (x != 0.f || y != 0.f) offsets[n++] = {x, y};
  GameScene::suffle(offsets);
  engine::Sequence& settle = engine::sequence();
  for (engine::Vec2 offset : offsets) settle.append(engine::moveTo(move, c + offset, kShakeStep));
  engine::Ref<engine::SceneObject> moveRef = move;
  // After the shuffle the last offset can be any of the eight, and none is the centre, so the tyre
  // must be put on c at the end.
  settle.setLoops(kSettleShakes).setTarget(move).onComplete([moveRef, c] {
    if (engine::SceneObject* m = moveRef.get()) m->setLocalPosition(c);
  });

  if (++_successCnt < tyreCount()) return;
  // Touch stays off until the delayed callback has shown the turning hints, although _step changes
  // right here.
  _isTouchEnable = false;
  _successCnt = 0;
  if (engine::SpriteRenderer* bottom = rendererOf(bottomObj.get()))
    engine::fadeTo(bottom, 0.f, kBottomFade);
  _step = 2;
  after(kTurnDelay, [this] {
    playSound("narr_tire_3");
    for (const Tire_Info& info : _tireInfoList) show(hint(info, "2"), true);
    _isTouchEnable = true;
  });
}

void Repair_Tire::flyBack(Tire_Info& tyre, int index) {
  engine::SceneObject* move = tyre.moveObj.get();
  // The time follows from the distance, so the speed is the same from near and far.
  float d = engine::distance(at(tyre.moveObj), at(tyre.startObj));
  engine::Ref<engine::SceneObject> moveRef = move, startRef = tyre.startObj;
  engine::moveTo(move, at(tyre.startObj), d / kFlyBackSpeed)
      .setId(TIRE_MOVE + index)
      .onComplete([moveRef, startRef] {
        // The tray tyre reappears only on arrival, where it takes the place of the moving one.
        show(moveRef.get(), false);
        show(startRef.get(), true);
      });
}

// --- the turning -------------------------------------------------------------------------------

void Repair_Tire::turnBegan(engine::Vec2 t) {
  for (int i = 0; i < tyreCount(); ++i) {
    const Tire_Info& info = _tireInfoList[static_cast<size_t>(i)];
    if (info.moveObj->name() == kTurned || engine::distance(at(info.moveObj), t) > kTurnRadius)
      continue;
    // Set before the first move is handled, so that move measures no turn left over from an
    // earlier touch.
    _prevTouchPos = t;
    _isBeginTouch = true;
    _selectedIdx = i;
    touchMoved();
    return;
  }
}

void Repair_Tire::turnMoved(engine::Vec2 t) {
  Tire_Info* tyre = selected();
  if (!tyre) return;
  engine::SceneObject* move = tyre->moveObj.get();
  engine::Vec2 m = move->localPosition().xy();
  float a = turnAngle(m, _prevTouchPos, t);
  // Only counter-clockwise movement turns the tyre. With a = -10 a rotation of 40 becomes 50; with
  // a = 10 it stays at 40.
  if (a < 0.f) {
    float b = move->localRotationZ() - a;
    if (b >= kFullTurn) {
      move->setName(kTurned);
      ++_successCnt;
      show(hint(*tyre, "2"), false);
      sparkle(m, kTurnSparkleSize, kTurnSparkleType);
      // Ends this touch, so the next tyre needs a new press even if the finger stays down.
      _isBeginTouch = false;
      b = 0.f;
      if (_successCnt == tyreCount()) {
        _isTouchEnable = false;
        succeed();
      }
    }
    move->setLocalRotationZ(b);
  }
  // Updated after clockwise movement too, so going back costs nothing and several short strokes
  // add up to a full turn.
  _prevTouchPos = t;
}

// Also called from startGame() when there are no tyres. The second wait starts inside the first
// callback, so the end comes kEndDelay after the sparkle.
void Repair_Tire::succeed() {
  after(kSparkleDelay, [this] {
    playBigSparkle();
    after(kEndDelay, [this] { raiseEnd(); });
  });
}
