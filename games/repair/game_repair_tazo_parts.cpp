// Tazo's parts and bolt (step 1). _subStep 0: only the first part can go home (the other
// outlines are still hidden); 1: the bolt waits for the drill; 2: the other two parts.

#include "core/util.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "games/repair/game_repair_tazo.h"

namespace {

// Drags parts onto their outlines, with a drilling turn in between. pressParts picks a part into
// _selectedIdx, moveParts carries it and starts or stops the MOVE_SCALE pulse, and releaseParts
// reads that pulse to choose between placePart and sendPartHome. The first placement moves
// _subStep to 1, and the end of the drill animation moves it to 2 through boltDrilled; the
// remaining placements lead to partsDone. Placed parts are marked by the name kEnd. A separate
// hint pulse stops on a pick and is scheduled again after a release.
engine::SpriteRenderer* spriteOf(engine::SceneObject* obj) {
  return obj ? obj->getComponent<engine::SpriteRenderer>() : nullptr;
}

engine::Vec2 at(const engine::SceneObject* obj) {
  return obj->localPosition().xy();
}

constexpr float kRest = 100.f;  // the parts' scale at rest
constexpr float kHintScale = 120.f, kHoverScale = 110.f, kPlacedFrom = 90.f;
constexpr float kPulseHalf = 0.2f;
constexpr float kHintFirst = 3.f, kHintGap = 2.f, kHintStagger = 0.1f;
constexpr float kPlaceSeconds = 0.5f;
constexpr float kBoltShowAfter = 0.1f, kBoltFade = 0.5f;
constexpr float kOutlinesAfter = 0.5f, kOutlineShowAfter = 0.1f, kOutlineFade = 0.5f;
constexpr float kDrillDoneAfter = 1.5f;  // the drilling's end to the parts taking touches
constexpr float kDoneBeat = 1.f;         // the last part's landing to each cheer
constexpr engine::Vec2 kBoltSparkleSize{100.f, 100.f};
constexpr int kBoltSparkleType = 1;
constexpr float kBoltSparkleCount = 2.f;

}  // namespace

// An index of -1, meaning nothing is selected, gives null here, and moveParts and releaseParts
// rely on that to do nothing.
engine::SceneObject* GameRepairTazo::part(int i) const {
  if (i < 0 || i >= static_cast<int>(_stickerStartObjList.size())) return nullptr;
  return _stickerStartObjList[static_cast<size_t>(i)].get();
}

engine::SceneObject* GameRepairTazo::outline(int i) const {
  if (i < 0 || i >= static_cast<int>(_stickerEndObjList.size())) return nullptr;
  return _stickerEndObjList[static_cast<size_t>(i)].get();
}

void GameRepairTazo::makeParts() {
  engine::SceneObject* sticker = stepChild("Sticker");
  engine::SceneObject* start = child(sticker, "Start");
  engine::SceneObject* end = child(sticker, "End");
  for (int n = 1; n <= kParts; ++n) {
    // A missing child still gets an entry, so index i stays the same part in both lists, kHomePos
    // and kDragOrder.
    _stickerStartObjList.emplace_back(child(start, std::to_string(n)));
    _stickerEndObjList.emplace_back(child(end, std::to_string(n)));
  }
  _drillObj = stepChild("Drill");
  _boltObj = stepChild("bolt");
  engine::SceneObject* propeller = stepChild("propeller_spine");
  _propellerAnimation = propeller ? propeller->getComponent<engine::SkeletonAnimation>() : nullptr;
  engine::SceneObject* spine = child(_drillObj.get(), "spine");
  if (auto* drilling = spine ? spine->getComponent<engine::SkeletonAnimation>() : nullptr)
    drilling->onComplete.add(this, [this](const engine::TrackEvent& e) {
      if (e.track == kDrillTrack) boltDrilled();
    });
}

// One loop lasts 3 + stagger + 0.4 + 2 - stagger = 5.4 s whatever the stagger, so the parts keep
// their offsets: three unplaced parts pulse from 3.0, 3.1 and 3.2 s, then from 8.4, 8.5 and 8.6 s.
// Without the subtraction in the last gap they would drift further apart with each round.
void GameRepairTazo::startScaleAnimation() {
  int k = 0;
  for (int i = 0; i < kParts; ++i) {
    engine::SceneObject* p = part(i);
    if (!p || p->name() == kEnd) continue;
    const float stagger = kHintStagger * static_cast<float>(k++);
    sequenceOn(p)
        .appendInterval(kHintFirst + stagger)
        .append(engine::scaleTo(p, kHintScale, kPulseHalf))
        .append(engine::scaleTo(p, kRest, kPulseHalf))
        .appendInterval(kHintGap - stagger)
        .setLoops(-1)
        .setId(START_SCALE);
  }
}

// Killing a pulse can leave a part at a size between the two scales, hence the reset. Placed parts
// are passed over because their landing tween may still be scaling them.
void GameRepairTazo::stopScaleAnimation() {
  engine::log("stopScaleAnimation");
  engine::killTweens(START_SCALE);
  for (int i = 0; i < kParts; ++i)
    if (engine::SceneObject* p = part(i); p && p->name() != kEnd) p->setLocalScale(kRest);
}

void GameRepairTazo::restartHintLater() {
  // One wait at a time, so that the pulse never runs twice over.
  engine::killTweens(START_SCALE_SEQUENCE);
  sequenceOn(stepObj())
      .appendInterval(kHintWait)
      .appendCallback([this] { startScaleAnimation(); })
      .setId(START_SCALE_SEQUENCE);
}

void GameRepairTazo::pressParts(engine::Vec2 p) {
  if (_subStep == 1) {
    if (engine::distance(p, kBoltPos) <= kBoltRadius) drillBolt();
    return;
  }
  int found = -1;
  for (int i = 0; i < kParts && found < 0; ++i) {
    engine::SceneObject* o = part(i);
    if (o && o->name() != kEnd && engine::distance(at(o), p) <= kPickRadius) found = i;
  }
  if (found < 0) return;
  playResource("Sound/snd_click");
  stopScaleAnimation();
  _selectedIdx = found;
  // A part caught on its way home would otherwise be pulled by both the flight and the finger. The
  // id includes the index, so other parts fly on.
  engine::killTweens(START_BACK + found);
  engine::killTweens(START_SCALE_SEQUENCE);
  if (engine::SpriteRenderer* sprite = spriteOf(part(found)))
    sprite->sortingOrder = kDragOrder[static_cast<size_t>(found)];
  _isBeginTouch = true;
  moveParts(p);
}

void GameRepairTazo::moveParts(engine::Vec2 p) {
  if (_subStep == 1) return;
  engine::SceneObject* o = part(_selectedIdx);
  if (!o) return;
  o->setLocalPosition(p);
  engine::SceneObject* target = outline(_selectedIdx);
  // A hidden outline fails here, which is what keeps the second and third parts from being placed
  // before the bolt is drilled.
  if (target && target->activeInHierarchy() && engine::distance(at(target), at(o)) <= kDropRadius) {
    // Moves can keep arriving over the outline; without this test each would add another endless
    // pulse.
    if (!engine::isTweenRunning(MOVE_SCALE))
      sequenceOn(o)
          .append(engine::scaleTo(o, kHoverScale, kPulseHalf))
          .append(engine::scaleTo(o, kRest, kPulseHalf))
          .setLoops(-1)
          .setId(MOVE_SCALE);
  } else if (engine::isTweenRunning(MOVE_SCALE)) {
    engine::killTweens(MOVE_SCALE);
    o->setLocalScale(kRest);
  }
}

void GameRepairTazo::releaseParts() {
  if (_subStep == 1 || !part(_selectedIdx)) return;
  // The hover pulse runs exactly while the part is over its shown outline.
  if (engine::isTweenRunning(MOVE_SCALE))
    placePart(_selectedIdx);
  else
    sendPartHome(_selectedIdx);
}

void GameRepairTazo::placePart(int i) {
  engine::SceneObject* o = part(i);
  engine::SceneObject* target = outline(i);
  // The hover pulse has to end before the scale is set, since it would overwrite the landing.
  engine::killTweens(MOVE_SCALE);
  o->setLocalScale(kPlacedFrom);
  _isTouchEnable = false;
  _selectedIdx = -1;
  const engine::Vec2 outlinePos = target ? at(target) : at(o);
  if (target) target->setActive(false);
  o->setName(kEnd);
  // Part "2" has its own resting place, while the sparkle below still goes to the outline.
  o->setLocalPosition(i == 1 ? kPart2Placed : outlinePos);
  engine::SpriteRenderer* sprite = spriteOf(o);
  engine::Sequence& placing = sequenceOn(o);
  if (sprite) {
    sprite->setAlpha(0.f);
    placing.append(engine::fadeTo(sprite, 1.f, kPlaceSeconds));
  } else {
    // The wait stands in for the fade, so whatever is appended later keeps its timing.
    placing.appendInterval(kPlaceSeconds);
  }
  placing.join(engine::scaleTo(o, kRest, kPlaceSeconds).setEase(engine::Ease::OutBounce));
  playSmallSparkle(outlinePos);

  if (_subStep == 0) {
    // The bolt shows and the drill is next.
    _subStep = 1;
    engine::SceneObject* bolt = _boltObj.get();
    engine::SpriteRenderer* boltSprite = spriteOf(bolt);
    engine::Ref<engine::SceneObject> boltRef = bolt;
    // Alpha goes to zero before the bolt is made active, so that it does not flash at full
    // strength. Counted from the release, the bolt is active at 0.6 s and fully visible at 1.1 s,
    // when touch returns.
    placing.appendCallback([boltSprite = engine::Ref<engine::SpriteRenderer>(boltSprite)] {
      if (engine::SpriteRenderer* s = boltSprite.get()) s->setAlpha(0.f);
    });
    placing.appendInterval(kBoltShowAfter).appendCallback([boltRef] {
      if (engine::SceneObject* b = boltRef.get()) b->setActive(true);
    });
    if (boltSprite)
      placing.append(engine::fadeTo(boltSprite, 1.f, kBoltFade));
    else
      placing.appendInterval(kBoltFade);
    placing.appendCallback([this] { _isTouchEnable = true; });
    return;
  }

  if (sprite) sprite->sortingOrder -= 1;
  ++_successCnt;
  _isTouchEnable = true;
  restartHintLater();
  // The first part returned above without being counted, so with three parts two successes finish
  // the step.
  if (_successCnt >= kParts - 1) {
    _isTouchEnable = false;
    partsDone(placing);
  }
}

void GameRepairTazo::partsDone(engine::Sequence& placing) {
  const int s = _step;
  // The sequence still has its 0.5 s landing to run, so the beats come 1.5, 2.5, 3.5 and 4.5 s
  // after the release, and the last one also asks for the next step.
  placing.appendInterval(kDoneBeat)
      .appendCallback([this] {
        for (int i = 0; i < kParts; ++i)
          if (engine::SceneObject* o = part(i)) o->setActive(false);
        if (engine::SceneObject* empty = stepChild("empty")) empty->setActive(false);
        playSound("snd_sticker_success");
        if (engine::SkeletonAnimation* propeller = _propellerAnimation.get()) {
          propeller->rendererEnabled = true;
          restartAnimation(propeller, kPropellerTrack, "1");
        }
        playBigSparkle();
      })
      .appendInterval(kDoneBeat)
      .appendCallback([this] { playSound("snd_sticker_success"); })
      .appendInterval(kDoneBeat)
      .appendCallback([this] { playSound("snd_sticker_success"); })
      .appendInterval(kDoneBeat)
      .appendCallback([this, s] {
        playSound("snd_sticker_success");
        requestNext(s, 0.f);
      });
}

void GameRepairTazo::sendPartHome(int i) {
  engine::SceneObject* o = part(i);
  const engine::Vec2 home = kHomePos[static_cast<size_t>(i)];
  engine::Ref<engine::SpriteRenderer> sprite = spriteOf(o);
  // The time is distance over speed: 400 away at 4000 a second takes 0.1 s. The part keeps its
  // drag order until it lands.
  sequenceOn(o)
      .append(engine::moveTo(o, home, engine::distance(at(o), home) / kBackSpeed))
      .appendCallback([sprite] {
        if (engine::SpriteRenderer* s = sprite.get()) s->sortingOrder = kRestOrder;
      })
      .setId(START_BACK + i);
  _selectedIdx = -1;
  restartHintLater();
}

void GameRepairTazo::drillBolt() {
  playSound("snd_drill");
  _isTouchEnable = false;
  if (engine::SceneObject* bolt = _boltObj.get()) bolt->setActive(false);
  if (engine::SceneObject* rest = child(_drillObj.get(), "start")) rest->setActive(false);
  engine::SceneObject* spine = child(_drillObj.get(), "spine");
  if (auto* drilling = spine ? spine->getComponent<engine::SkeletonAnimation>() : nullptr) {
    drilling->rendererEnabled = true;
    restartAnimation(drilling, kDrillTrack, "1", false);
  } else {
    logContent("no drilling skeleton \"Drill/spine\"");
  }
}

void GameRepairTazo::boltDrilled() {
  // A completion outside the drilling stage is ignored, so one drilling cannot advance _subStep
  // twice.
  if (_step != kPartsStep || _subStep != 1) return;
  engine::SceneObject* drill = _drillObj.get();
  if (engine::SceneObject* rest = child(drill, "start")) rest->setActive(true);
  playSparkle(kBoltPos, kBoltSparkleSize, kBoltSparkleType, kBoltSparkleCount);
  ++_subStep;

  // The two other outlines fade in, then the parts take touches and pulse again.
  engine::Sequence& show = sequenceOn(stepObj());
  // Starts at 1 because the first outline has been used. Times count from the sequence's start:
  // transparent at 0.5 s, active at 0.6 s, fading in from 0.7 to 1.2 s, before touch returns at
  // 1.5 s.
  for (int i = 1; i < kParts; ++i) {
    engine::SceneObject* o = outline(i);
    engine::SpriteRenderer* sprite = spriteOf(o);
    if (!o || !sprite) continue;
    engine::Ref<engine::SceneObject> ref = o;
    engine::Ref<engine::SpriteRenderer> spriteRef = sprite;
    show.insertCallback(kOutlinesAfter, [spriteRef] {
      if (engine::SpriteRenderer* s = spriteRef.get()) s->setAlpha(0.f);
    });
    show.insertCallback(kOutlinesAfter + kOutlineShowAfter, [ref] {
      if (engine::SceneObject* obj = ref.get()) obj->setActive(true);
    });
    show.insert(kOutlinesAfter + 2.f * kOutlineShowAfter,
                engine::fadeTo(sprite, 1.f, kOutlineFade));
  }
  engine::Ref<engine::SceneObject> drillRef = drill;
  show.insertCallback(kDrillDoneAfter, [this, drillRef] {
    if (engine::SceneObject* spine = child(drillRef.get(), "spine")) spine->setActive(false);
    _isTouchEnable = true;
    startScaleAnimation();
  });
}
