/*
 * Plays a wash in two parts, told apart by _subStep: at 0 the finger rubs bubbles up with the
 * soap, at 1 it aims a shower whose drops wash them off. Touches go to the part that is on, while
 * onFixedUpdate moves the rinse forward by testing drops against bubbles. A bubble's object name
 * is its state, first a count of rubs still needed and then kAppeared. _successCnt counts finished
 * groups in both parts and is set back to 0 between them; reaching _groupCnt closes the part.
 * onCreate has to check the groups before anything else uses them, because later code relies on
 * the bubbles having renderers.
 */
#include "games/repair/repair_shower.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/bling_bling.h"
#include "core/sound_manager.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

// appearCnt can be set in content, but checkGroups puts it back to 0 before play.
RUMO_RECORD(Repair_Shower::Shower_Info) {
  type.field("bubbleList", &Repair_Shower::Shower_Info::bubbleList)
      .field("appearCnt", &Repair_Shower::Shower_Info::appearCnt)
      .field("remainCnt", &Repair_Shower::Shower_Info::remainCnt)
      .field("dustObj", &Repair_Shower::Shower_Info::dustObj);
}

RUMO_COMPONENT(Repair_Shower) {
  type.field("showerInfoList", &Repair_Shower::showerInfoList)
      .field("bodyList", &Repair_Shower::bodyList)
      .method("startGame", &Repair_Shower::startGame);
}

namespace {
// Passes null through, so a reference that no longer resolves can be handed in directly.
engine::SpriteRenderer* rendererOf(const engine::SceneObject* o) {
  return o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
}
}  // namespace

// --- creation ----------------------------------------------------------------------------------

void Repair_Shower::onCreate() {
  setRepairGame();
  initFrame();
  _subStep = 0;
  _successCnt = 0;
  spraying = false;
  _sndId = -1;
  // The head comes from the prefab that setRepairGame has placed, and checkGroups reads it to
  // decide on the rinse, so it is looked up between the two.
  if (engine::SceneObject* shower = showerObj.get()) _showerHeadObj = shower->findChild("Head");
  checkGroups();

  engine::Random& random = world().random();
  // Bubbles and renderers are used here without null checks; checkGroups has removed the entries
  // that lack either.
  for (Shower_Info& group : showerInfoList) {
    for (const auto& ref : group.bubbleList) {
      engine::SceneObject* bubble = ref.get();
      float x = random.realClosed(-kBubbleJitter, kBubbleJitter);
      float y = random.realClosed(-kBubbleJitter, kBubbleJitter);
      bubble->setLocalPosition(bubble->localPosition().xy() + engine::Vec2{x, y});
      bubble->setLocalRotationZ(random.realClosed(0.f, 360.f));
      auto* renderer = rendererOf(bubble);
      // The upper end is excluded, so three sprites give 0, 1 or 2. A sprite that failed to load
      // leaves the bubble with the one it has.
      int k = random.intHalfOpen(0, static_cast<int>(bubbleSpriteList.size()));
      if (k < static_cast<int>(bubbleSpriteList.size()) && bubbleSpriteList[k])
        renderer->sprite = bubbleSpriteList[k];
      renderer->sortingOrder = kBubbleOrder;
    }
    // Shuffling first makes it random which bubbles get the starting rub count. The loop does not
    // check its index, so soapTarget must not be larger than the list.
    GameScene::suffle(group.bubbleList);
    for (int i = 0; i < group.soapTarget(); ++i) group.bubbleList[i]->setName(kFirstRubs);
  }
}

void Repair_Shower::setRepairGame() {
  RepairCommonAssets assets("Shower", typeName());
  loadClips(assets, {"snd_bubble", "narr_shower_1", "narr_shower_2"});
  const engine::Vec3 one{1.f, 1.f, 1.f};
  if (engine::TemplateRef bg = assets.prefab("shower_bg"))
    engine::instantiate(*bg, &object(),
                        {.localPosition = engine::Vec3{kBgPosition},
                         .localScale = engine::Vec3{kBgScale, kBgScale, 1.f}});
  if (engine::TemplateRef soap = assets.prefab("shower_soaf"))
    soafObj =
        engine::instantiate(*soap, &object(), {.localPosition = engine::Vec3{}, .localScale = one});
  if (engine::TemplateRef shower = assets.prefab("shower_Shower"))
    showerObj = engine::instantiate(*shower, &object(),
                                    {.localPosition = engine::Vec3{}, .localScale = one});

  // The nozzles are in the step's own content while the shower is made here, so their hinges can
  // only be tied to the head's body at run time.
  engine::SceneObject* headSprite = showerObj ? showerObj->find("Head/sprite") : nullptr;
  engine::PhysicsBody* headBody =
      headSprite ? headSprite->getComponent<engine::PhysicsBody>() : nullptr;
  if (!headBody) logContent("the shower has no body on \"Head/sprite\"; the nozzles hang free");
  for (const auto& ref : bodyList) {
    engine::SceneObject* nozzle = ref.get();
    auto* hinge = nozzle ? nozzle->getComponent<engine::HingeJoint>() : nullptr;
    if (!hinge) {
      logContent("a nozzle is missing or has no hinge joint");
      continue;
    }
    hinge->connectedBody = headBody;
  }

  bubbleSpriteList = {assets.sprite("rumo_3_c_1.png"), assets.sprite("rumo_3_c_2.png"),
                      assets.sprite("rumo_3_c_3.png")};
  waterSprite = assets.sprite("water.png");
}

// Content from a pack is not trusted to make a playable wash: bubbles that are missing or
// cannot fade are left out, and the counts are kept inside their lists.
void Repair_Shower::checkGroups() {
  if (showerInfoList.size() > kMaxListSize) {
    logContent("more than " + std::to_string(kMaxListSize) + " bubble groups; the rest ignored");
    showerInfoList.resize(kMaxListSize);
  }
  for (Shower_Info& group : showerInfoList) {
    if (group.bubbleList.size() > kMaxListSize) group.bubbleList.resize(kMaxListSize);
    // Removal comes before the clamp below, which needs the final size: with 6 bubbles, 2 of them
    // unusable, a remainCnt of 5 becomes 4. Otherwise the group could wait for a count it can
    // never reach.
    std::erase_if(group.bubbleList, [this](const engine::Ref<engine::SceneObject>& bubble) {
      if (rendererOf(bubble.get())) return false;
      logContent("a bubble is missing or has no sprite renderer; skipped");
      return true;
    });
    group.remainCnt = std::clamp(group.remainCnt, 0, static_cast<int>(group.bubbleList.size()));
    group.appearCnt = 0;
  }
  _groupCnt = static_cast<int>(showerInfoList.size());
  engine::SceneObject* head = _showerHeadObj.get();
  // One living nozzle among the first kNozzleCount entries is enough, as burst looks at no others.
  bool nozzle = false;
  for (size_t i = 0; i < bodyList.size() && i < static_cast<size_t>(kNozzleCount); ++i)
    nozzle = nozzle || bodyList[i].alive();
  _canRinse = head && nozzle;
  if (!_canRinse) logContent("no shower head or no nozzle; the rinse is skipped");
}

void Repair_Shower::startGame() {
  // With no groups no rub or hit could ever finish the step.
  if (_groupCnt == 0) {
    logContent("no bubble groups; the step ends at its start");
    allWashed();
    return;
  }
  // Set before the groups are counted, because allSoaped may run below and has to be able to turn
  // touches off again.
  _isTouchEnable = true;
  playSound("narr_shower_1");
  // A group with no bubble to raise is soaped already.
  for (const Shower_Info& group : showerInfoList)
    if (group.soapTarget() <= 0) ++_successCnt;
  if (_successCnt == _groupCnt) allSoaped();
}

// --- touches -----------------------------------------------------------------------------------

void Repair_Shower::touchBegan() {
  if (_subStep == 0)
    soapBegan();
  else
    rinseBegan();
}

void Repair_Shower::touchMoved() {
  // Also false when a part has finished under a finger that is still down; that finger must not go
  // on into the next part.
  if (!_isBeginTouch) return;
  if (_subStep == 0)
    soapMoved();
  else
    rinseMoved();
}

void Repair_Shower::touchEnded() {
  // When the last rub ends the soaping, the release comes with _subStep already at 1; the cleared
  // flag keeps it from being taken as the end of a rinse.
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  if (_subStep == 0) {
    soapBack();
    stopSound(_sndId);
  } else {
    rinseEnded();
  }
}

// --- the soap ----------------------------------------------------------------------------------

engine::SceneObject* Repair_Shower::soapChild(const char* name) const {
  engine::SceneObject* soap = soafObj.get();
  return soap ? soap->findChild(name) : nullptr;
}

void Repair_Shower::soapBegan() {
  // The return tween's completion would hide "move" while the finger is holding it.
  engine::killTweens(SOAF_BACK);
  if (engine::SceneObject* start = soapChild("start")) start->setActive(false);
  if (engine::SceneObject* move = soapChild("move")) move->setActive(true);
  // touchMoved returns at once without this flag. Calling it here lets a touch rub without moving,
  // and the sound starts before it because that rub may finish the soaping, which has to stop the
  // loop.
  _isBeginTouch = true;
  playLoop(_sndId, "snd_bubble");
  touchMoved();
}

void Repair_Shower::soapMoved() {
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  if (engine::SceneObject* move = soapChild("move")) move->setLocalPosition(t);
  // One bubble a frame: the first group in the list that has one under the soap gets it.
  for (Shower_Info& group : showerInfoList) {
    // A group that has enough bubbles is passed over, so that the soap reaches those later in the
    // list.
    if (!group.needsBubbles()) continue;
    for (const auto& ref : group.bubbleList) {
      engine::SceneObject* bubble = ref.get();
      if (!bubble || bubble->name() == kAppeared) continue;
      if (engine::distance(bubble->localPosition().xy(), t) <= kRubRadius) {
        rub(group, bubble);
        return;
      }
    }
  }
}

// Each rub takes one off the number in the bubble's name, and a rub at 0 raises it: a bubble named
// 2 goes to 1, then 0, and appears at the third rub. A name that is not a number counts as 0, so
// that bubble appears at the first.
void Repair_Shower::rub(Shower_Info& group, engine::SceneObject* bubble) {
  int k = engine::parseInt(bubble->name()).value_or(0);
  if (k > 0) {
    bubble->setName(std::to_string(k - 1));
    return;
  }
  bubble->setActive(true);
  bubble->setName(kAppeared);
  ++group.appearCnt;
  engine::SceneObject* dust = group.dustObj.get();
  engine::SpriteRenderer* dustRenderer = rendererOf(dust);
  if (group.appearCnt < group.soapTarget()) {
    // The dust fades with the share of the whole list that has been raised: 3 of 10 bubbles leave
    // an alpha of 0.7. The bubble that meets the target skips this and clears the dust completely,
    // even if the list is longer than the target.
    if (dustRenderer)
      dustRenderer->setAlpha(1.f - static_cast<float>(group.appearCnt) /
                                       static_cast<float>(group.bubbleList.size()));
    return;
  }
  if (dustRenderer) dustRenderer->setAlpha(0.f);
  if (dust) {
    engine::SceneObject* bling = object().addChild("bling");
    bling->addComponent<BlingBling>()->playBlingBling(dust->localPosition().xy(), kDustSparkleSize,
                                                      kSmallSparkleType, kSparkleOrder, 1.f, 0.f,
                                                      1.f);
  }
  if (++_successCnt == _groupCnt) allSoaped();
}

// Switches from soap to water. Touches stay off until the second narration starts after
// kRinseDelay, so the finger that finished the soaping cannot start the shower.
void Repair_Shower::allSoaped() {
  stopSound(_sndId);
  _isBeginTouch = false;
  _isTouchEnable = false;
  soapBack();
  _subStep = 1;
  // From here the same counter stands for washed groups.
  _successCnt = 0;
  // A group that raised no bubble has nothing to wash.
  for (const Shower_Info& group : showerInfoList)
    if (static_cast<int>(group.bubbleList.size()) <= group.remainCnt) ++_successCnt;
  if (!_canRinse || _successCnt == _groupCnt) {
    allWashed();
    return;
  }
  after(kRinseDelay, [this] {
    playSound("narr_shower_2");
    _isTouchEnable = true;
  });
}

// Dividing the distance by a speed gives the soap the same pace from anywhere. The pictures are
// swapped only on arrival, and the references cover objects destroyed on the way.
void Repair_Shower::soapBack() {
  engine::SceneObject* move = soapChild("move");
  engine::SceneObject* start = soapChild("start");
  if (!move || !start) return;
  engine::Vec2 home = start->localPosition().xy();
  float d = engine::distance(move->localPosition().xy(), home);
  engine::Ref<engine::SceneObject> moveRef = move, startRef = start;
  engine::moveTo(move, home, d / kSoapBackSpeed).setId(SOAF_BACK).onComplete([moveRef, startRef] {
    if (engine::SceneObject* m = moveRef.get()) m->setActive(false);
    if (engine::SceneObject* s = startRef.get()) s->setActive(true);
  });
}

// --- the water ---------------------------------------------------------------------------------

engine::Vec2 Repair_Shower::headPosition() const {
  engine::SceneObject* head = _showerHeadObj.get();
  return head ? head->localPosition().xy() : engine::Vec2{};
}

// A touch left of the aim line does not begin at all, so its moves and its release are ignored
// too.
void Repair_Shower::rinseBegan() {
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  if (t.x < headPosition().x + kAimLine) return;
  // The head may still be turning home from the last touch and would work against the new aim.
  engine::killTweens(HEAD_ROTATE);
  startWaterSound();
  startDrops();
  _isBeginTouch = true;
  _touchPos = t;
  touchMoved();
}

void Repair_Shower::rinseMoved() {
  engine::Vec2 t = Util::getInstance().getTouchPos(&object());
  engine::Vec2 h = headPosition();
  // The spray stops but _isBeginTouch stays true, so the same touch can start it again by coming
  // back over the line; the cleared spraying flag is what tells the code below to do so.
  if (t.x < h.x + kAimLine) {
    engine::killTweens(MAKE_WATER);
    stopSound(_sndId);
    headBack();
    spraying = false;
    return;
  }
  if (!spraying) {
    // The finger is back from the left: the head must not go on turning home under it.
    engine::killTweens(HEAD_ROTATE);
    startDrops();
    startWaterSound();
  }
  // The angle is measured from the head in degrees: a touch straight to the right gives 0, one 100
  // right and 100 up gives 45.
  float a = engine::atan2Deg(t.y - h.y, t.x - h.x);
  float aim = std::clamp(a, kAimMin, kAimMax);
  // clamp returns a value within the limits unchanged, so the equality means the head can really
  // point there. Beyond the limits the head rests at the edge and the drops keep the last target
  // in range.
  if (aim == a) _touchPos = t;
  if (engine::SceneObject* head = _showerHeadObj.get()) head->setLocalRotationZ(aim);
}

void Repair_Shower::rinseEnded() {
  engine::killTweens(MAKE_WATER);
  spraying = false;
  stopSound(_sndId);
  headBack();
}

void Repair_Shower::startWaterSound() {
  // Stops the loop that _sndId still holds; overwriting the id first would leave that loop with
  // nothing to stop it.
  stopSound(_sndId);
  _sndId = SoundManager::getInstance().playEffect(kWaterSound, 0.f, true);
}

// The spraying flag allows one endless sequence at a time. Whoever kills MAKE_WATER must clear the
// flag as well, or the next call returns here and no more drops come.
void Repair_Shower::startDrops() {
  if (spraying) return;
  spraying = true;
  engine::sequence()
      .appendCallback([this] { burst(); })
      .appendInterval(kBurstInterval)
      .setLoops(-1)
      .setId(MAKE_WATER)
      .setOwner(static_cast<engine::Component*>(this));
}

void Repair_Shower::headBack() {
  engine::SceneObject* head = _showerHeadObj.get();
  // A turn home already under way goes on: starting it again would start the clock again.
  if (!head || engine::isTweenRunning(HEAD_ROTATE)) return;
  float z = head->localRotationZ();
  engine::rotateTo(head, 0.f, z / kHeadBackSpeed, engine::RotateMode::Shortest).setId(HEAD_ROTATE);
}

void Repair_Shower::burst() {
  // Each burst visits the nozzles in a new order; indices past the list and nozzles that are gone
  // are passed over.
  std::array<size_t, kNozzleCount> order{0, 1, 2, 3};
  GameScene::suffle(order);
  for (size_t i : order)
    if (i < bodyList.size())
      if (engine::SceneObject* nozzle = bodyList[i].get()) makeDrop(nozzle);
}

// Rise over run from one point to the other: from 0,0 to 200,100 gives 0.5. A run close to zero is
// replaced by kSlopeEpsilon with its sign kept, which avoids dividing by zero, and the clamp
// limits steep results.
float Repair_Shower::dropSlope(engine::Vec2 from, engine::Vec2 to) {
  float dx = to.x - from.x;
  float dy = to.y - from.y;
  if (std::fabs(dx) < kSlopeEpsilon) dx = std::copysign(kSlopeEpsilon, dx);
  float s = dy / dx;
  // Tested before the clamp, because clamp lets a NaN through and it would reach the impulse.
  if (std::isnan(s)) return 0.f;
  return std::clamp(s, -kMaxSlope, kMaxSlope);
}

// Makes a drop at scale 0 that waits a random moment before it flies, so one burst does not leave
// all at once. The slope is fixed now; moving the finger during the wait does not turn the drop.
void Repair_Shower::makeDrop(engine::SceneObject* nozzle) {
  engine::Random& random = world().random();
  engine::SceneObject* drop = object().addChild("water");
  drop->setLocalScale(0.f);
  drop->setLocalPosition(engine::Vec3{nozzle->localPosition().xy(), 0.f});
  float headAngle = _showerHeadObj ? _showerHeadObj->localRotationZ() : 0.f;
  drop->setLocalRotationZ(headAngle + random.realClosed(-kDropTurnJitter, kDropTurnJitter) + 90.f);
  float x = random.realClosed(-kDropAimJitter, kDropAimJitter);
  float y = random.realClosed(-kDropAimJitter, kDropAimJitter);
  float s = dropSlope(drop->localPosition().xy(), _touchPos + engine::Vec2{x, y});
  auto* renderer = drop->addComponent<engine::SpriteRenderer>();
  renderer->sprite = waterSprite;
  renderer->sortingOrder = kDropOrder;

  engine::Ref<engine::SceneObject> dropRef = drop;
  // The drop can be destroyed while it waits, hence the reference and the check.
  after(random.realClosed(0.f, kDropDelayMax), [dropRef, s] {
    engine::SceneObject* d = dropRef.get();
    if (!d) return;
    d->setLocalScale(kDropScale);
    // The body is added only at launch, so physics does not move the drop before that.
    auto* body = d->addComponent<engine::PhysicsBody>();
    body->gravityScale = kDropGravityScale;
    body->angularDrag = 0.f;
    // The sideways push is the same for each drop and the slope sets the upward part: 0.5 gives
    // half of kDropImpulse upward, a negative slope sends the drop down.
    body->addImpulse({kDropImpulse, kDropImpulse * s});
    body->addAngularImpulse(kDropTorqueImpulse);
  }).setTarget(drop);
  _waterObjList.emplace_back(drop);
}

// Sorts out the drops at each physics step, dropping references whose object is gone. Nothing
// called from inside the erase_if may add to _waterObjList, as it is being walked.
void Repair_Shower::onFixedUpdate() {
  if (Util::getInstance().isPause || _subStep != 1) return;
  std::erase_if(_waterObjList, [this](const engine::Ref<engine::SceneObject>& ref) {
    engine::SceneObject* drop = ref.get();
    if (!drop) return true;
    engine::Vec2 p = drop->localPosition().xy();
    if (p.y <= 0.f) {
      world().destroy(drop);
      return true;
    }
    // The last hit may come in the middle of this pass. The drops after it must leave the
    // remaining bubbles alone and only fall until they are removed at the bottom.
    if (_isWashed) return false;
    for (size_t g = 0; g < showerInfoList.size(); ++g) {
      const auto& bubbles = showerInfoList[g].bubbleList;
      for (size_t b = 0; b < bubbles.size(); ++b) {
        engine::SceneObject* bubble = bubbles[b].get();
        // Bubbles that the soap never raised cannot be washed off.
        if (!bubble || bubble->name() != kAppeared) continue;
        if (engine::distance(bubble->localPosition().xy(), p) > kHitRadius) continue;
        world().destroy(drop);
        hit(g, b);
        // Returns right after the hit, which may have erased an entry from the list these loops
        // walk; one drop therefore hits one bubble at most.
        return true;
      }
    }
    return false;
  });
}

void Repair_Shower::hit(size_t g, size_t b) {
  Shower_Info& group = showerInfoList[g];
  engine::SceneObject* bubble = group.bubbleList[b].get();
  bubble->setLocalRotationZ(bubble->localRotationZ() + kHitTurn);
  engine::SpriteRenderer* renderer = rendererOf(bubble);
  // Each hit fades the bubble by the same amount, and it stays in the list until its alpha is down
  // to kWashedAlpha.
  renderer->setAlpha(renderer->alpha() - kHitFade);
  if (renderer->alpha() > kWashedAlpha) return;
  // After the erase, b no longer stands for this bubble; the pointer taken above is what destroys
  // it.
  group.bubbleList.erase(group.bubbleList.begin() + static_cast<std::ptrdiff_t>(b));
  world().destroy(bubble);
  // Tests for equality, so a group counts once, at the moment it comes down to remainCnt. Bubbles
  // washed off it later make the list shorter still but do not count it again.
  if (static_cast<int>(group.bubbleList.size()) != group.remainCnt) return;
  if (++_successCnt == _groupCnt) allWashed();
}

// Reached from the last hit, from allSoaped when there is nothing to rinse, and from startGame
// when there are no groups, so it has to work with no spray running. After the last hit the finger
// is usually still down, and the cleared flags keep it from spraying on.
void Repair_Shower::allWashed() {
  _isWashed = true;
  stopSound(_sndId);
  headBack();
  _isBeginTouch = false;
  _isTouchEnable = false;
  engine::killTweens(MAKE_WATER);
  spraying = false;
  succeed();
}

void Repair_Shower::succeed() {
  // The second delay starts only at the sparkle, so the end comes kSparkleDelay plus kEndDelay
  // after the wash.
  after(kSparkleDelay, [this] {
    playBigSparkle();
    after(kEndDelay, [this] { raiseEnd(); });
  });
}
