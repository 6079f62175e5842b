/*
 * Runs the step as a chain of events, in which each stage is started by the end of the one before.
 * The end of the sticker board starts the vehicle's cheer, the cheer's second loop starts the
 * slide, and the finished slide turns touches on. Holding the button runs a tween that lowers the
 * display; the tween's completion, not the touch, leads to the result and the end. Slide, lowering
 * and release lift share the id DISPLAY_MOVE, so a running one is killed before the next takes
 * over.
 */
#include "games/repair/repair_scan_2.h"

#include <algorithm>

#include "core/util.h"
#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

// buttonObj is not registered, because setRepairGame makes it from a prefab.
RUMO_COMPONENT(Repair_Scan_2) {
  type.field("stickerGame", &Repair_Scan_2::stickerGame)
      .field("characterSpine", &Repair_Scan_2::characterSpine)
      .field("displayObj", &Repair_Scan_2::displayObj)
      .field("snd_yaho", &Repair_Scan_2::snd_yaho)
      .field("jumpDelay", &Repair_Scan_2::jumpDelay)
      .field("isTazo", &Repair_Scan_2::isTazo)
      .method("startGame", &Repair_Scan_2::startGame);
}

void Repair_Scan_2::onCreate() {
  setRepairGame();
  initFrame();
  if (StickerGame* board = stickerGame.get())
    board->endStickerEvent.add(this, &Repair_Scan_2::endStickerEvent);
  else
    logContent("no sticker board; the cheer comes at the start");
  _sndId = -1;

  // Looks for a child of the button that setRepairGame has made, so it has to come after that
  // call. When it is false, startGame ends the step without stickers or scan.
  _isPlayable = displaySprite() && buttonChild("normal");
  if (!_isPlayable) logContent("no display \"Sprite\" or button \"normal\"; no scan");
}

void Repair_Scan_2::setRepairGame() {
  RepairCommonAssets assets("Scan_2", typeName());
  if (engine::TemplateRef button = assets.prefab("scan_2_button"))
    buttonObj = engine::instantiate(
        *button, &object(),
        {.localPosition = engine::Vec3{kButtonStart}, .localScale = engine::Vec3{1.f, 1.f, 1.f}});
  loadClips(assets, {"scan2_snd_scanner_down", "scan2_snd_scanner_good", "scan2_snd_scanner_good2",
                     "narr_scan_2_1", "narr_1_tazo", "narr_scan_2_2"});
}

engine::SceneObject* Repair_Scan_2::displaySprite() const {
  engine::SceneObject* display = displayObj.get();
  return display ? display->findChild("Sprite") : nullptr;
}

engine::SceneObject* Repair_Scan_2::buttonChild(const char* name) const {
  engine::SceneObject* button = buttonObj.get();
  return button ? button->findChild(name) : nullptr;
}

void Repair_Scan_2::showPressed(bool pressed) {
  if (engine::SceneObject* normal = buttonChild("normal")) normal->setActive(!pressed);
  if (engine::SceneObject* press = buttonChild("press")) press->setActive(pressed);
}

void Repair_Scan_2::startGame() {
  if (!_isPlayable) {
    succeed();
    return;
  }
  // With no board there is no end event to wait for, so the sticker part is closed at once.
  if (StickerGame* board = stickerGame.get())
    board->setPlayEnable(true);
  else
    endStickerEvent();
  playSound(isTazo ? "narr_1_tazo" : "narr_scan_2_1");
}

void Repair_Scan_2::endStickerEvent() {
  // The rest destroys the board and adds a completion handler, so it must run once only.
  if (_isStickerDone) return;
  _isStickerDone = true;
  _isBeginTouch = false;
  _isTouchEnable = false;
  Util& util = Util::getInstance();
  StickerGame* board = stickerGame.get();
  // The copies are reached through the board's own list, so they go before the board does.
  if (board)
    for (const auto& info : board->moveInfo.infoList)
      if (engine::SceneObject* copy = info.obj.get()) world().destroy(copy);

  engine::SkeletonAnimation* vehicle = skeletonOf(characterSpine);
  if (vehicle) {
    vehicle->rendererEnabled = true;
    util.SetSpineSkeleton(characterSpine.get());
  }
  bool cheers = hasAnimations(vehicle, {"1", "2"});
  playResource(kJumpSound, jumpDelay);
  if (cheers) vehicle->setAnimation(kCheerTrack, "2", true);
  playClip(snd_yaho);
  playBigSparkle();
  if (board) world().destroy(board);

  if (cheers)
    vehicle->onComplete.add(this, [this](const engine::TrackEvent& e) { cheerComplete(e); });
  else
    slideIn();  // a vehicle that cannot cheer must not hold the scan back
}

// The cheer repeats, so this is called after each loop: loop 1 plays the second jump sound, loop 2
// starts the slide. Completions on other tracks must not count, or they would add jump sounds or
// slide too early.
void Repair_Scan_2::cheerComplete(const engine::TrackEvent& e) {
  if (e.track != kCheerTrack) return;
  if (e.loops != kCheerLoops) {
    playResource(kJumpSound, jumpDelay);
    return;
  }
  slideIn();
}

void Repair_Scan_2::slideIn() {
  playSound("narr_scan_2_2");
  restartAnimation(skeletonOf(characterSpine), 0, "1", true);
  engine::moveYTo(buttonObj.get(), kButtonY, kSlideSeconds);
  // Touches open only at the end of this move; a press during it would kill the tween by its id
  // and start lowering from a height halfway in.
  engine::moveYTo(displaySprite(), kDisplayStartY, kSlideSeconds)
      .setId(DISPLAY_MOVE)
      .setOwner(static_cast<engine::Component*>(this))
      .onComplete([this] { _isTouchEnable = true; });
}

void Repair_Scan_2::touchBegan() {
  engine::Vec2 p = Util::getInstance().getTouchPos(&object());
  engine::SceneObject* normal = buttonChild("normal");
  // The button rests at 0,0 with scale 1 after the slide, so the local position of "normal" can be
  // compared with a touch in the step's own coordinates.
  if (!normal || engine::distance(normal->localPosition().xy(), p) > kPressRadius) return;
  playLoop(_sndId, "scan2_snd_scanner_down");
  showPressed(true);
  _isBeginTouch = true;

  engine::SceneObject* sprite = displaySprite();
  if (!sprite) return;
  float y0 = sprite->localPosition().y;
  float yt = _designSize.y - kDisplayFromTop;
  if (engine::isTweenRunning(DISPLAY_MOVE)) engine::killTweens(DISPLAY_MOVE);
  // The time is the remaining way divided by the speed, so every press moves at the same pace:
  // with the arrival at 360, starting from 790 takes 4.3 s and from 695 takes 3.35 s. A display
  // already below the target gets 0 instead of a negative time.
  engine::moveYTo(sprite, yt, std::max(0.f, (y0 - yt) / kDisplaySpeed))
      .setId(DISPLAY_MOVE)
      .setOwner(static_cast<engine::Component*>(this))
      .onComplete([this] { scanResult(); });
}

void Repair_Scan_2::touchEnded() {
  // False after a press that missed the button and after the display has arrived; such a release
  // must not lift the display.
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  if (engine::isTweenRunning(DISPLAY_MOVE)) engine::killTweens(DISPLAY_MOVE);
  stopSound(_sndId);
  engine::SceneObject* sprite = displaySprite();
  // The lift has no completion handler, so it cannot bring the result, and its id lets the next
  // press cut it short.
  if (sprite)
    engine::moveYTo(sprite, sprite->localPosition().y + kReleaseLift, kReleaseLiftSeconds)
        .setId(DISPLAY_MOVE);
  showPressed(false);
}

void Repair_Scan_2::scanResult() {
  stopSound(_sndId);
  playSound("scan2_snd_scanner_good");
  // The finger may still be down; with the flag cleared its later release does nothing.
  _isBeginTouch = false;
  _isTouchEnable = false;
  showPressed(false);

  engine::SceneObject* display = displayObj.get();
  engine::SceneObject* spineObj = display ? display->findChild("spine") : nullptr;
  engine::SkeletonAnimation* spine =
      spineObj ? spineObj->getComponent<engine::SkeletonAnimation>() : nullptr;
  // Without both animations no completion would follow, so the result is passed at once and the
  // step can still end.
  if (!hasAnimations(spine, {"1", "2"})) {
    logContent("the display has no result skeleton with 1 and 2");
    resultShown();
    return;
  }
  spine->rendererEnabled = true;
  spine->setAnimation(kResultTrack, "1", false);
  // The "2" that resultShown loops on the other track completes too, hence the check of the track.
  spine->onComplete.add(this, [this](const engine::TrackEvent& e) {
    if (e.track == kResultTrack) resultShown();
  });
}

void Repair_Scan_2::resultShown() {
  if (_isResultShown) return;
  _isResultShown = true;
  playSound("scan2_snd_scanner_good2");
  engine::SceneObject* display = displayObj.get();
  engine::SceneObject* spineObj = display ? display->findChild("spine") : nullptr;
  if (auto* spine = spineObj ? spineObj->getComponent<engine::SkeletonAnimation>() : nullptr)
    if (hasAnimations(spine, {"2"})) spine->setAnimation(kResultLoopTrack, "2", true);
  succeed();
}

void Repair_Scan_2::succeed() {
  playBigSparkle();
  after(kEndDelay, [this] { raiseEnd(); });
}
