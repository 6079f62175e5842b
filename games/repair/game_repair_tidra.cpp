/*
 * Plays the insect hunt and handles the touches of both own scenes, which the current step and
 * sub-step tell apart. The make call of a step fills the object lists and the start call gives its
 * narration. In the hunt a tap runs from the touch handler to the insect under it; the third tap
 * stops that insect and raises the shared success count, and the last catch locks touch and times
 * the move to the next step. Insects are known by index, the same in the skeleton list, the path
 * list and the tween ids.
 */
#include "games/repair/game_repair_tidra.h"

#include <charconv>
#include <string_view>

#include "core/bling_bling.h"
#include "core/my_skeleton.h"
#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "menus/game_scene.h"

RUMO_COMPONENT(GameRepairTidra) {
  type.field("soundObject", &GameRepairTidra::soundObject)
      .field("panel", &GameRepairTidra::panel)
      .field("gameObjPrefabList", &GameRepairTidra::gameObjPrefabList)
      .field("trashSpriteList", &GameRepairTidra::trashSpriteList)
      .field("carObj", &GameRepairTidra::carObj)
      .method("startGame", &GameRepairTidra::startGame);
}

namespace {

// Not a number, so tapCount would read it as 0; insectTouched therefore tests for it before
// counting.
constexpr const char* kCaught = "end";

// An insect's taps so far, from its name; a name that is no count reads as none.
int tapCount(std::string_view name) {
  int n = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  // The whole name has to be a number: "2" gives 2, while "2a", an empty name, a negative or an
  // overflowing value give 0.
  if (ec != std::errc() || end != name.data() + name.size() || n < 0) return 0;
  return n;
}

// A missing object, child or renderer all end in null, so callers test only the result.
engine::SpriteRenderer* spriteOf(engine::SceneObject* obj, std::string_view child) {
  engine::SceneObject* o = obj ? obj->findChild(child) : nullptr;
  return o ? o->getComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

GameRepairTidra::GameRepairTidra() : RepairGameFrame(RepairGameTable::named("RepairTidra")) {}

float GameRepairTidra::BugPath::seconds() const {
  float total = 0.f;
  if (points.empty() || speed <= 0.f) return total;
  // A round starts where the last one ended, so the first leg is measured from the last point.
  // With points (300,0) and (0,0), speed 300 and pauses 0.5 and 1, a round takes 1 + 0.5 + 1 + 1 =
  // 3.5 seconds.
  engine::Vec2 from = points.back();
  for (size_t k = 0; k < points.size(); ++k) {
    total += engine::distance(from, points[k]) / speed;
    if (k < pauses.size()) total += pauses[k];
    from = points[k];
  }
  return total;
}

// --- the play --------------------------------------------------------------------------------

void GameRepairTidra::resetPlay() {
  // makeInsects appends to these two lists, so leftovers would shift every index away from its
  // BUG_MOVE id.
  _bugAnimationList.clear();
  _bugPathList.clear();
  _trashObjList.clear();
  _trashPosList.clear();
  _bgObj.reset();
  _wumiAnimation.reset();
  _tidraAnimation.reset();
  _murkoAnimation.reset();
  _recycleObj.reset();
  _sketchGame.reset();
  // Left set, this would make huntDone return at once in the next play.
  _isHuntDone = false;
  _isTrashDone = false;
}

void GameRepairTidra::makeOwnStep(int step) {
  if (step == kInsectStep)
    makeInsects();
  else if (step == kWipeStep)
    makeWipe();
}

void GameRepairTidra::startOwnStep(int step) {
  if (step == kInsectStep) {
    playSound("narr_2");
  } else if (step == kWipeStep) {
    if (SketchGame* board = _sketchGame.get()) board->setDrawEnable(true);
    playSound("narr_5_1");
  }
}

void GameRepairTidra::touchBegan() {
  const engine::Vec2 p = Util::getInstance().getTouchPos(panel.get());
  if (_step == kInsectStep) {
    insectTouched(p);
  } else if (_step == kWipeStep && _subStep == 0) {
    // A return still under way would compete with the finger for Tidra's position.
    if (engine::isTweenRunning(TIDRA_BACK)) engine::killTweens(TIDRA_BACK);
    restartAnimation(_tidraAnimation.get(), kTidraTrack, "2");
    // Moves and lifts count only after a touch that began during the rubbing.
    _isBeginTouch = true;
    tidraToFinger();
  } else if (_step == kWipeStep) {
    trashTouched(p);
  }
}

void GameRepairTidra::touchMoved() {
  if (_step == kWipeStep && _subStep == 0 && _isBeginTouch) tidraToFinger();
}

void GameRepairTidra::touchEnded() {
  if (_step != kWipeStep || _subStep != 0 || !_isBeginTouch) return;
  _isBeginTouch = false;
  tidraBack();
}

// Each call starts its own sequence, so delays count from the call and do not add up from one call
// to the next.
engine::Sequence& GameRepairTidra::inStep(float seconds, std::function<void()> fn) {
  engine::SceneObject* step = stepObj();
  return engine::sequence()
      .appendInterval(seconds)
      .appendCallback(std::move(fn))
      .setTarget(step ? step : &object())
      .setOwner(this);
}

void GameRepairTidra::sparkle(engine::Vec2 at, engine::Vec2 size, int type, float scale) {
  engine::SceneObject* step = stepObj();
  if (!step) return;
  step->addChild("bling")->addComponent<BlingBling>()->playBlingBling(at, size, type, kSparkleOrder,
                                                                      scale, 0.f, 1.f);
}

// --- the insect hunt -------------------------------------------------------------------------

std::vector<engine::Vec2> GameRepairTidra::gridCells() const {
  std::vector<engine::Vec2> cells;
  // Half the space between the margins: a design size of 1280 by 720 gives a pitch of 490 by 260,
  // so columns at 150, 640 and 1130 and rows at 100, 360 and 620.
  const engine::Vec2 pitch = (_designSize - kGridMargin * 2.f) * 0.5f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      cells.push_back(kGridMargin + engine::Vec2{pitch.x * static_cast<float>(i),
                                                 pitch.y * static_cast<float>(j)});
  return cells;
}

void GameRepairTidra::makeInsects() {
  _bgObj = stepChild("Bg");
  std::vector<engine::Vec2> cells = gridCells();
  // Insect a then takes cell a of the mixed list, so no two insects start on the same cell.
  GameScene::suffle(cells);
  engine::SceneObject* bugs = stepChild("Bug");
  auto& random = world().random();
  for (int a = 0; a < kBugCnt; ++a) {
    engine::SceneObject* o = bugs ? bugs->findChild(std::to_string(a + 1)) : nullptr;
    auto* skeleton = o ? o->getComponent<engine::SkeletonAnimation>() : nullptr;
    // Both lists get an entry even when the skeleton is missing, which keeps index i on the same
    // insect everywhere.
    _bugAnimationList.emplace_back(skeleton);
    _bugPathList.emplace_back();
    if (!skeleton) {
      logContent("no insect skeleton \"Bug/" + std::to_string(a + 1) + "\"");
      continue;
    }
    if (!o->getComponent<MySkeleton>()) o->addComponent<MySkeleton>();
    const engine::Vec2 own = cells[static_cast<size_t>(a)];
    o->setLocalPosition(own);
    // The name was the lookup key until here and is the tap count from now on. Left as "2", it
    // would make the first tap count as the third.
    o->setName("0");

    // Every random value of the way is drawn here, once: each round walks the same way.
    BugPath& path = _bugPathList.back();
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      if (c == a) continue;
      const float dx = static_cast<float>(random.intHalfOpen(kOffsetXMin, kOffsetXMax));
      const float dy = static_cast<float>(random.intHalfOpen(kOffsetYMin, kOffsetYMax));
      path.points.push_back(cells[static_cast<size_t>(c)] + engine::Vec2{dx, dy});
    }
    GameScene::suffle(path.points);
    // Added after the mixing so that it stays last and without offset: the round ends exactly
    // where it began, and the loop restarts without a jump.
    path.points.push_back(own);
    // At least 300, so the division below never meets zero; 600 units at speed 300 take 2 seconds.
    path.speed = static_cast<float>(random.intHalfOpen(kSpeedMin, kSpeedMax));

    engine::Sequence& walk = engine::sequence();
    engine::Vec2 from = own;
    for (const engine::Vec2& to : path.points) {
      path.pauses.push_back(random.realClosed(kPauseMin, kPauseMax));
      walk.append(engine::moveTo(o, to, engine::distance(from, to) / path.speed))
          .appendInterval(path.pauses.back());
      from = to;
    }
    // Each insect has its own id so that a catch stops only its walk. The enum leaves five ids
    // before NEXT; a larger kBugCnt needs more room there.
    walk.setLoops(-1).setId(BUG_MOVE + a).setTarget(o).setOwner(this);
  }
}

void GameRepairTidra::insectTouched(engine::Vec2 p) {
  for (int i = 0; i < static_cast<int>(_bugAnimationList.size()); ++i) {
    engine::SkeletonAnimation* skeleton = _bugAnimationList[static_cast<size_t>(i)].get();
    if (!skeleton) continue;
    engine::SceneObject& o = skeleton->object();
    // A caught insect may still be fading here; skipping it lets the tap reach another one within
    // the radius.
    if (o.name() == kCaught) continue;
    const engine::Vec2 at = o.localPosition().xy();
    if (engine::distance(at, p) > kTouchRadius) continue;

    const int taps = tapCount(o.name()) + 1;
    o.setName(std::to_string(taps));
    // Worked out from the total, not from the present alpha: 0.8, 0.6, then 0.4 at the third tap.
    if (auto* fade = o.getComponent<MySkeleton>())
      fade->fadeTo(1.f - kTapFade * static_cast<float>(taps), 0.f);
    sparkle(at, kSmallSparkleSize, kSmallSparkleType, 1.f);
    if (taps >= kTapsToCatch) insectCaught(i);
    // One touch counts for one insect, the first in list order, even where several overlap.
    return;
  }
}

// The skeleton has to be alive; insectTouched has checked it before calling.
void GameRepairTidra::insectCaught(int i) {
  engine::SkeletonAnimation* skeleton = _bugAnimationList[static_cast<size_t>(i)].get();
  engine::killTweens(BUG_MOVE + i);
  restartAnimation(skeleton, kCatchTrack, "2", false);
  engine::Ref<engine::SceneObject> insect = &skeleton->object();
  skeleton->onComplete.add(this, [insect](const engine::TrackEvent& e) {
    // Another track that completes must not start the fade, or the insect would vanish before its
    // catch has played.
    if (e.track != kCatchTrack) return;
    if (engine::SceneObject* o = insect.get())
      if (auto* fade = o->getComponent<MySkeleton>()) fade->fadeTo(0.f, kCatchFade);
  });
  // Closes the insect to taps right away, while its catch animation and fade still run.
  skeleton->object().setName(kCaught);
  ++_successCnt;
  if (_successCnt >= kBugCnt) huntDone();
}

void GameRepairTidra::huntDone() {
  if (_isHuntDone) return;
  _isHuntDone = true;
  _isBeginTouch = false;
  _isTouchEnable = false;
  engine::Ref<engine::SceneObject> bg = _bgObj;
  if (engine::SpriteRenderer* clean = spriteOf(bg.get(), "clean")) clean->setAlpha(0.f);
  // Kept now, so that the later request names the step the hunt ended in.
  const int s = _step;
  // The picture turns clean, then the sparkle, then the next step.
  inStep(kCleanWait, [bg] {
    if (engine::SpriteRenderer* dirty = spriteOf(bg.get(), "dirty"))
      engine::fadeTo(dirty, 0.f, kCleanFade);
    if (engine::SpriteRenderer* clean = spriteOf(bg.get(), "clean"))
      engine::fadeTo(clean, 1.f, kCleanFade);
  });
  inStep(kCleanWait + kCleanFade + kCleanToSparkle, [this] { playBigSparkle(); });
  // All three waits start together, hence the sums: the picture changes at 0.5 seconds, the
  // sparkle comes at 2.5 and the next step is requested at 4.5.
  inStep(kCleanWait + kCleanFade + kCleanToSparkle + kSparkleToNext,
         [this, s] { requestNext(s, 0.f); });
}
