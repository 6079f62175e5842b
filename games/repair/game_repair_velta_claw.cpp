/*
 * Runs a claw machine in which the player picks a part and the hook fetches it for the character.
 * A release on a displayed part either marks it as wrong and deals a new display, or starts a
 * chain of tween sequences: travel, close, lift, carry, drop and return. The chain pauses after
 * closing until two contacts have been reported through hookCollision. Each delivery removes the
 * part and deals again until the goal is reached, when the end event is raised. Touch is off from
 * a pick until the next display has faded in, and the chosen part is held in _chosen throughout
 * the catch.
 */
#include "games/repair/game_repair_velta_claw.h"

#include <algorithm>

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/content.h"
#include "engine/log/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/repair_hook_triger.h"
#include "games/repair/velta_claw_display.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"
#include "menus/looping_sound.h"

RUMO_COMPONENT(GameRepairVeltaClaw) {
  type.field("soundObject", &GameRepairVeltaClaw::soundObject)
      .field("panel", &GameRepairVeltaClaw::panel)
      .method("startGame", &GameRepairVeltaClaw::startGame);
}

namespace {

constexpr int kSparkleOrder = 1000;
constexpr engine::Vec2 kSmallSparkle{80.f, 80.f};

engine::SpriteRenderer* spriteOf(engine::SceneObject* obj) {
  return obj ? obj->getComponent<engine::SpriteRenderer>() : nullptr;
}

// A jaw or anchor that was not found, or has since been destroyed, is skipped.
void turn(const engine::Ref<engine::SceneObject>& obj, float degrees) {
  if (engine::SceneObject* o = obj.get()) o->setLocalRotationZ(degrees);
}

}  // namespace

// --- binding and start -----------------------------------------------------------------------

bool GameRepairVeltaClaw::makeStep(engine::Component* reporter) {
  // Clears what an earlier play may have left, since the touch state, counts and part list would
  // otherwise carry over.
  _isTouchEnable = false;
  _isBeginTouch = false;
  _selectedIdx = -1;
  _collisionCnt = 0;
  _successCnt = 0;
  _chosen.reset();
  _itemObjList.clear();
  _pump.dragFilter = true;

  _hookObj = object().findChild("Hook");
  // Walks Center, side, Anchor and tip in turn. A missing link leaves the later ones null, so
  // checking the tip alone proves the whole chain.
  auto jaw = [this](const char* side) {
    Jaw j;
    engine::SceneObject* c = center();
    j.jaw = c ? c->findChild(side) : nullptr;
    j.anchor = j.jaw ? j.jaw->findChild("Anchor") : nullptr;
    engine::SceneObject* tip =
        j.anchor ? j.anchor->findChild(Repair_Hook_Triger::kTipName) : nullptr;
    j.tip = tip ? tip->getComponent<engine::CircleCollider>() : nullptr;
    return j;
  };
  _left = jaw("Left");
  _right = jaw("Right");
  engine::SceneObject* velta = object().findChild("velta_spine");
  _veltaAnimation = velta ? velta->getComponent<engine::SkeletonAnimation>() : nullptr;
  _maskObj = object().findChild("mask");

  engine::SceneObject* items = object().findChild("Item");
  bool partsFound = items != nullptr;
  for (int n = 1; items && n <= kItemCnt; ++n) {
    engine::SceneObject* part = items->findChild(std::to_string(n));
    auto* triger = part ? part->getComponent<Repair_Hook_Triger>() : nullptr;
    // A part without its trigger is left out of the list, but the loop goes on so that the others
    // are still bound; the result is false all the same.
    if (!triger) {
      partsFound = false;
      continue;
    }
    // The part reports its contacts to this component, from where they must come back to
    // hookCollision.
    triger->gameRepairVelta = reporter;
    _itemObjList.emplace_back(part);
  }
  if (!_hookObj || !_left.tip || !_right.tip || !_veltaAnimation || !partsFound) {
    engine::log(
        "GameRepairVeltaClaw: no \"Hook\" with both jaws' tips, \"velta_spine\" or the parts "
        "\"Item\"/\"1\" to \"15\"");
    return false;
  }
  return true;
}

void GameRepairVeltaClaw::startGame() {
  playSound("narr_6");
  // Touch is on from the start; the parts take presses once they are out.
  _isTouchEnable = true;
  displayItem();
}

void GameRepairVeltaClaw::onLateUpdate() {
  _pump.pump(
      _isTouchEnable, [this] { touchBegan(); }, [this] { touchMoved(); }, [this] { touchEnded(); });
}

// The motor loop is stopped here because a scene destroyed in mid-travel never reaches the
// callback that would end it.
void GameRepairVeltaClaw::onDestroy() {
  stopMotor();
}

// --- the display -----------------------------------------------------------------------------

void GameRepairVeltaClaw::displayItem() {
  // Destroyed parts are dropped first, so the item(k) calls below cannot return null for k under
  // shown.
  std::erase_if(_itemObjList, [](const engine::Ref<engine::SceneObject>& o) { return !o.alive(); });
  const int shown = std::min<int>(VeltaClawDisplay::kShown, static_cast<int>(_itemObjList.size()));
  // The parts shown last time sit at the front of the list. They are hidden before arrange
  // reorders it, or those moved further back would stay visible.
  for (int k = 0; k < shown; ++k) item(k)->setActive(false);
  VeltaClawDisplay::arrange(
      _itemObjList, [](auto& list) { GameScene::suffle(list); },
      [](const engine::Ref<engine::SceneObject>& o) {
        return VeltaClawDisplay::isRightPart(o->name());
      },
      world().random());
  // Numbers this display. A pending fade-in compares its own number with the current one, so it
  // can tell that it is out of date.
  const int offer = ++_offerCnt;
  for (int k = 0; k < shown; ++k) {
    engine::SceneObject* part = item(k);
    part->setLocalPosition(VeltaClawDisplay::kSlots[static_cast<size_t>(k)]);
    part->setLocalScale(engine::Vec3{kItemScale, kItemScale, part->localScale().z});
    engine::SpriteRenderer* sprite = spriteOf(part);
    if (sprite) sprite->setAlpha(0.f);
    // The callback runs after a delay, so it holds a reference that can be checked instead of a
    // bare pointer.
    engine::Ref<engine::SceneObject> ref(part);
    engine::Sequence& show = stepSequence(part);
    show.appendInterval(kShowDelay).appendCallback([ref] {
      if (engine::SceneObject* o = ref.get()) o->setActive(true);
    });
    if (sprite) show.append(engine::fadeTo(sprite, 1.f, kShowFade));
    if (k == 0)
      show.appendCallback([this, offer] {
        // If this display is number 1 and a pick has raised the count to 2, the comparison fails
        // and touch stays as the pick left it.
        if (offer == _offerCnt) _isTouchEnable = true;
      });
  }
}

std::vector<engine::SceneObject*> GameRepairVeltaClaw::shownItems() const {
  std::vector<engine::SceneObject*> out;
  for (int k = 0; k < VeltaClawDisplay::kShown; ++k)
    if (engine::SceneObject* o = item(k)) out.push_back(o);
  return out;
}

// --- touches ---------------------------------------------------------------------------------

engine::SceneObject* GameRepairVeltaClaw::item(int idx) const {
  // An index of -1, meaning no selection, gives null here, so callers can pass _selectedIdx
  // unchecked.
  if (idx < 0 || idx >= static_cast<int>(_itemObjList.size())) return nullptr;
  return _itemObjList[static_cast<size_t>(idx)].get();
}

engine::SceneObject* GameRepairVeltaClaw::center() const {
  engine::SceneObject* hook = _hookObj.get();
  return hook ? hook->findChild("Center") : nullptr;
}

// Parts live under the step object while touches are measured in the panel, so the part's world
// position is converted before distances are compared.
engine::Vec2 GameRepairVeltaClaw::panelPosition(const engine::SceneObject& obj) const {
  engine::SceneObject* space = panel.get();
  return space ? space->inverseTransformPoint(obj.position().xy()) : obj.position().xy();
}

int GameRepairVeltaClaw::itemAt(engine::Vec2 p) const {
  for (int k = 0; k < VeltaClawDisplay::kShown; ++k) {
    engine::SceneObject* part = item(k);
    // Parts still waiting for their show delay are inactive and cannot be picked. Where two radii
    // overlap, the lower index wins.
    if (part && part->activeInHierarchy() &&
        engine::distance(panelPosition(*part), p) <= kPickRadius)
      return k;
  }
  return -1;
}

void GameRepairVeltaClaw::select(int idx) {
  _selectedIdx = idx;
  if (engine::SceneObject* part = item(idx))
    part->setLocalScale(engine::Vec3{kPickedScale, kPickedScale, part->localScale().z});
}

void GameRepairVeltaClaw::deselect() {
  if (engine::SceneObject* part = item(_selectedIdx))
    part->setLocalScale(engine::Vec3{kItemScale, kItemScale, part->localScale().z});
  _selectedIdx = -1;
}

// A press must land on a part to begin a drag; one that starts on empty space has no effect even
// if the finger then moves over a part.
void GameRepairVeltaClaw::touchBegan() {
  if (!_isTouchEnable) return;
  _selectedIdx = -1;
  const int at = itemAt(Util::getInstance().getTouchPos(panel.get()));
  if (at < 0) return;
  select(at);
  _isBeginTouch = true;
  touchMoved();
}

void GameRepairVeltaClaw::touchMoved() {
  if (!_isBeginTouch) return;
  const engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  // The current part keeps the selection while the finger is within its radius, even if a
  // neighbour's radius also covers the point. This stops the selection from flickering between the
  // two.
  if (engine::SceneObject* part = item(_selectedIdx))
    if (engine::distance(panelPosition(*part), p) <= kPickRadius) return;
  deselect();
  // Away from all parts nothing is selected, but the drag stays open and can pick up another part
  // later.
  const int at = itemAt(p);
  if (at >= 0) select(at);
}

void GameRepairVeltaClaw::touchEnded() {
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  engine::SceneObject* part = item(_selectedIdx);
  // Releasing over empty space cancels the pick and leaves touch on with the same display.
  if (!part) return;
  // The pick closes this display: its fade-in must not turn touch back on during the mark or
  // the catch (at the scene's start touch is on before the first fade has ended).
  ++_offerCnt;
  part->setLocalScale(engine::Vec3{kItemScale, kItemScale, part->localScale().z});
  if (VeltaClawDisplay::isRightPart(part->name()))
    rightPart(*part);
  else
    wrongPart(*part);
}

// Shows a pulsing cross over the part and deals a new display after a pause. The wrong part stays
// in the list and may be offered again.
void GameRepairVeltaClaw::wrongPart(engine::SceneObject& part) {
  _isTouchEnable = false;
  _selectedIdx = -1;
  // The cross becomes a sibling of the part, so the part's local position can be used unchanged.
  engine::SceneObject* cross = part.parent()->addChild("x");
  cross->setLocalPosition(part.localPosition().xy());
  cross->setLocalScale(kCrossScale);
  auto* renderer = cross->addComponent<engine::SpriteRenderer>();
  renderer->sprite = world().service<engine::Content>().load<engine::Sprite>(kCrossSprite);
  renderer->sortingOrder = kCrossOrder;
  SoundManager::getInstance().playEffect(kFailSound);
  engine::Ref<engine::SceneObject> mark(cross);
  stepSequence(cross)
      .append(engine::scaleTo(cross, kCrossPulse, kCrossHalf))
      .append(engine::scaleTo(cross, kCrossScale, kCrossHalf))
      .appendCallback([mark] {
        if (engine::SceneObject* o = mark.get()) engine::World::current().destroy(o);
      });
  // This pause runs on the scene's object rather than on the cross, which its own sequence
  // destroys.
  stepSequence(&object()).appendInterval(kRedisplayAfterWrong).appendCallback([this] {
    displayItem();
  });
}

void GameRepairVeltaClaw::rightPart(engine::SceneObject& part) {
  playMotor();
  const engine::Vec2 at = part.localPosition().xy();
  hookAnimation(&part);
  sparkle(at, kSmallSparkle, 2, 1.f, 0.f, 1.f);
}

// --- the claw --------------------------------------------------------------------------------

void GameRepairVeltaClaw::openJaws() {
  turn(_left.jaw, -kOpenJaw);
  turn(_right.jaw, kOpenJaw);
  turn(_left.anchor, -kOpenAnchor);
  turn(_right.anchor, kOpenAnchor);
}

// Opens the claw and sends it to the chosen part, sideways first and then vertically. Each leg's
// duration is worked out from its distance, and closeHook follows when both are done.
void GameRepairVeltaClaw::hookAnimation(engine::SceneObject* itemObj) {
  engine::SceneObject* hook = _hookObj.get();
  if (!itemObj || !hook) return;
  _chosen = itemObj;
  // Contacts from the previous catch must not count, or the lift would begin too early.
  _collisionCnt = 0;
  if (auto* collider = itemObj->getComponent<engine::CircleCollider>()) collider->setEnabled(true);
  const engine::Vec2 target =
      VeltaClawDisplay::hookTarget(itemObj->name(), itemObj->localPosition().xy());
  _isTouchEnable = false;
  // The tips become solid colliders for the catch, before the jaws start to close on the part.
  for (Jaw* j : {&_left, &_right})
    if (engine::CircleCollider* tip = j->tip.get()) tip->isTrigger = false;
  openJaws();
  const engine::Vec3 from = hook->localPosition();
  stepSequence(hook)
      .append(engine::moveXTo(hook, target.x, VeltaClawDisplay::carryDuration(from.x, target.x)))
      .append(engine::moveYTo(hook, target.y, VeltaClawDisplay::carryDuration(from.y, target.y)))
      .appendCallback([this] { closeHook(); });
}

void GameRepairVeltaClaw::closeHook() {
  stopMotor();
  playSound("snd_machine_catch");
  // Jaw and anchor of one side share an id, so a single kill stops both at the angle where they
  // touched the part. The right side uses the mirrored angles.
  auto close = [this](const Jaw& j, float jawAngle, float anchorAngle, TweenId id) {
    if (engine::SceneObject* o = j.jaw.get())
      engine::rotateTo(o, jawAngle, kCloseSeconds).setId(id).setOwner(this);
    if (engine::SceneObject* o = j.anchor.get())
      engine::rotateTo(o, anchorAngle, kCloseSeconds).setId(id).setOwner(this);
  };
  close(_left, kClosedJaw, kClosedAnchor, TweenId::HOOK_ROTATE_LEFT);
  close(_right, -kClosedJaw, -kClosedAnchor, TweenId::HOOK_ROTATE_RIGHT);
}

// The first contact brings the count to 1 and freezes its side while the other goes on closing;
// the second freezes that one and starts the lift. Further contacts, or contacts with no chosen
// part, are ignored, so the lift starts once per catch.
void GameRepairVeltaClaw::hookCollision(bool isLeft) {
  if (!_chosen.alive() || _collisionCnt >= 2) return;
  ++_collisionCnt;
  engine::killTweens(isLeft ? TweenId::HOOK_ROTATE_LEFT : TweenId::HOOK_ROTATE_RIGHT);
  if (_collisionCnt == 2) liftAndCarry();
}

void GameRepairVeltaClaw::liftAndCarry() {
  engine::SceneObject* hook = _hookObj.get();
  engine::SceneObject* part = _chosen.get();
  engine::SkeletonAnimation* velta = _veltaAnimation.get();
  if (!hook || !part || !velta) return;
  const float veltaX = velta->object().localPosition().x;
  // The carry starts from the top, straight above where the part was caught.
  const float carry = VeltaClawDisplay::carryDuration(hook->localPosition().x, veltaX);
  // Under the center the part follows both the hook's travel and the shaking.
  part->setParent(center());
  part->setLocalScale(1.f);
  // One order higher draws the part in front of sprites that shared its former order.
  if (engine::SpriteRenderer* sprite = spriteOf(part)) ++sprite->sortingOrder;
  // The whole trip is queued at once. The shakes run in sequences of their own, so the intervals
  // hold the hook still while they play.
  stepSequence(hook)
      .appendInterval(kLiftDelay)
      .appendCallback([this] { playMotor(); })
      .append(engine::moveYTo(hook, kTopY,
                              VeltaClawDisplay::carryDuration(hook->localPosition().y, kTopY)))
      .appendCallback([this] {
        stopMotor();
        hookVibration();
      })
      .appendInterval(kShakeSeconds + kAfterLiftShake)
      .appendCallback([this] { playMotor(); })
      .append(engine::moveXTo(hook, veltaX, carry))
      .appendCallback([this] {
        stopMotor();
        hookVibration();
      })
      .appendInterval(kShakeSeconds + kAfterCarryShake)
      .appendCallback([this] { throwItem(); });
}

// Rocks the center rather than the hook, which leaves the hook's position tweens undisturbed. The
// returned time is the same when there is no center to shake.
float GameRepairVeltaClaw::hookVibration() {
  engine::SceneObject* c = center();
  if (!c) return kShakeSeconds;
  engine::Sequence& shake = stepSequence(c);
  // The swing ends at 0, so rounds join without a jump and the claw is left upright.
  for (float angle : {-1.f, 0.f, 1.f, 0.f}) shake.append(engine::rotateTo(c, angle, kShakeStep));
  shake.setLoops(kShakeRounds);
  return kShakeSeconds;
}

// Drops the part and sends the claw home. The jaws, the falling part and the hook run as separate
// tweens side by side, timed by their own delays.
void GameRepairVeltaClaw::throwItem() {
  engine::SceneObject* hook = _hookObj.get();
  engine::SceneObject* part = _chosen.get();
  engine::SkeletonAnimation* velta = _veltaAnimation.get();
  if (!hook || !part || !velta) return;
  playSound("snd_down", kDropSoundDelay);
  auto reopen = [this](const engine::Ref<engine::SceneObject>& obj, float angle) {
    if (engine::SceneObject* o = obj.get())
      engine::rotateTo(o, angle, kReopenSeconds).setDelay(kReopenDelay).setOwner(this);
  };
  reopen(_left.jaw, -kOpenJaw);
  reopen(_right.jaw, kOpenJaw);
  reopen(_left.anchor, -kOpenAnchor);
  reopen(_right.anchor, kOpenAnchor);
  // Counted at the drop, so delivered already sees this part when it compares with the goal.
  ++_successCnt;
  velta->setAnimation(kCheerTrack, "animation", false);
  sparkle(velta->object().localPosition().xy(), {400.f, 400.f}, 1, 1.5f, 1.f, 2.f);
  if (engine::SceneObject* mask = _maskObj.get()) mask->setActive(true);
  // Back under the step object the part no longer follows the claw, and kFallY is a height in the
  // step's space.
  part->setParent(&object());
  part->setLocalScale(kItemScale);
  stepSequence(part).appendInterval(kFallDelay).append(engine::moveYTo(part, kFallY, kFallSeconds));
  stepSequence(hook)
      .appendInterval(kReturnAfter)
      .appendCallback([this] { playMotor(); })
      .append(engine::moveXTo(hook, kHomeX, kReturnSeconds))
      .appendCallback([this] { delivered(); });
}

// Ends one round: the motor stops, the part goes, and either a new display is dealt or the scene
// closes.
void GameRepairVeltaClaw::delivered() {
  stopMotor();
  if (engine::SceneObject* part = _chosen.get()) {
    // The entry leaves the list before the part is destroyed, so the next display cannot offer it.
    std::erase_if(_itemObjList,
                  [part](const engine::Ref<engine::SceneObject>& o) { return o.get() == part; });
    world().destroy(part);
  }
  _chosen.reset();
  _selectedIdx = -1;
  // Below the goal the next display turns touch back on after its fade. At the goal touch stays
  // off, so nothing can be picked during the closing sparkle.
  if (_successCnt < kGoal) {
    displayItem();
    return;
  }
  ClosingSparkle::play(&object());
  endScene.raise();
}

// --- helpers ---------------------------------------------------------------------------------

void GameRepairVeltaClaw::playMotor() {
  // The loop's id is kept in _machineSndId, through which stopMotor ends the same sound.
  LoopingSound::play(_machineSndId, soundObject.getAudioClip("snd_machine_move"), kMotorVolume);
}

void GameRepairVeltaClaw::stopMotor() {
  LoopingSound::stop(_machineSndId);
}

// A missing clip is logged and gives -1; the scene carries on without that sound.
int GameRepairVeltaClaw::playSound(const char* name, float delay) const {
  auto clip = soundObject.getAudioClip(name);
  if (!clip) {
    engine::log(std::string("GameRepairVeltaClaw: no clip \"") + name + "\"");
    return -1;
  }
  return SoundManager::getInstance().playEffect(clip, delay);
}

void GameRepairVeltaClaw::sparkle(engine::Vec2 at, engine::Vec2 size, int type, float scale,
                                  float delay, float cnt) {
  // Under the step object rather than the panel: a sparkle goes with its scene.
  engine::SceneObject* bling = object().addChild("Bling");
  bling->addComponent<BlingBling>()->playBlingBling(at, size, type, kSparkleOrder, scale, delay,
                                                    cnt);
}

// Sequences built here get their target and this component as owner in one place; single rotations
// set their owner where they are made.
engine::Sequence& GameRepairVeltaClaw::stepSequence(engine::SceneObject* target) {
  return engine::sequence().setTarget(target).setOwner(static_cast<engine::Component*>(this));
}
