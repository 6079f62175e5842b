/*
 * A press on the scanner starts the scan and a hold timer; letting go early plays the rewind, and
 * a press during the rewind continues the scan from the matching point. Once the scan is held long
 * enough, the scanner's own animation completions drive the rest: scan, result, result loop, then
 * the sparkle and the end event. Each phase plays on its own track, so a completion's track number
 * tells which phase is over. The scanner's object name decides whether a press resumes or starts
 * afresh. onCreate() must come before startGame(), which relies on its check of the animations.
 */
#include "games/repair/repair_scan_1.h"

#include <algorithm>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

RUMO_COMPONENT(Repair_Scan_1) {
  type.field("scannerSpine", &Repair_Scan_1::scannerSpine)
      .field("characterSpine", &Repair_Scan_1::characterSpine)
      .field("characterAudio", &Repair_Scan_1::characterAudio)
      .method("startGame", &Repair_Scan_1::startGame);
}

namespace {
constexpr const char* kScanning = "2";
constexpr const char* kRewinding = "10";
constexpr const char* kRewound = "1";
}  // namespace

void Repair_Scan_1::onCreate() {
  engine::SceneObject* arrow = object().addChild("arrow");
  arrow->setLocalScale(kObjectScale);
  arrow->setLocalPosition(kArrowPosition);
  arrow->addComponent<engine::SpriteRenderer>();
  arrowObj = arrow;

  // The arrow must exist by now, as this call gives it its sprite; it also creates the mechanic
  // placed just below.
  setRepairGame();
  if (engine::SceneObject* wumi = wumiSpine.get()) {
    wumi->setLocalScale(kObjectScale);
    wumi->setLocalPosition(kWumiPosition);
  }

  initFrame();
  auto* renderer = arrow->getComponent<engine::SpriteRenderer>();
  renderer->setEnabled(false);
  renderer->sortingOrder = 1;
  // Built from the constants, so the hopping arrow does not move it: x runs from 713 - 100 = 613
  // to 813, y from 350 - 200 = 150 to 350.
  _scannerRect = {kArrowPosition.x + kRectOffset.x, kArrowPosition.y + kRectOffset.y, kRectSize.x,
                  kRectSize.y};
  _sndId = -1;

  _isPlayable = hasAnimations(skeletonOf(scannerSpine), {"1", "2", "2-2", "3", "4"});
  if (!_isPlayable) logContent("the scanner has no skeleton with 1, 2, 2-2, 3 and 4; no scan");
  if (!skeletonOf(characterSpine)) logContent("no vehicle skeleton");
}

void Repair_Scan_1::setRepairGame() {
  RepairCommonAssets assets("Scan_1", typeName());
  if (engine::TemplateRef wumi = assets.prefab("wumi_spine")) {
    wumiSpine = engine::instantiate(*wumi, &object());
    if (!assets.isDirectPlay()) Util::getInstance().SetSpineSkeleton(wumiSpine.get());
  }
  if (engine::SceneObject* arrow = arrowObj.get())
    arrow->getComponent<engine::SpriteRenderer>()->sprite = assets.sprite("scan_arrow");
  loadClips(assets, {"snd_scan1_good", "snd_scan1_good2", "snd_scan1_down", "narr_scan_1"});
}

void Repair_Scan_1::startGame() {
  // A scanner that cannot play its animations would never complete, so the step ends as a success
  // and touch stays off.
  if (!_isPlayable) {
    succeed();
    return;
  }
  playSound("narr_scan_1");
  playClip(characterAudio, kComplaintDelay);
  _isTouchEnable = true;
  if (engine::SceneObject* arrow = arrowObj.get()) {
    arrow->getComponent<engine::SpriteRenderer>()->setEnabled(true);
    engine::jumpTo(arrow, arrow->localPosition().xy(), kArrowJumpPower, 1, kArrowJumpSeconds)
        .setLoops(-1)
        .setId(std::string(kArrowTweenId));
  }
  skeletonOf(scannerSpine)->onComplete.add(this, [this](const engine::TrackEvent& e) {
    scannerComplete(e);
  });
}

bool Repair_Scan_1::insideScanner(engine::Vec2 p) const {
  // Left and bottom edges inside, right and top edges outside.
  return p.x >= _scannerRect.x && p.x < _scannerRect.x + _scannerRect.width &&
         p.y >= _scannerRect.y && p.y < _scannerRect.y + _scannerRect.height;
}

void Repair_Scan_1::touchBegan() {
  engine::Vec2 p = Util::getInstance().getTouchPos(&object());
  if (!insideScanner(p)) return;
  playSmallSparkle(p);
  if (engine::SceneObject* arrow = arrowObj.get()) {
    // The hop loops forever and is killed by its id before its object goes; with the ref reset,
    // later presses skip this block.
    engine::killTweens(kArrowTweenId);
    world().destroy(arrow);
    arrowObj.reset();
  }
  playLoop(_sndId, "snd_scan1_down");

  engine::SkeletonAnimation* scanner = skeletonOf(scannerSpine);
  float t = 0.f;
  if (scannerSpine->name() == kRewinding) {
    // Resume the scan from the point the rewind has reached; the mechanic keeps working.
    engine::TrackEntry* rewind = scanner->current(kRewindTrack);
    // The rewind mirrors the scan, so rewind time t matches scan time end - t. If the animation
    // lasted 2 s, a rewind at 1.3 s would resume the scan at 0.7 s.
    float end = rewind ? rewind->animationEnd() : 0.f;
    t = rewind ? rewind->animationTime() : 0.f;
    restartAnimation(scanner, kScanTrack, "2", false, end - t);
  } else {
    restartAnimation(scanner, kScanTrack, "2", false);
    restartAnimation(skeletonOf(wumiSpine), 0, "2", true);
  }

  // A release missed during a pause leaves the previous timer pending: it must not fire now.
  if (engine::Tween* timer = _holdTimer.get()) timer->kill();
  // The rewind's time can exceed 1.6 s, hence the floor at 0. With the vehicle as target, killing
  // the vehicle's tweens on an early release stops this timer too.
  _holdTimer = &after(std::max(0.f, _stopDuration - t), [this] {
                  holdTimerDone();
                }).setTarget(characterSpine.get());
  // Renamed only now, because the branch above needs the old name to recognise a rewind.
  scannerSpine->setName(kScanning);
  _isBeginTouch = true;
}

// The hold was long enough. Clearing _isBeginTouch makes the later release return at once in
// touchEnded(), so the scan runs on to its end without the finger.
void Repair_Scan_1::holdTimerDone() {
  resetSkeleton(skeletonOf(characterSpine));
  _isTouchEnable = false;
  _isBeginTouch = false;
  stopSound(_sndId);
}

void Repair_Scan_1::touchEnded() {
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  engine::SkeletonAnimation* scanner = skeletonOf(scannerSpine);
  engine::TrackEntry* scan = scanner->current(kScanTrack);
  // Taken from the scan track and not from the moment of the press, so a resumed scan includes the
  // part it started from.
  float held = scan ? scan->animationTime() : 0.f;
  float end = scan ? scan->animationEnd() : 0.f;
  stopSound(_sndId);
  if (held < _stopDuration) {
    if (engine::SceneObject* vehicle = characterSpine.get()) engine::killTweens(vehicle);
    if (engine::Tween* timer = _holdTimer.get()) timer->kill();
    // Starts at the mirrored point: with a 2 s animation, a release at 0.5 s begins the rewind at
    // 1.5 s.
    restartAnimation(scanner, kRewindTrack, "2-2", false, end - held);
    scannerSpine->setName(kRewinding);
  } else {
    // The scan is past 1.6 s but the timer has not fired yet: finish the hold as holdTimerDone()
    // would, without a rewind.
    resetSkeleton(skeletonOf(characterSpine));
    _isTouchEnable = false;
  }
}

void Repair_Scan_1::scannerComplete(const engine::TrackEvent& e) {
  engine::SkeletonAnimation* scanner = skeletonOf(scannerSpine);
  engine::SkeletonAnimation* wumi = skeletonOf(wumiSpine);
  switch (e.track) {
    case kScanTrack:  // the scan ran through
      // Clears the press here as well, so a release during the result cannot start a rewind.
      _isBeginTouch = false;
      _isTouchEnable = false;
      scanner->clearTracks();
      scanner->setAnimation(kResultTrack, "3", false);
      playResource(kJumpSound);
      restartAnimation(wumi, kResultTrack, "3", true);
      if (wumi)
        wumi->onComplete.add(this, [this](const engine::TrackEvent& w) {
          // The cheer loops, but only its first completion sounds; with the one played above that
          // makes two jumps in all.
          if (w.track == kResultTrack && w.loops == 1) playResource(kJumpSound);
        });
      playSound("snd_scan1_good");
      break;
    case kResultTrack:
      scanner->clearTracks();
      scanner->setAnimation(kResultLoopTrack, "4", true);
      playSound("snd_scan1_good2");
      break;
    case kResultLoopTrack:
      // Track 4 loops and completes again and again; acting on the first completion alone keeps
      // the end event single.
      if (e.loops != 1) break;
      stopSound(_sndId);
      succeed();
      break;
    case kRewindTrack:
      restartAnimation(scanner, 0, "1", true);
      // Any name but "10" makes the next press start the scan from the beginning, with the full
      // 1.6 s to hold.
      scannerSpine->setName(kRewound);
      restartAnimation(wumi, 0, "1", true);
      break;
    default:
      break;
  }
}

void Repair_Scan_1::succeed() {
  playBigSparkle();
  after(kEndDelay, [this] { raiseEnd(); });
}
