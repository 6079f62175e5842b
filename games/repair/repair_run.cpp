/*
 * Plays the closing drive, in which the ground scrolls to the left while the vehicle stays at a
 * fixed x. setCar builds the scene and lets the frames run, and startGame then opens touch and
 * ramps up the speed. beforeTouch moves the ground each frame, swaps course pieces by the distance
 * scrolled and ends the run at the finish mark. A jump goes from setJump through armLanding to
 * endJump, with _isJump blocking taps meanwhile. _boostSpeedVal scales hills and ground alike, and
 * _carIdx picks the vehicle in play.
 */
#include "games/repair/repair_run.h"

#include <algorithm>
#include <array>

#include "core/bling_bling.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/text.h"
#include "games/repair/repair_run_collider.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"

// MAX_CNT can be set from content. It is the number of the finish piece, and the item list has
// three entries for the odd pieces before it: 6 or 7 uses them up on pieces 1, 3 and 5, while 8
// would leave piece 7 without an item.
RUMO_COMPONENT(Repair_Run) {
  type.field("MAX_CNT", &Repair_Run::MAX_CNT);
}

namespace {

constexpr const char* kFinishKind = "5";
// Has to equal the number of entries in _groundKindIdxList, since makeGround indexes that list by
// the remainder of this number.
constexpr int kOrdinaryKinds = 4;
constexpr int kThemeCount = 5;
constexpr int kSectionStars = 7;
constexpr int kUpStarSlot = 4;  // in the middle section, between two empty slots

}  // namespace

void Repair_Run::onCreate() {
  initFrame();
  _isSoundEnabled = true;
  _soundDict.clear();
  _groundKindIdxList.clear();
  starObjList.clear();
  _itemKindList.clear();
  _isFinish = _isBomb = _isJump = _isBlink = false;
  _carIdx = 0;
  _groundCnt = 0;
  _successCnt = 0;
  // Negative means no boost is running; beforeTouch calls boostFrame just while this is above
  // zero.
  _boostTime = -1.f;
  _isUpdateEnable = false;
}

// --- set-up -------------------------------------------------------------------------------------

void Repair_Run::setCar() {
  // Has to come first: it empties _carObjList, which the loop below fills, and sets _prefabsObj,
  // which prefab() searches.
  setRepairGame();
  engine::SceneObject* holder = object().findChild("Car");
  if (!holder) {
    logContent("no vehicle holder \"Car\" under \"" + object().name() + "\"");
    // Leaves _isUpdateEnable false, so beforeTouch does nothing for a scene without vehicles.
    return;
  }
  _holderObj = holder;
  for (const char* name : {"1", "2", "3"}) {
    engine::SceneObject* car = holder->findChild(name);
    if (!car) logContent(std::string("the vehicle holder has no \"") + name + "\"");
    // A missing vehicle still takes its place as an empty reference, so the indexes hold: 0 for
    // the ordinary vehicle, 1 for the boost, 2 for the one shown at the finish.
    _carObjList.emplace_back(car);
  }
  for (size_t i = 0; i < 2; ++i)
    if (engine::SceneObject* car = _carObjList[i].get())
      if (auto* contact = car->getComponent<Repair_Run_Collider>()) contact->runGame = this;
  if (engine::SceneObject* boost = _carObjList[1].get()) {
    engine::SkeletonAnimation* skeleton = skeletonOf(boost);
    if (skeleton)
      skeleton->onComplete.add(this,
                               [this](const engine::TrackEvent& e) { boostAnimationComplete(e); });
    boost->setActive(false);
    // With the object already inactive this shows nothing yet; it leaves the renderer on for when
    // the boost vehicle is activated.
    if (skeleton) skeleton->rendererEnabled = true;
  }
  _isUpdateEnable = true;
}

void Repair_Run::setRepairGame() {
  // Bomb and spring in some order, the boost paired with the first of them: the boost is the
  // first or second item, never the last.
  std::array<std::string, 2> first{"bomb", "jump"};
  GameScene::suffle(first);
  std::array<std::string, 2> second{"boost", first[0]};
  GameScene::suffle(second);
  // If first comes out as jump, bomb and second as jump, boost, the list is jump, boost, bomb.
  // makeItem takes from the front, so these land on pieces 1, 3 and 5.
  _itemKindList = {second[0], second[1], first[1]};

  _prefabsObj = object().findChild("Prefabs");
  // The record and the gauge become siblings of this object, not children, so the scale that
  // updateZoom sets on this object leaves them alone.
  engine::SceneObject* beside = object().parent();
  _recordObj = makeFromPrefab(prefab("Record"), beside, "Record", kRecordPosition, {1, 1, 1});
  _gageObj = makeFromPrefab(prefab("Gage"), beside, "Gage", {0, 0}, {1, 1, 1});
  if (engine::SceneObject* record = _recordObj.get()) {
    _recordStar = record->findChild("star");
    engine::SceneObject* text = record->findChild("Text");
    _recordText = text ? text->getComponent<engine::ui::Text>() : nullptr;
  }
  if (engine::SceneObject* gage = _gageObj.get()) _gageCircle = gage->findChild("circle");
  _carObjList.clear();

  // Drawn once for the three layers, so that they come from the same theme.
  int theme = world().random().intClosed(1, kThemeCount);
  _bgObj = object().findChild("Bg");
  for (const char* layer : {"Down", "Up", "Mountain"}) {
    engine::SceneObject* source = prefab(std::string("Bg/") + layer + "/" + std::to_string(theme));
    auto* from = source ? source->getComponent<engine::SpriteRenderer>() : nullptr;
    engine::SceneObject* shown = _bgObj ? _bgObj->findChild(layer) : nullptr;
    if (!from || !shown) {
      logContent(std::string("no background layer ") + layer);
      continue;
    }
    // Both halves get the same sprite, which is what lets scrollHills jump back by one width
    // without a visible seam.
    for (const char* part : {"1", "2"})
      if (engine::SceneObject* o = shown->findChild(part))
        if (auto* renderer = o->getComponent<engine::SpriteRenderer>())
          renderer->sprite = from->sprite;
  }
  _mountainObj = _bgObj ? _bgObj->findChild("Mountain") : nullptr;
  // Read after the theme's sprite is in place, because this width is the distance at which
  // scrollHills wraps.
  if (engine::SceneObject* m = _mountainObj.get())
    if (engine::SceneObject* one = m->findChild("1"))
      if (auto* renderer = one->getComponent<engine::SpriteRenderer>();
          renderer && renderer->sprite)
        _mountainWidth = renderer->sprite->rect().width;

  _groundObj = object().findChild("Ground");
  _groundKindIdxList = {1, 2, 3, 4};
  // The kinds and the items have to be ready before the first makeGround, which draws on both. Two
  // calls lay pieces 0 and 1, so _groundCnt is 2 when recyclePieces starts counting.
  GameScene::suffle(_groundKindIdxList);
  makeGround();
  makeGround();
  loadClips(RepairCommonAssets("Run", typeName()),
            {"narr_run", "snd_bomb", "snd_jump", "snd_move", "snd_rotate", "snd_run_spring",
             "snd_run_star_big", "snd_run_star_small", "snd_run_tire"});
}

// A missing template is logged and comes back as null, which makeFromPrefab accepts, so callers
// can nest the two and check just the final result.
engine::SceneObject* Repair_Run::prefab(const std::string& path) const {
  engine::SceneObject* prefabs = _prefabsObj.get();
  engine::SceneObject* found = prefabs ? prefabs->find(path) : nullptr;
  if (!found) logContent("no template \"Prefabs/" + path + "\"");
  return found;
}

engine::SceneObject* Repair_Run::makeFromPrefab(engine::SceneObject* source,
                                                engine::SceneObject* parent,
                                                const std::string& name, engine::Vec2 position,
                                                engine::Vec3 scale) {
  if (!source || !parent) return nullptr;
  return engine::instantiate(*source, parent,
                             {.active = true,
                              .name = name,
                              .localPosition = engine::Vec3{position, 0.f},
                              .localScale = scale});
}

// --- the course ---------------------------------------------------------------------------------

void Repair_Run::makeGround() {
  // The piece number sets its place, its name and its kind. Number 5 takes the second shuffled
  // kind, as 5 % 4 is 1, and number MAX_CNT is the finish piece, which gets no stars or items.
  // recyclePieces and makeStar look for these names.
  int n = _groundCnt;
  std::string kind =
      n == MAX_CNT ? kFinishKind
                   : std::to_string(_groundKindIdxList[static_cast<size_t>(n % kOrdinaryKinds)]);
  engine::SceneObject* piece =
      makeFromPrefab(prefab("Ground/" + kind), _groundObj.get(), std::to_string(n),
                     {static_cast<float>(n) * kPieceLength, 0.f}, {1, 1, 1});
  if (piece && n < MAX_CNT) {
    makeStar(piece);
    if (n % 2 == 1) makeItem(piece);
  }
  // Counts up even when the piece could not be made, so the loop in recyclePieces still comes to
  // an end.
  _groundCnt = n + 1;
}

void Repair_Run::makeStar(engine::SceneObject* groundObj) {
  engine::SceneObject* source = prefab("star");
  if (!source || !groundObj) return;
  // The outer sections hold 7 stars each. The middle one drops slots 3 and 5 and names slot 4
  // "star_up", leaving 5, so a piece carries 19 stars and piece 0, without its first section, 12.
  for (int section = 0; section < 3; ++section) {
    if (section == 0 && groundObj->name() == "0") continue;  // where the vehicle starts
    for (int slot = 1; slot <= kSectionStars; ++slot) {
      bool middle = section == 1;
      if (middle && (slot == kUpStarSlot - 1 || slot == kUpStarSlot + 1)) continue;
      const char* name = middle && slot == kUpStarSlot ? "star_up" : "star";
      float x = static_cast<float>(section) * kSectionLength + static_cast<float>(slot) * kStarStep;
      engine::SceneObject* star =
          makeFromPrefab(source, groundObj, name, {x, kStarDropY}, {kStarScale, kStarScale, 1.f});
      if (!star) continue;
      // Gives the star's contact component its way back to this run.
      if (auto* contact = star->getComponent<Repair_Run_Collider>()) contact->runGame = this;
      starObjList.emplace_back(star);
    }
  }
}

void Repair_Run::makeItem(engine::SceneObject* groundObj) {
  if (_itemKindList.empty()) {
    logContent("no item left for the piece " + groundObj->name());
    return;
  }
  // Copied out before the erase, which destroys the front element.
  std::string kind = _itemKindList.front();
  _itemKindList.erase(_itemKindList.begin());
  engine::SceneObject* item = makeFromPrefab(prefab("Item/" + kind), groundObj, "item_" + kind,
                                             kItemDrop, {kItemScale, kItemScale, 1.f});
  if (!item) return;
  if (auto* contact = item->getComponent<Repair_Run_Collider>()) contact->runGame = this;
}

void Repair_Run::startGame() {
  playSound("narr_run");
  playSound("snd_move");
  speedUp(1.f, true);
  _isTouchEnable = true;
  _isUpdateEnable = true;
  // The repeating sequence waits before its callback, so the first bird is made here and not
  // kBirdEvery seconds later. The clouds below work the same way.
  makeBird();
  engine::sequence()
      .appendInterval(kBirdEvery)
      .appendCallback([this] { makeBird(); })
      .setLoops(-1)
      .setTarget(&object())
      .setOwner(this);
  makeCloud();
  engine::sequence()
      .appendInterval(kCloudEvery)
      .appendCallback([this] { makeCloud(); })
      .setLoops(-1)
      .setTarget(&object())
      .setOwner(this);
}

void Repair_Run::makeBird() {
  auto& random = world().random();
  int kind = random.intClosed(1, 2);
  float size = random.realClosed(0.8f, 1.2f);
  float y = random.realClosed(400.f, 600.f);
  float wait = random.realClosed(0.f, 1.f);
  // The negative x scale mirrors the picture. A size of 0.8 gives a scale of -80 by 80.
  engine::SceneObject* bird =
      makeFromPrefab(prefab("Bird/" + std::to_string(kind)), _bgObj.get(), "bird", {kBirdStartX, y},
                     {-100.f * size, 100.f * size, 1.f});
  if (!bird) return;
  // The bird is held by a reference, not a raw pointer, so one that is already gone when the
  // flight completes is skipped.
  engine::Ref<engine::SceneObject> ref(bird);
  // The duration is distance over speed, so birds share one pace whatever their size. The start
  // has to lie to the right of the end, or the duration turns negative.
  engine::moveXTo(bird, kBirdEndX, (kBirdStartX - kBirdEndX) / kBirdSpeed)
      .setDelay(wait)
      .onComplete([ref] {
        if (ref) engine::world().destroy(ref.get());
      });
}

void Repair_Run::makeCloud() {
  auto& random = world().random();
  int kind = random.intClosed(1, 3);
  float size = random.realClosed(0.5f, 0.8f);
  float y = random.realClosed(1000.f, 1150.f);
  float wait = random.realClosed(0.f, 1.f);
  engine::SceneObject* cloud =
      makeFromPrefab(prefab("Cloud/" + std::to_string(kind)), _bgObj.get(), "cloud",
                     {kCloudStartX, y}, {100.f * size, 100.f * size, 1.f});
  if (!cloud) return;
  engine::Ref<engine::SceneObject> ref(cloud);
  // Same pattern as the birds: constant pace, a random delay, and removal at the far edge through
  // a checked reference.
  engine::moveXTo(cloud, kCloudEndX, (kCloudStartX - kCloudEndX) / kCloudSpeed)
      .setDelay(wait)
      .onComplete([ref] {
        if (ref) engine::world().destroy(ref.get());
      });
}

void Repair_Run::speedUp(float lastSpeed, bool isUp) {
  if (isUp) {
    _boostSpeedVal += kSpeedStep;
    if (_boostSpeedVal >= lastSpeed) {
      _boostSpeedVal = lastSpeed;
      return;
    }
  } else {
    _boostSpeedVal -= kSpeedStep;
    if (_boostSpeedVal <= lastSpeed) {
      _boostSpeedVal = lastSpeed;
      return;
    }
  }
  // Drops a step still pending from an earlier ramp before queueing this one, so the two do not
  // pull the speed in turn.
  engine::killTweens(SPEED_UP);
  engine::sequence()
      .appendInterval(kSpeedStepSeconds)
      .appendCallback([this, lastSpeed, isUp] { speedUp(lastSpeed, isUp); })
      .setId(SPEED_UP)
      .setOwner(this);
}

// --- each frame ---------------------------------------------------------------------------------

void Repair_Run::beforeTouch() {
  if (!_isUpdateEnable) return;
  float dt = world().time().deltaTime();
  if (_boostTime > 0.f) boostFrame(dt);
  updateZoom();
  // After the finish the vehicle rolls to a new x, which holdCar would undo in each frame; during
  // a bomb its position and tilt are left alone as well.
  if (!_isFinish && !_isBomb) holdCar();
  scrollHills(dt);
  if (engine::SceneObject* ground = _groundObj.get()) {
    engine::Vec3 at = ground->localPosition();
    at.x -= MOVE_SPEED * _boostSpeedVal * dt;
    ground->setLocalPosition(at);
    float scale = ground->localScale().x;
    updateGage(at.x, scale);
    // Runs before checkFinish, which waits until the finish piece has been laid here.
    recyclePieces(at.x, scale);
    checkFinish(at.x, scale);
  }
}

void Repair_Run::updateZoom() {
  engine::SceneObject* car = getCarObj();
  if (!car) return;
  float y = car->localPosition().y;
  float scale;
  // Between the two heights the scale falls evenly from _maxScale to _minScale. With 1 and 0.6 for
  // these, a vehicle halfway up gets 1 + 0.4 * 0.5 * -1 = 0.8.
  if (y < kZoomFrom)
    scale = _maxScale;
  else if (y < kZoomTo)
    scale = std::max(
        _minScale, _maxScale + (_maxScale - _minScale) * (y - kZoomFrom) / -(kZoomTo - kZoomFrom));
  else
    return;  // high in the sky the zoom stays where it is
  engine::Vec3 now = object().localScale();
  if (now.x != scale || now.y != scale) object().setLocalScale(engine::Vec3{scale, scale, 1.f});
}

// Pins x and limits the tilt but leaves y to the physics and the jump tweens.
void Repair_Run::holdCar() {
  engine::SceneObject* car = getCarObj();
  if (!car) return;
  engine::Vec3 at = car->localPosition();
  if (at.x != kCarX) car->setLocalPosition(engine::Vec3{kCarX, at.y, at.z});
  float tilt = car->localRotationZ();
  // Turns an angle such as 350 into -10, so that the limit works on both sides of zero.
  if (tilt > 180.f) tilt -= 360.f;
  if (tilt > kMaxTilt)
    car->setLocalRotationZ(kMaxTilt);
  else if (tilt < -kMaxTilt)
    car->setLocalRotationZ(-kMaxTilt);
}

void Repair_Run::scrollHills(float dt) {
  engine::SceneObject* mountain = _mountainObj.get();
  if (!mountain) return;
  engine::Vec3 at = mountain->localPosition();
  at.x -= _boostSpeedVal * MOVE_SPEED * kHillSpeed * dt;
  // Adds a width instead of going back to 0, which keeps the overshoot: with a width of 1000,
  // -1003 becomes -3 and the scroll stays even.
  if (at.x < -_mountainWidth) at.x += _mountainWidth;
  mountain->setLocalPosition(at);
}

void Repair_Run::updateGage(float groundX, float groundScale) {
  engine::SceneObject* circle = _gageCircle.get();
  if (!circle) return;
  engine::Vec3 at = circle->localPosition();
  float course = static_cast<float>(MAX_CNT) * kPieceLength * groundScale + kGageExtra;
  // The ground's x falls from 0, so -groundX / course is the share of the course covered: 0 puts
  // the marker at kGageStart, one half puts it half of kGageLength further on.
  at.x = -groundX / course * kGageLength + kGageStart;
  circle->setLocalPosition(at);
}

// With _groundCnt at 2 the limit is one scaled piece length: once the ground has passed it, piece
// 0 is destroyed and piece 2 laid. The count is then 3 and the limit two lengths. It stops once
// the finish piece exists. The caller has checked that the ground is there.
void Repair_Run::recyclePieces(float groundX, float groundScale) {
  engine::SceneObject* ground = _groundObj.get();
  bool recycled = false;
  // Each piece length scrolled: the piece behind goes and the next comes, so two exist.
  while (_groundCnt <= MAX_CNT &&
         groundX < static_cast<float>(1 - _groundCnt) * kPieceLength * groundScale) {
    if (engine::SceneObject* behind = ground->findChild(std::to_string(_groundCnt - 2)))
      world().destroy(behind);
    makeGround();
    recycled = true;
  }
  // Clears out references to stars that went with their piece, so the list does not grow along the
  // course.
  if (recycled) std::erase_if(starObjList, [](const auto& star) { return !star; });
}

void Repair_Run::checkFinish(float groundX, float groundScale) {
  // A count above MAX_CNT means the finish piece is laid, and _isFinish lets the ending start
  // once.
  if (_groundCnt <= MAX_CNT || _isFinish) return;
  // Here _groundCnt - 1 equals MAX_CNT, so with 6 the mark lies six scaled piece lengths plus the
  // scaled offset from the start.
  float mark =
      static_cast<float>(_groundCnt - 1) * kPieceLength * groundScale + kFinishOffset * groundScale;
  if (groundX > -mark) return;
  _isFinish = true;
  // A pending ramp step would otherwise raise the speed again after it is set to 0.
  engine::killTweens(SPEED_UP);
  _boostSpeedVal = 0.f;  // everything stands at once
  engine::SceneObject* car = _carObjList.empty() ? nullptr : _carObjList[0].get();
  if (!car) {
    // Without a vehicle to roll the step still has to end, so finish() is called directly.
    finish();
    return;
  }
  // The roll belongs to the run, not to the vehicle: a landing in this second kills the
  // vehicle's tweens, and the run must still finish.
  engine::Ref<engine::SceneObject> ref(car);
  engine::tweenTo([ref] { return ref ? ref->localPosition().x : 0.f; },
                  [ref](float x) {
                    if (!ref) return;
                    engine::Vec3 at = ref->localPosition();
                    ref->setLocalPosition(engine::Vec3{x, at.y, at.z});
                  },
                  kFinishX * groundScale, kFinishRollSeconds)
      .setTarget(&object())
      .setOwner(this)
      .onComplete([this] { finish(); });
}

void Repair_Run::finish() {
  engine::SceneObject* car = _carObjList.size() > 0 ? _carObjList[0].get() : nullptr;
  engine::SceneObject* cheer = _carObjList.size() > 2 ? _carObjList[2].get() : nullptr;
  // Swaps the ordinary vehicle for the third one, which takes over its x after the roll but keeps
  // its own height.
  if (car) car->setActive(false);
  if (cheer) {
    cheer->setActive(true);
    if (car) {
      engine::Vec3 at = cheer->localPosition();
      cheer->setLocalPosition(engine::Vec3{car->localPosition().x, at.y, at.z});
    }
  }
  for (int i = 0; i < kFinishJumpSounds; ++i) playResource(kJumpSound, static_cast<float>(i));
  // The big sparkle of every step, here on the vehicle holder.
  if (engine::SceneObject* holder = carHolder()) {
    engine::SceneObject* bling = holder->addChild("Bling");
    bling->addComponent<BlingBling>()->playBlingBling(
        ClosingSparkle::kCentre, ClosingSparkle::kSize, ClosingSparkle::kType,
        ClosingSparkle::kSortingOrder, ClosingSparkle::kScale, 0.f, 1.f);
  }
  // Comes last, once the cheering vehicle and the sparkle are in place.
  raiseEnd();
}

// --- the vehicle --------------------------------------------------------------------------------

engine::SceneObject* Repair_Run::getCarObj() const {
  if (_carIdx < 0 || static_cast<size_t>(_carIdx) >= _carObjList.size()) return nullptr;
  return _carObjList[static_cast<size_t>(_carIdx)].get();
}

engine::SceneObject* Repair_Run::carHolder() const {
  // Uses the stored reference because the holder's name changes during a jump, so a search for
  // "Car" could fail.
  return _holderObj.get();
}

engine::SkeletonAnimation* Repair_Run::skeletonOf(engine::SceneObject* obj) {
  return obj ? obj->getComponent<engine::SkeletonAnimation>() : nullptr;
}

void Repair_Run::touchBegan() {
  // A tap during a jump is dropped, so jumps cannot be stacked; endJump opens the way for the next
  // one.
  if (_isBomb || _isJump || _isFinish) return;
  setJump(false);
}

void Repair_Run::setJump(bool isSky) {
  _isJump = true;
  if (!isSky) playResource(kJumpSound);
  engine::SceneObject* car = getCarObj();
  if (!car) return;
  if (auto* body = car->getComponent<engine::PhysicsBody>()) {
    // Speed, spin and gravity are cleared so that the tween alone moves the vehicle upwards.
    // armLanding gives the gravity back.
    body->setVelocity({0.f, 0.f});
    body->setAngularVelocity(0.f);
    body->gravityScale = 0.f;
  }
  car->setLocalRotationZ(kJumpAngle);
  float y = car->localPosition().y;
  if (!isSky) {
    engine::sequence()
        .append(engine::moveYTo(car, y + kJumpHeight, kJumpSeconds))
        .appendCallback([this] { armLanding(); })
        .setTarget(car)
        .setOwner(this);
    return;
  }
  // Just the ordinary vehicle climbs to the star. For another one armLanding at once restores the
  // gravity cleared above.
  if (_carIdx != 0) {
    armLanding();
    return;
  }
  // The spring: the big star waits high ahead and scrolls towards the climbing vehicle.
  engine::SceneObject* holder = carHolder();
  engine::SceneObject* source = prefab("star");
  auto* look = source ? source->getComponent<engine::SpriteRenderer>() : nullptr;
  if (holder && look) {
    engine::SceneObject* star = holder->addChild("Star");
    auto* renderer = star->addComponent<engine::SpriteRenderer>();
    renderer->sprite = look->sprite;
    renderer->sortingOrder = kSkyStarOrder;
    star->setLocalScale(engine::Vec3{kSkyStarScale, kSkyStarScale, 1.f});
    // Placed in the holder's space first, where the vehicle's x is measured, and then handed to
    // the ground, whose scrolling carries it along.
    star->setLocalPosition(engine::Vec2{car->localPosition().x + kSkyStarAhead, kSkyHeight});
    if (engine::SceneObject* ground = _groundObj.get()) star->setParent(ground, true);
    _skyStar = star;
  }
  // The vehicle is the target of this sequence, so when endJump kills the vehicle's tweens, the
  // steps still to come are dropped too.
  engine::sequence()
      .append(engine::moveYTo(car, kSkyHeight, kSkyClimbSeconds))
      .appendInterval(kSkyHoverSeconds)
      .appendCallback([this] { skyJumpBonus(); })
      .appendInterval(kSkyFallDelay)
      .appendCallback([this] { armLanding(); })
      .setTarget(car)
      .setOwner(this);
}

void Repair_Run::armLanding() {
  engine::SceneObject* car = getCarObj();
  // The holder keeps this name until endJump sets "Car" again.
  if (engine::SceneObject* holder = carHolder()) holder->setName("Car_jump");
  if (!car) return;
  if (auto* body = car->getComponent<engine::PhysicsBody>()) body->gravityScale = _gravityScale;
  // A vehicle already on the ground hears no new contact: it has landed now.
  if (touchesGround(car)) endJump();
}

bool Repair_Run::touchesGround(engine::SceneObject* car) const {
  for (auto* collider : car->getComponents<engine::Collider>()) {
    // Triggers on either side are passed over, so just a solid contact with an object of the
    // ground's name counts as standing.
    if (collider->isTrigger) continue;
    for (engine::Collider* other : collider->touching())
      if (!other->isTrigger && other->object().name() == Repair_Run_Collider::kGroundName)
        return true;
  }
  return false;
}

void Repair_Run::endJump() {
  // Covers both vehicles that can jump, not just the one in play, so no tween is left to lift the
  // other. Calling it again without a jump changes nothing further.
  for (size_t i = 0; i < 2 && i < _carObjList.size(); ++i)
    if (engine::SceneObject* car = _carObjList[i].get()) engine::killTweens(car);
  if (engine::SceneObject* holder = carHolder()) holder->setName("Car");
  _isJump = false;
}
