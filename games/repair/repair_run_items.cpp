// What the vehicle meets on the run: the star counter, the bomb's spin, the spring's climb to
// the big star and the boost's faster vehicle that pulls the stars near it.

#include <algorithm>

#include "core/bling_bling.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "games/repair/repair_run.h"

namespace {

constexpr float kRecordPulse = 110.f;  // the counter's star, from its scale of 100
constexpr float kRecordScale = 100.f;
constexpr float kRecordPulseSeconds = 0.1f;
constexpr engine::Vec2 kBonusSparkleSize{180.f, 180.f};
constexpr float kBonusSparkleTurn = 120.f;  // degrees between the three bursts
constexpr float kBonusSparkleDelay = 0.1f;  // seconds between them
constexpr int kBonusSparkles = 3;

// The skeleton at its setup pose with no tracks, then `animation` on `track`.
void restart(engine::SkeletonAnimation* skeleton, int track, const char* animation, bool loop) {
  if (!skeleton) return;
  skeleton->setToSetupPose();
  // Callers use different tracks, so setting one alone would leave an animation on another track
  // playing along.
  skeleton->clearTracks();
  skeleton->setAnimation(track, animation, loop);
}

// Puts the vehicle back under the run's normal gravity, for a jump cut short when the two vehicles
// are swapped.
void fallAgain(engine::SceneObject* car) {
  if (!car) return;
  if (auto* body = car->getComponent<engine::PhysicsBody>())
    body->gravityScale = Repair_Run::_gravityScale;
}

}  // namespace

// --- stars --------------------------------------------------------------------------------------

void Repair_Run::setRecord(bool isBig) {
  // The big star neither plays the small sound nor starts its gap.
  if (!isBig && _isSoundEnabled) {
    _isSoundEnabled = false;
    _soundTime = 0.f;
    playSound("snd_run_star_small");
  }
  ++_successCnt;
  if (engine::SceneObject* star = _recordStar.get()) {
    // Stars can arrive faster than the 0.2 s pulse lasts. Dropping the old pulse and resetting the
    // scale makes each one start from 100 instead of from a half-grown star.
    engine::killTweens(star);
    star->setLocalScale(engine::Vec3{kRecordScale, kRecordScale, 1.f});
    engine::sequence()
        .append(engine::scaleTo(star, kRecordPulse, kRecordPulseSeconds))
        .append(engine::scaleTo(star, kRecordScale, kRecordPulseSeconds))
        .setTarget(star);
  }
  if (engine::ui::Text* text = _recordText.get())
    text->text = kRecordFormat + std::to_string(_successCnt);
}

void Repair_Run::onFixedUpdate() {
  // The small star sound plays at most once per 0.05 s of physics time; every star counts.
  if (_isSoundEnabled) return;
  // With physics steps of 0.02 s the sum reads 0.02, 0.04, 0.06, so the third step allows the
  // sound again.
  _soundTime += world().time().deltaTime();
  if (_soundTime > kStarSoundGap) {
    _soundTime = 0.f;
    _isSoundEnabled = true;
  }
}

// --- the bomb -----------------------------------------------------------------------------------

void Repair_Run::setBomb() {
  endJump();
  _isBomb = true;
  // Must come before the zero below, or a speed ramp still running could write over it.
  engine::killTweens(SPEED_UP);
  _boostSpeedVal = 0.f;  // the course stands at once
  // No press is taken during the spin and the rest after it; touch returns after 0.8 + 0.5 = 1.3
  // s.
  _isTouchEnable = false;
  playSound("snd_bomb");
  playSound("snd_rotate");
  engine::SceneObject* car = getCarObj();
  if (!car) return;
  if (auto* body = car->getComponent<engine::PhysicsBody>()) {
    // Clears what is left of a jump or fall, so that the tweens below start from a body at rest.
    body->gravityScale = _gravityScale;
    body->setVelocity({0.f, 0.f});
    body->setAngularVelocity(0.f);
  }
  restart(skeletonOf(car), 0, "3", true);
  engine::Ref<engine::SceneObject> ref(car);
  // The jump's target is the vehicle's own position, so it rises and comes back to the same spot,
  // and three whole turns leave it at the angle it had.
  engine::sequence()
      .append(engine::jumpTo(car, car->localPosition().xy(), kBombJumpPower, 1, kBombSpinSeconds))
      .join(engine::rotateTo(car, kBombTurn, kBombSpinSeconds, engine::RotateMode::Relative))
      .appendCallback([this, ref] {
        // The bomb state ends with the spin, half a second before the course and the touch come
        // back.
        _isBomb = false;
        restart(skeletonOf(ref.get()), 0, "1", true);
      })
      .appendInterval(kBombRestSeconds)
      .appendCallback([this] {
        playSound("snd_move");
        speedUp(1.f, true);
        _isTouchEnable = true;
      })
      .setTarget(car)
      .setOwner(this);
}

// --- the spring ---------------------------------------------------------------------------------

void Repair_Run::setSkyJump() {
  // Closes an ordinary jump in progress first, so that the sky jump does not start on top of it.
  endJump();
  // The vehicle keeps its spring animation until a bomb resets it.
  restart(skeletonOf(getCarObj()), 0, "2", true);
  playSound("snd_run_spring");
  setJump(true);
}

void Repair_Run::skyJumpBonus() {
  // setRecord() adds the last star itself and refreshes the text once: a count of 12 becomes 31
  // here and 32 there.
  _successCnt += kSkyBonus - 1;
  setRecord(true);
  playSound("snd_run_star_big");
  engine::SceneObject* holder = carHolder();
  engine::SceneObject* car = getCarObj();
  if (holder && car) {
    // The bursts are turned by 0, 120 and 240 degrees and start 0, 0.1 and 0.2 s after the bonus.
    for (int i = 0; i < kBonusSparkles; ++i) {
      engine::SceneObject* bling = holder->addChild("Bling");
      bling->setLocalRotationZ(kBonusSparkleTurn * static_cast<float>(i));
      bling->addComponent<BlingBling>()->playBlingBling(
          car->localPosition().xy(), kBonusSparkleSize, 2, 1000, 1.f,
          kBonusSparkleDelay * static_cast<float>(i), 1.f);
    }
  }
  if (engine::SceneObject* star = _skyStar.get()) world().destroy(star);
}

// --- the boost ----------------------------------------------------------------------------------

void Repair_Run::setBoost() {
  playSound("snd_run_tire");
  engine::SceneObject* car = _carObjList.size() > 0 ? _carObjList[0].get() : nullptr;
  engine::SceneObject* boost = _carObjList.size() > 1 ? _carObjList[1].get() : nullptr;
  if (!car || !boost) return;
  // The boost vehicle takes over place and tilt before it is shown, so the swap causes no jump on
  // screen.
  boost->setLocalPosition(car->localPosition());
  boost->setLocalRotationZ(car->localRotationZ());
  car->setActive(false);
  _carIdx = 1;
  boost->setActive(true);
  // Starts the chain that boostAnimationComplete() carries on. The track number matters there, as
  // it tells which animation has ended.
  restart(skeletonOf(boost), 1, "1", false);
  if (engine::SceneObject* blink = boost->findChild("blink"))
    restart(skeletonOf(blink), 1, "1", false);
  // A swap in mid-air ends the jump. Both vehicles get normal gravity, because the one hidden now
  // is used again after the boost.
  if (_isJump) {
    fallAgain(car);
    fallAgain(boost);
    endJump();
  }
  _boostTime = kBoostSeconds;
  // Two ramps at once would both drive the speed factor, so the old one goes before the climb to
  // 1.5, which is 675 units per second.
  engine::killTweens(SPEED_UP);
  speedUp(BOOST_SPEED, true);
}

void Repair_Run::boostAnimationComplete(const engine::TrackEvent& e) {
  // Track 3 holds the looping "3"; restarting at its completions would break the loop.
  if (e.track == 3) return;
  engine::SceneObject* boost = _carObjList.size() > 1 ? _carObjList[1].get() : nullptr;
  if (!boost) return;
  engine::SceneObject* blink = boost->findChild("blink");
  // "1" and "2" take turns, until the blinking asks for the looping "3".
  for (engine::SceneObject* o : {boost, blink}) {
    engine::SkeletonAnimation* skeleton = skeletonOf(o);
    if (!skeleton) continue;
    skeleton->setToSetupPose();
    skeleton->clearTracks();
    // _isBlink is read only when an animation completes, so "3" waits for the current "1" or "2"
    // to finish. Until then the end of track 1 leads to "2" on track 2, and its end back to "1" on
    // track 1.
    if (_isBlink)
      skeleton->setAnimation(3, "3", true);
    else if (e.track == 1)
      skeleton->setAnimation(2, "2", false);
    else
      skeleton->setAnimation(1, "1", false);
  }
}

void Repair_Run::boostFrame(float dt) {
  pullStars();
  _boostTime -= dt;
  engine::SceneObject* boost = _carObjList.size() > 1 ? _carObjList[1].get() : nullptr;
  // Of the 6 s boost, this starts when 2 s or less remain. The flag keeps later frames from
  // starting a second blinking.
  if (_boostTime > 0.f && _boostTime <= kBlinkSeconds && !_isBlink) {
    _isBlink = true;
    engine::SceneObject* blink = boost ? boost->findChild("blink") : nullptr;
    if (auto* skeleton = skeletonOf(blink)) {
      skeleton->rendererEnabled = false;
      engine::Ref<engine::SkeletonAnimation> ref(skeleton);
      auto show = [ref](bool on) {
        return [ref, on] {
          if (ref) ref->rendererEnabled = on;
        };
      };
      engine::Sequence& blinking = engine::sequence();
      // Ten loops of 0.1 s on and 0.1 s off fill exactly the 2 s of kBlinkSeconds, so these
      // constants have to change together.
      blinking.appendCallback(show(true))
          .appendInterval(kBlinkHalfSeconds)
          .appendCallback(show(false))
          .appendInterval(kBlinkHalfSeconds)
          .setLoops(kBlinkCount)
          .setTarget(blink)
          .setOwner(this);
    }
  } else if (_boostTime <= 0.f) {
    endBoost();
  }
}

void Repair_Run::pullStars() {
  engine::SceneObject* holder = carHolder();
  engine::SceneObject* boost = _carObjList.size() > 1 ? _carObjList[1].get() : nullptr;
  if (!holder || !boost) return;
  // Has to run before the loop, which uses each star without testing it for null.
  std::erase_if(starObjList, [](const auto& star) { return !star; });
  engine::Vec2 to = boost->localPosition().xy();
  for (const auto& ref : starObjList) {
    engine::SceneObject* star = ref.get();
    // A star whose collection has begun has lost its collider and flies on its own.
    if (!star->getComponent<engine::CircleCollider>()) continue;
    // The reach is measured in holder units, while a star may still hang under a ground piece.
    // There is no lower limit, so stars behind the vehicle are pulled as well.
    engine::Vec2 at = holder->inverseTransformPoint(star->position().xy());
    if (at.x > kPullReach) continue;
    // Takes the star off its ground piece, so it no longer scrolls along, and gives its local
    // position the same space as the target.
    if (star->parent() != holder) star->setParent(holder, true);
    at = star->localPosition().xy();
    // One pull per star: this frame's move replaces the last, aimed where the vehicle is now.
    engine::killTweens(star);
    // The time follows from the distance still to go: 350 units at 700 per second take 0.5 s.
    engine::moveTo(star, to, engine::distance(at, to) / kPullSpeed);
  }
}

void Repair_Run::endBoost() {
  _isBlink = false;
  _carIdx = 0;
  engine::SceneObject* holder = carHolder();
  // Drops the name "Car_jump" if a landing was armed, so a later ground contact does not end a
  // jump again.
  if (holder) holder->setName("Car");
  engine::SceneObject* car = _carObjList.size() > 0 ? _carObjList[0].get() : nullptr;
  engine::SceneObject* boost = _carObjList.size() > 1 ? _carObjList[1].get() : nullptr;
  if (car && boost) {
    // The normal vehicle was left where the boost began; it takes the current place and tilt
    // before it is shown.
    car->setLocalPosition(boost->localPosition());
    car->setLocalRotationZ(boost->localRotationZ());
  }
  if (_isJump) {
    fallAgain(car);
    fallAgain(boost);
    endJump();
  }
  if (car) car->setActive(true);
  if (boost) boost->setActive(false);
  // Back to the value the field has before any boost.
  _boostTime = -1.f;
  speedUp(1.f, false);
}
