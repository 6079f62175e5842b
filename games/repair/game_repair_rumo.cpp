/*
 * Runs a hammer game as one step of the repair visit: characters and fakes appear in the windows,
 * and kGoal catches end the scene. makeOwnStep gathers the windows and a shuffled pool of
 * controllers; startOwnStep then starts an endless spawner that fills at most one free window at a
 * time. A window's state is the name of its character object: spawns, tween callbacks and hammer
 * blows write it, and the spawner and the hammer read it to decide what may happen. Window tweens
 * share an id per window, so a blow can stop the current life before it starts its own ending.
 */
#include "games/repair/game_repair_rumo.h"

#include "core/bling_bling.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(GameRepairRumo) {
  type.field("soundObject", &GameRepairRumo::soundObject)
      .field("panel", &GameRepairRumo::panel)
      .field("gameObjPrefabList", &GameRepairRumo::gameObjPrefabList)
      .field("characterAnimatorList", &GameRepairRumo::characterAnimatorList)
      .field("fakeSprite", &GameRepairRumo::fakeSprite)
      .field("xSprite", &GameRepairRumo::xSprite)
      .field("effectSprite", &GameRepairRumo::effectSprite)
      .field("numberSpriteList", &GameRepairRumo::numberSpriteList)
      .field("carObj", &GameRepairRumo::carObj)
      .method("startGame", &GameRepairRumo::startGame);
}

namespace {

void destroy(const engine::Ref<engine::SceneObject>& obj) {
  // The handle is looked up only when the fade is over; if it is empty by then, nothing happens.
  if (engine::SceneObject* o = obj.get()) engine::World::current().destroy(o);
}

}  // namespace

GameRepairRumo::GameRepairRumo() : RepairGameFrame(RepairGameTable::named("RepairRumo")) {}

// --- the play --------------------------------------------------------------------------------

void GameRepairRumo::resetPlay() {
  // makeOwnStep only appends to these three lists, so without the clearing a replay would hold
  // each window, controller and position twice.
  _windowObjList.clear();
  _controllerList.clear();
  _hammerEffectPosList.clear();
  _hammerObj.reset();
  _wumiAnimation.reset();
  _isSceneDone = false;
}

void GameRepairRumo::makeOwnStep(int step) {
  if (step != kWhackStep) return;
  engine::SceneObject* windows = stepChild("Window");
  for (int n = 1; n <= kWindowCnt; ++n) {
    // The lookup works only with the authored name: the rename below turns the name into the
    // window's state, and "Character" no longer finds the object.
    engine::SceneObject* c = windows ? windows->find(std::to_string(n) + "/Character") : nullptr;
    if (c)
      c->setName(kEmpty);
    else
      logContent("window " + std::to_string(n) + " has no \"Character\"");
    // A missing character is stored as an empty entry, so that index w still means window w + 1
    // and matches the effect position at w.
    _windowObjList.emplace_back(c);
  }
  // Every character twice: each copy can be caught once.
  for (const auto& controller : characterAnimatorList) {
    if (!controller) continue;
    // Three controllers, for example, give a pool of six. A catch takes one copy out for the rest
    // of the play.
    _controllerList.push_back(controller);
    _controllerList.push_back(controller);
  }
  GameScene::suffle(_controllerList);
  // Filled row by row from the top: with n values in kHammerX, window w takes row w / n and column
  // w % n. The subtraction turns a distance from the top edge into a height from the bottom.
  for (float fromTop : kHammerFromTop)
    for (float x : kHammerX) _hammerEffectPosList.push_back({x, _designSize.y - fromTop});
  _hammerObj = stepChild("Hammer");
  engine::SceneObject* wumi = stepChild("wumi_spine");
  _wumiAnimation = wumi ? wumi->getComponent<engine::SkeletonAnimation>() : nullptr;
}

void GameRepairRumo::startOwnStep(int step) {
  if (step != kWhackStep) return;
  // The callback stands before the interval, so the first window fills at once. The loop has no
  // end of its own; sceneDone stops it through MAKE_CHARACTER.
  engine::sequence()
      .appendCallback([this] { makeCharacter(); })
      .appendInterval(kSpawnEvery)
      .setLoops(-1)
      .setId(MAKE_CHARACTER)
      .setTarget(stepObj())
      .setOwner(this);
  playSound("narr_5");
}

// --- the windows -----------------------------------------------------------------------------

engine::SceneObject* GameRepairRumo::character(int w) const {
  // A bad index and a window without a character both give null, so the helpers built on this need
  // only one check.
  if (w < 0 || w >= static_cast<int>(_windowObjList.size())) return nullptr;
  return _windowObjList[static_cast<size_t>(w)].get();
}

std::string GameRepairRumo::windowState(int w) const {
  engine::SceneObject* c = character(w);
  return c ? c->name() : std::string();
}

void GameRepairRumo::setState(int w, const char* state) {
  if (engine::SceneObject* c = character(w)) c->setName(state);
}

engine::SpriteRenderer* GameRepairRumo::spriteOf(int w) const {
  engine::SceneObject* c = character(w);
  engine::SceneObject* sprite = c ? c->findChild("sprite") : nullptr;
  return sprite ? sprite->getComponent<engine::SpriteRenderer>() : nullptr;
}

engine::Animator* GameRepairRumo::animatorOf(int w) const {
  engine::SceneObject* c = character(w);
  engine::SceneObject* sprite = c ? c->findChild("sprite") : nullptr;
  return sprite ? sprite->getComponent<engine::Animator>() : nullptr;
}

void GameRepairRumo::makeCharacter() {
  // The indices are written out and must match kWindowCnt: with a larger count the rest of the
  // array would be zeros, naming window 0 again.
  std::array<int, kWindowCnt> order{0, 1, 2, 3, 4, 5, 6, 7, 8};
  GameScene::suffle(order);
  auto& random = world().random();
  for (int w : order) {
    // Occupied windows are passed over; if none is free, this round of the spawner adds nothing.
    if (windowState(w) != kEmpty) continue;
    if (random.intClosed(0, 100) > kFakeAbove) {
      spawnFake(w);
      return;
    }
    // With the pool empty and no fake drawn, the loop moves on to the next free window and draws
    // again, so fakes can still appear.
    if (!_controllerList.empty()) {
      spawnCharacter(w);
      return;
    }
  }
}

void GameRepairRumo::spawnFake(int w) {
  // Not checked for null: makeCharacter calls this only for a window whose state read as kEmpty.
  engine::SceneObject* c = character(w);
  c->setLocalPosition(engine::Vec2{0.f, kHiddenY});
  // A character that did not pop up leaves its height scale at 0, which would make the fake
  // invisible.
  c->setLocalScale(engine::Vec3{1.f, 1.f, c->localScale().z});
  setState(w, kMove);
  if (engine::SpriteRenderer* renderer = spriteOf(w)) renderer->sprite = fakeSprite;

  const float stand = world().random().realClosed(kStandMin, kStandMax);
  // The moment the sink begins, counted from the start of the sequence: a stand of 1 s gives
  // kFakeRiseSeconds + 1. The second inserted callback is timed from it.
  const float sinkAt = kFakeRiseSeconds + stand;
  engine::Sequence& rise = engine::sequence();
  // The state is kFake only between the two inserted callbacks. Outside them it is kMove, which
  // the hammer ignores, and kEmpty comes last so that no spawn can take the window while the fake
  // still shows.
  rise.append(engine::moveYTo(c, kRisenY, kFakeRiseSeconds))
      .insertCallback(kFakeHittableAfter, [this, w] { setState(w, kFake); })
      .appendInterval(stand)
      .append(engine::moveYTo(c, kHiddenY, kFakeSinkSeconds))
      .insertCallback(sinkAt + kFakeUnhittableAfter, [this, w] { setState(w, kMove); })
      .appendInterval(kEmptyAfter)
      .appendCallback([this, w] {
        setState(w, kEmpty);
        if (engine::SpriteRenderer* renderer = spriteOf(w)) renderer->sprite = nullptr;
      })
      .setId(WINDOW_ANIMATION + w)
      .setTarget(c)
      .setOwner(this);
}

void GameRepairRumo::spawnCharacter(int w) {
  engine::SceneObject* c = character(w);
  c->setLocalPosition(engine::Vec2{0.f, kRattleY});
  c->setLocalScale(engine::Vec3{1.f, 1.f, c->localScale().z});
  setState(w, kMove);
  // Taking the front needs a pool that is not empty, which makeCharacter has checked. The copy
  // belongs to this window until its life ends or it is caught.
  std::shared_ptr<engine::AnimatorController> controller = _controllerList.front();
  _controllerList.erase(_controllerList.begin());
  if (engine::Animator* animator = animatorOf(w)) {
    animator->setController(controller);
    animator->speed = 0.f;  // frozen until it pops up
  }
  auto& random = world().random();
  const int rattles = random.intClosed(kRattleMin, kRattleMax);
  // Drawn before the rattle starts, though it matters only afterwards: the player sees the same
  // rattle either way.
  const bool popsUp = random.intClosed(0, 100) <= kPopUpAtMost;

  engine::Ref<engine::SceneObject> ref = c;
  auto setY = [ref](float y) {
    return [ref, y] {
      if (engine::SceneObject* o = ref.get()) o->setLocalPosition(engine::Vec2{0.f, y});
    };
  };
  // This runs beside the life sequence below, which waits for the same time: three rattles are six
  // waits of kRattleHalf.
  engine::sequence()
      .appendCallback(setY(kRattleHighY))
      .appendInterval(kRattleHalf)
      .appendCallback(setY(kRattleY))
      .appendInterval(kRattleHalf)
      .setLoops(rattles)
      .setTarget(c)
      .setOwner(this);

  engine::Sequence& life = engine::sequence();
  life.appendInterval(2.f * kRattleHalf * static_cast<float>(rattles)).appendCallback([ref] {
    // Flat and invisible at the risen height, ready to pop up.
    if (engine::SceneObject* o = ref.get()) {
      o->setLocalScale(engine::Vec3{1.f, 0.f, o->localScale().z});
      o->setLocalPosition(engine::Vec2{0.f, kRisenY});
    }
  });
  // Without a pop-up the state stays kMove throughout, so the hammer cannot catch this one; it
  // goes back to the pool after kEmptyAfter.
  if (popsUp) {
    const float stand = random.realClosed(kStandMin, kStandMax);
    // kUp is set only after the elastic growth and taken back before the sink, so the character
    // can be caught for exactly the length of its stand.
    life.appendInterval(kPopUpWait)
        .appendCallback([this, w] {
          if (engine::Animator* animator = animatorOf(w)) animator->speed = 1.f;
          playSound("snd_appear");
        })
        .append(engine::scaleYTo(c, 1.f, kPopUpSeconds)
                    .setEase(engine::Ease::OutElastic, kPopUpAmplitude))
        .appendCallback([this, w] { setState(w, kUp); })
        .appendInterval(stand)
        .appendCallback([this, w] { setState(w, kMove); })
        .append(engine::moveYTo(c, kHiddenY, kSinkSeconds))
        .setId(WINDOW_ANIMATION + w);
  }
  // The lambda holds its own share of the controller, which left the pool at the start and has to
  // be put back from here.
  life.appendInterval(kEmptyAfter)
      .appendCallback([this, w, controller] {
        // Not caught: back to the end of the pool.
        _controllerList.push_back(controller);
        setState(w, kEmpty);
        if (engine::Animator* animator = animatorOf(w)) animator->setController(nullptr);
      })
      .setTarget(c)
      .setOwner(this);
}

// --- the hammer ------------------------------------------------------------------------------

void GameRepairRumo::touchBegan() {
  // The hammer swings and sounds for a tap anywhere in this step, whether or not a window is near.
  if (_step != kWhackStep) return;
  engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  hammerAnimation(p);
  playSound("snd_hammer");
}

void GameRepairRumo::hammerAnimation(engine::Vec2 touchPos) {
  // A swing still running would hide the hammer at its end, in the middle of the new swing.
  if (engine::isTweenRunning(HAMMER_ANIMATION)) engine::killTweens(HAMMER_ANIMATION);
  if (engine::SceneObject* hammer = _hammerObj.get()) {
    hammer->setActive(true);
    hammer->setLocalPosition(touchPos + kHammerOffset);
    // A stopped swing can leave the hammer half turned, so each one starts from zero.
    hammer->setLocalRotationZ(0.f);
    engine::Ref<engine::SceneObject> ref = hammer;
    engine::sequence()
        .append(
            engine::rotateTo(hammer, kHammerTurn, kHammerSeconds).setEase(engine::Ease::OutBack))
        .appendCallback([ref] {
          if (engine::SceneObject* o = ref.get()) o->setActive(false);
        })
        .setId(HAMMER_ANIMATION)
        .setTarget(hammer)
        .setOwner(this);
  }

  for (int w = 0; w < static_cast<int>(_windowObjList.size()); ++w) {
    engine::SceneObject* c = character(w);
    engine::SceneObject* window = c ? c->parent() : nullptr;
    if (!window) continue;
    // The window's own position is measured, not the character's, because the character moves up
    // and down inside it.
    engine::Vec2 q = window->localPosition().xy();
    if (engine::distance(q, touchPos) > kHitRadius) continue;
    const std::string state = c->name();
    if (state == kFake)
      miss(w, q);
    else if (state == kUp)
      hit(w, q);
    // The first window in range takes the blow even when its state allows neither a hit nor a
    // miss, so one tap affects at most one window.
    return;
  }
}

engine::SpriteRenderer* GameRepairRumo::makePicture(const char* name, engine::Vec2 at,
                                                    const std::shared_ptr<engine::Sprite>& sprite,
                                                    int order) {
  engine::SceneObject* step = stepObj();
  // Callers must expect null when there is no step object. Whoever gets a picture also has to
  // remove it; the callers here do so at the end of their fades.
  if (!step) return nullptr;
  engine::SceneObject* obj = step->addChild(name);
  obj->setLocalPosition(at);
  auto* renderer = obj->addComponent<engine::SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->sortingOrder = order;
  return renderer;
}

void GameRepairRumo::miss(int w, engine::Vec2 at) {
  // Leaving kFake at once keeps a second tap from counting as another miss. The old life is
  // stopped next, as its later callbacks would overwrite the state and its moves would compete
  // with the new sink. _successCnt is left as it is.
  setState(w, kMove);
  engine::killTweens(WINDOW_ANIMATION + w);
  engine::SceneObject* c = character(w);
  engine::sequence()
      .appendInterval(kMissWait)
      .append(engine::moveYTo(c, kHiddenY, kMissSinkSeconds))
      .appendInterval(kMissWait)
      .appendCallback([this, w] {
        if (engine::SpriteRenderer* renderer = spriteOf(w)) renderer->sprite = nullptr;
        setState(w, kEmpty);
      })
      .setTarget(c)
      .setOwner(this);
  playResource("Sound/snd_fail");

  // Its scale is left as it comes: the cross grows from nothing.
  engine::SpriteRenderer* cross = makePicture("x", at, xSprite, kCrossOrder);
  if (!cross) return;
  engine::Ref<engine::SceneObject> ref = &cross->object();
  // Growing, settling and fading take 0.1 + 0.2 + 0.2 = 0.5 s, after which the cross is destroyed.
  engine::sequence()
      .append(engine::scaleTo(&cross->object(), kCrossScale, 0.1f))
      .append(engine::scaleTo(&cross->object(), kCrossRest, 0.2f))
      .append(engine::fadeTo(cross, 0.f, 0.2f))
      .appendCallback([ref] { destroy(ref); })
      .setTarget(&cross->object())
      .setOwner(this);
}

void GameRepairRumo::hit(int w, engine::Vec2 at) {
  if (w < static_cast<int>(_hammerEffectPosList.size())) {
    engine::SpriteRenderer* effect = makePicture(
        "effect", _hammerEffectPosList[static_cast<size_t>(w)], effectSprite, kEffectOrder);
    if (effect) {
      effect->object().setLocalScale(kEffectScale);
      engine::Ref<engine::SceneObject> ref = &effect->object();
      engine::sequence()
          .appendInterval(kEffectWait)
          .append(engine::fadeTo(effect, 0.f, kEffectFade))
          .appendCallback([ref] { destroy(ref); })
          .setTarget(&effect->object())
          .setOwner(this);
    }
  }
  if (engine::SceneObject* step = stepObj())
    step->addChild("bling")->addComponent<BlingBling>()->playBlingBling(
        at, kHitSparkleSize, kSmallSparkleType, kSparkleOrder, 1.f, 0.f, 1.f);

  // Its sequence never completes, so the caught copy never returns to the pool.
  setState(w, kKill);
  engine::killTweens(WINDOW_ANIMATION + w);
  if (engine::Animator* animator = animatorOf(w)) animator->setBool("catch", true);
  engine::SceneObject* c = character(w);
  engine::sequence()
      .appendInterval(kCaughtClear)
      .appendCallback([this, w] {
        if (engine::Animator* animator = animatorOf(w)) animator->setController(nullptr);
        if (engine::SpriteRenderer* renderer = spriteOf(w)) renderer->sprite = nullptr;
      })
      .appendInterval(kCaughtEmpty)
      .appendCallback([this, w] { setState(w, kEmpty); })
      .setTarget(c)
      .setOwner(this);

  // Read before the count goes up: the first catch finds 0 and shows the first picture. A list
  // that is too short costs only the picture; the catch still counts.
  if (_successCnt >= 0 && _successCnt < static_cast<int>(numberSpriteList.size())) {
    engine::SpriteRenderer* number =
        makePicture("number", at + kNumberOffset,
                    numberSpriteList[static_cast<size_t>(_successCnt)], kNumberOrder);
    if (number) {
      engine::SceneObject* o = &number->object();
      o->setLocalScale(kNumberScale);
      engine::Ref<engine::SceneObject> ref = o;
      // The number pulses, waits and fades for 0.25 + 0.25 + 0.2 + 0.3 = 1 s in all.
      engine::sequence()
          .append(engine::scaleTo(o, kNumberPulse, 0.25f))
          .append(engine::scaleTo(o, kNumberScale, 0.25f))
          .appendInterval(0.2f)
          .append(engine::fadeTo(number, 0.f, 0.3f))
          .appendCallback([ref] { destroy(ref); })
          .setTarget(o)
          .setOwner(this);
    }
  } else {
    logContent("no number picture for hit " + std::to_string(_successCnt + 1));
  }

  ++_successCnt;
  if (_successCnt >= kGoal) sceneDone();
}

void GameRepairRumo::sceneDone() {
  // A character still up after the goal can be caught too, and each such catch comes back here;
  // without this the cheer and the success would be given again.
  if (_isSceneDone) return;
  _isSceneDone = true;
  playSound("snd_wumi_excited");
  if (engine::SkeletonAnimation* wumi = _wumiAnimation.get()) {
    restartAnimation(wumi, kCheerTrack, "2");
    wumi->onComplete.add(this, [](const engine::TrackEvent& e) {
      // Completions on other tracks arrive here as well, so the track is compared before the jump
      // is sounded.
      if (e.track == kCheerTrack) playResource("Sound/snd_jump", kJumpDelay);
    });
  }
  _isBeginTouch = false;
  _isTouchEnable = false;
  // Stopped before the windows are cleared, so that none of them fills again.
  engine::killTweens(MAKE_CHARACTER);
  for (int w = 0; w < static_cast<int>(_windowObjList.size()); ++w) {
    const std::string state = windowState(w);
    // Caught characters finish their own clearing and those in kUp play out their stand; only
    // moving ones and fakes are dropped here.
    if (state != kMove && state != kFake) continue;
    // The old life has to go first, or it would pull against the drop.
    engine::killTweens(WINDOW_ANIMATION + w);
    engine::moveYTo(character(w), kDropY, kDropSeconds);
  }
  // The step is remembered so that the late sparkle is left out if the game has moved on by then.
  const int s = _step;
  after(kSparkleDelay, [this, s] {
    if (s == _step) playBigSparkle();
  });
  lastSceneSucceeded();
}
