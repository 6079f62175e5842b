// Tidra's wipe and trash (step 5): the scratch board and Tidra at the finger, then Murko's
// visit and the four pieces of trash tapped into the bin.

#include "core/bling_bling.h"
#include "core/util.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"
#include "games/repair/game_repair_tidra.h"
#include "menus/closing_sparkle.h"
#include "menus/game_scene.h"

namespace {

// Passes a missing object on as null, so a lookup of a child and its skeleton can be written in
// one go.
engine::SkeletonAnimation* skeletonOf(engine::SceneObject* obj) {
  return obj ? obj->getComponent<engine::SkeletonAnimation>() : nullptr;
}

// The four landing places before their random offsets.
constexpr engine::Vec2 kTrashPlaces[GameRepairTidra::kTrashCnt]{
    {500.f, 175.f}, {500.f, 325.f}, {700.f, 175.f}, {700.f, 325.f}};
constexpr int kTrashJitterX = 50, kTrashJitterY = 30;  // half-open, whole units

}  // namespace

// Collects the step's objects and prepares the throws. Missing objects leave empty handles, which
// the later methods check before use. The landing places are appended, so the list has to be empty
// on entry for indices 0 to 3 to mean this play's places.
void GameRepairTidra::makeWipe() {
  _wumiAnimation = skeletonOf(stepChild("wumi_spine"));
  _murkoAnimation = skeletonOf(stepChild("murko_spine"));
  _tidraAnimation = skeletonOf(stepChild("tidra_spine"));
  _recycleObj = stepChild("Recycle");
  engine::SceneObject* board = stepChild("sketch");
  _sketchGame = board ? board->getComponent<SketchGame>() : nullptr;
  if (SketchGame* sketch = _sketchGame.get())
    sketch->endSketchEvent.add(this, [this] { endSketchEvent(); });
  else
    logContent("no scratch board on \"sketch\"");
  if (trashSpriteList.size() < static_cast<size_t>(kTrashCnt))
    logContent("only " + std::to_string(trashSpriteList.size()) + " trash pictures for " +
               std::to_string(kTrashCnt) + " pieces");
  // Piece n takes picture n, so mixing the list here is what varies the pictures. With more
  // pictures than pieces it also decides which are used.
  GameScene::suffle(trashSpriteList);

  auto& random = world().random();
  for (engine::Vec2 place : kTrashPlaces) {
    // The upper bound is left out, so x moves by -50 to 49 and y by -30 to 29: the first place
    // ends up between 450 and 549 across.
    const float r1 = static_cast<float>(random.intHalfOpen(-kTrashJitterX, kTrashJitterX));
    const float r2 = static_cast<float>(random.intHalfOpen(-kTrashJitterY, kTrashJitterY));
    _trashPosList.push_back(place + engine::Vec2{r1, r2});
  }
  // Mixes which place each throw goes to. The places stay apart whatever the offsets: at least 101
  // across (549 to 650) and 91 up (204 to 295).
  GameScene::suffle(_trashPosList);

  // The jump sound follows the cheer's completed loops and stops after kWumiCheers of them, while
  // other tracks stay silent.
  if (engine::SkeletonAnimation* wumi = _wumiAnimation.get())
    wumi->onComplete.add(this, [](const engine::TrackEvent& e) {
      if (e.track == kWumiCheerTrack && e.loops <= kWumiCheers)
        playResource("Sound/snd_jump", kJumpDelay);
    });
}

// --- the wipe --------------------------------------------------------------------------------

void GameRepairTidra::tidraToFinger() {
  engine::SkeletonAnimation* tidra = _tidraAnimation.get();
  if (!tidra) return;
  // The finger is read in the panel's space and used as her local position, so both must share one
  // coordinate space for her to meet it.
  tidra->object().setLocalPosition(Util::getInstance().getTouchPos(panel.get()) + kTidraLift);
}

// Sends her home at a steady speed, with the time taken from the distance: at 4000 units a second,
// 400 units take 0.1 seconds. The old return is killed first so that two tweens never pull at her.
void GameRepairTidra::tidraBack() {
  engine::SkeletonAnimation* tidra = _tidraAnimation.get();
  if (!tidra) return;
  restartAnimation(tidra, kTidraTrack, "1");
  engine::killTweens(TIDRA_BACK);
  engine::SceneObject* o = &tidra->object();
  const float seconds = engine::distance(o->localPosition().xy(), kTidraRest) / kTidraBackSpeed;
  engine::moveTo(o, kTidraRest, seconds).setId(TIDRA_BACK);
}

// Acts once per wipe: raising _subStep makes a repeated event fall out at the guard. Touches stay
// off from here until murkoThrew turns them on after the last throw.
void GameRepairTidra::endSketchEvent() {
  if (_step != kWipeStep || _subStep != 0) return;
  _isBeginTouch = false;
  _isTouchEnable = false;
  _subStep = 1;
  if (SketchGame* board = _sketchGame.get()) {
    board->setDrawEnable(false);
    board->setClear();
  }
  tidraBack();
  if (engine::SceneObject* bin = _recycleObj.get()) {
    if (engine::SceneObject* open = bin->findChild("open"))
      open->setActive(true);
    else
      logContent("the bin has no \"open\"");
  }
  sparkle(kSceneSparkleAt, kSceneSparkleSize, ClosingSparkle::kType, ClosingSparkle::kScale);
  inStep(kMurkoAfterWipe, [this] { moveMurko(); });
}

// --- the trash -------------------------------------------------------------------------------

void GameRepairTidra::moveMurko() {
  engine::SkeletonAnimation* murko = _murkoAnimation.get();
  if (!murko) {
    // Without the thrower there is no trash: the scene still ends.
    logContent("no Murko to throw the trash");
    trashDone();
    return;
  }
  engine::SceneObject* o = &murko->object();
  // The drive animation completes loops too, so the track decides whether a completed loop counts
  // as a throw.
  murko->onComplete.add(this, [this](const engine::TrackEvent& e) {
    if (e.track == kMurkoThrowTrack) murkoThrew(e.loops);
  });
  // Drives him in and throws pieces 0 and 1, one at the start of the throw animation and one
  // kThrowGap later. Pieces 2 and 3 follow from murkoThrew, once that animation has completed a
  // loop.
  engine::sequence()
      .appendInterval(kMurkoWait)
      .append(engine::moveXTo(o, kMurkoInX, kMurkoDrive))
      .appendCallback([this] {
        playSound("snd_tidra_smile");
        restartAnimation(_murkoAnimation.get(), kMurkoThrowTrack, "2");
        makeTrash(0);
      })
      .appendInterval(kThrowGap)
      .appendCallback([this] { makeTrash(1); })
      .setTarget(o)
      .setOwner(this);
}

// Loop 1 brings the second pair of pieces; loop 2 ends the visit, gives the touches back and
// drives him off. Later counts are ignored, so he cannot leave twice.
void GameRepairTidra::murkoThrew(int loops) {
  engine::SkeletonAnimation* murko = _murkoAnimation.get();
  if (!murko) return;
  engine::SceneObject* o = &murko->object();
  if (loops == 1) {
    makeTrash(2);
    engine::sequence()
        .appendInterval(kThrowGap)
        .appendCallback([this] { makeTrash(3); })
        .setTarget(o)
        .setOwner(this);
    return;
  }
  if (loops != 2) return;
  playSound("narr_5_2");
  _isTouchEnable = true;
  murko->setTimeScale(1.f);
  restartAnimation(murko, kMurkoDriveTrack, "1");
  // Half a turn about the vertical axis mirrors him, so he faces the way he drives out.
  o->setLocalEulerAngles(engine::Vec3{0.f, 180.f, 0.f});
  // The callback runs after a wait and a drive, so it holds a handle it can check instead of a
  // bare pointer.
  engine::Ref<engine::SkeletonAnimation> ref = murko;
  engine::sequence()
      .appendInterval(kMurkoLeaveWait)
      .append(engine::moveXTo(o, kMurkoOutX, kMurkoDrive))
      .appendCallback([ref] {
        // Off screen he is no longer drawn or animated.
        if (engine::SkeletonAnimation* s = ref.get()) engine::World::current().destroy(s);
      })
      .setTarget(o)
      .setOwner(this);
}

// Throws piece idx from where Murko stands to its landing place. Too few pictures still give a
// piece, only without a sprite, because the scene ends on the count of kTrashCnt binned pieces.
void GameRepairTidra::makeTrash(int idx) {
  engine::SkeletonAnimation* murko = _murkoAnimation.get();
  engine::SceneObject* step = stepObj();
  if (!murko || !step || idx < 0 || idx >= static_cast<int>(_trashPosList.size())) return;
  playSound("snd_throw");
  const engine::Vec2 from = murko->object().localPosition().xy();
  const engine::Vec2 to = _trashPosList[static_cast<size_t>(idx)];
  engine::SceneObject* piece = step->addChild("trash");
  piece->setLocalScale(kTrashScale);
  piece->setLocalPosition(from);
  auto* renderer = piece->addComponent<engine::SpriteRenderer>();
  if (idx < static_cast<int>(trashSpriteList.size()))
    renderer->sprite = trashSpriteList[static_cast<size_t>(idx)];
  renderer->sortingOrder = kTrashOrder;
  _trashObjList.emplace_back(piece);
  // A place above Murko is jumped up to and 50 beyond.
  const float height = to.y > from.y ? (to.y - from.y) + kThrowHeight : kThrowHeight;
  engine::jumpTo(piece, to, height, 1, kThrowSeconds);
}

// Bins the first listed piece within reach, the radius included, and returns, so overlapping
// pieces need a press each. Returning also means the loop never goes on over a list it has just
// shortened.
void GameRepairTidra::trashTouched(engine::Vec2 p) {
  for (size_t i = 0; i < _trashObjList.size(); ++i) {
    engine::SceneObject* piece = _trashObjList[i].get();
    if (!piece || engine::distance(piece->localPosition().xy(), p) > kTouchRadius) continue;
    ++_successCnt;
    // It leaves the list before its flight, so another press on the flying piece cannot count it
    // twice.
    _trashObjList.erase(_trashObjList.begin() + static_cast<std::ptrdiff_t>(i));
    // A piece still in its throw leaves it for the bin.
    engine::killTweens(piece);
    // Without a bin the piece's own position is the target, which makes the distance and the
    // flight time zero.
    const engine::Vec2 bin =
        _recycleObj ? _recycleObj->localPosition().xy() : piece->localPosition().xy();
    const float seconds = engine::distance(piece->localPosition().xy(), bin) / kBinSpeed;
    engine::Ref<engine::SceneObject> ref = piece;
    engine::jumpTo(piece, bin, kBinHeight, 1, seconds).onComplete([ref] {
      if (engine::SceneObject* o = ref.get()) engine::World::current().destroy(o);
    });
    sparkle(p, kSmallSparkleSize, kSmallSparkleType, 1.f);
    if (_successCnt >= kTrashCnt) trashDone();
    return;
  }
}

// Reached from the last binned piece or from a visit without Murko; the flag lets the ending run
// once. The cheer is only scheduled here, so lastSceneSucceeded is called at once and does not
// wait for it.
void GameRepairTidra::trashDone() {
  if (_isTrashDone) return;
  _isTrashDone = true;
  _isTouchEnable = false;
  inStep(kCheerWait, [this] {
    restartAnimation(_wumiAnimation.get(), kWumiCheerTrack, "3");
    playSound("snd_wumi_excited", kCheerSoundDelay);
    sparkle(kSceneSparkleAt, kSceneSparkleSize, ClosingSparkle::kType, ClosingSparkle::kScale);
  });
  lastSceneSucceeded();
}
