/*
 * Connects the air pump and the claw machine to the step sequence of the repair game. When one of
 * their steps is made, the component on the step object is looked up, given the sounds and touch
 * space, and bound; starting the step starts it, and its end event comes back as a step change.
 * Hook contacts are passed on to the claw, and finished sticker boards are closed here too.
 */
#include "games/repair/game_repair_velta.h"

#include "engine/content/component_registry.h"
#include "engine/scene/world.h"

RUMO_COMPONENT(GameRepairVelta) {
  type.field("soundObject", &GameRepairVelta::soundObject)
      .field("panel", &GameRepairVelta::panel)
      .field("gameObjPrefabList", &GameRepairVelta::gameObjPrefabList)
      .field("carObj", &GameRepairVelta::carObj)
      .method("startGame", &GameRepairVelta::startGame);
}

// The game's tween ids and those of its own scenes are separate enums; a shifted value stops the
// build.
static_assert(static_cast<int>(GameRepairVelta::HOOK_ROTATE_LEFT) ==
              static_cast<int>(GameRepairVeltaClaw::TweenId::HOOK_ROTATE_LEFT));
static_assert(static_cast<int>(GameRepairVelta::ARROW_JUMP) ==
              static_cast<int>(GameRepairVeltaPump::TweenId::ARROW_JUMP));

GameRepairVelta::GameRepairVelta() : RepairGameFrame(RepairGameTable::named("RepairVelta")) {}

void GameRepairVelta::resetPlay() {
  _pump.reset();
  _claw.reset();
}

void GameRepairVelta::makeOwnStep(int step) {
  engine::SceneObject* obj = stepObj();
  if (step == kPumpStep) {
    GameRepairVeltaPump* pump = obj ? obj->getComponent<GameRepairVeltaPump>() : nullptr;
    // Stored before the check, so a missing component leaves the reference empty and startOwnStep
    // does nothing.
    _pump = pump;
    if (!pump) {
      logContent("step 3 has no GameRepairVeltaPump");
      return;
    }
    pump->soundObject = soundObject;
    pump->panel = panel;
    pump->endScene.add(this, [this] { requestNext(kPumpStep, 0.f); });
    pump->makeStep();
  } else if (step == kClawStep) {
    GameRepairVeltaClaw* claw = obj ? obj->getComponent<GameRepairVeltaClaw>() : nullptr;
    _claw = claw;
    if (!claw) {
      logContent("step 6 has no GameRepairVeltaClaw");
      return;
    }
    claw->soundObject = soundObject;
    claw->panel = panel;
    claw->endScene.add(this, [this] { lastSceneSucceeded(); });
    // The game itself is handed over as the reporter, so the parts' contacts arrive at
    // hookCollision below.
    claw->makeStep(this);
  }
}

void GameRepairVelta::startOwnStep(int step) {
  if (step == kPumpStep) {
    if (GameRepairVeltaPump* pump = _pump.get()) pump->startGame();
  } else if (step == kClawStep) {
    if (GameRepairVeltaClaw* claw = _claw.get()) claw->startGame();
  }
}

void GameRepairVelta::hookCollision(bool isLeft) {
  if (GameRepairVeltaClaw* claw = _claw.get()) claw->hookCollision(isLeft);
}

void GameRepairVelta::endOwnSticker(int step) {
  if (step == kSecondBoardStep) {
    // The second board swaps its placed copies for the animated picture, so the copies are
    // destroyed before the picture is made visible.
    if (StickerGame* board = _stickerGame.get())
      for (const auto& placed : board->moveInfo.infoList)
        if (engine::SceneObject* copy = placed.obj.get()) world().destroy(copy);
    if (engine::SkeletonAnimation* picture = _stickerAnimation.get()) {
      picture->rendererEnabled = true;
      picture->setAnimation(kPictureTrack, kStickerAnimation, true);
      picture->onComplete.add(this, [this](const engine::TrackEvent& e) {
        // The picture loops on; the loop count limits how often the sound repeats after the first
        // one played below.
        if (e.track == kPictureTrack && e.loops <= kStickerCheers) playSound(kStickerSuccess);
      });
    }
    playSound(kStickerSuccess);
  }
  playBigSparkle();
  if (step == kSecondBoardStep) showCard(2);
  requestNext(step, kCardToNext);
}
