/*
 * Hands the cleaning to a SketchGame board and turns that board's end event into the end of the
 * step. Creation subscribes to the board, places the background and loads the clip; startGame then
 * switches drawing and touch on. Presses and releases only swap the face's animation, so progress
 * depends on the board alone.
 */
#include "games/repair/repair_sketch.h"

#include "engine/content/component_registry.h"
#include "engine/content/instantiate.h"

RUMO_COMPONENT(Repair_Sketch) {
  type.field("sketchGame", &Repair_Sketch::sketchGame)
      .field("faceSpine", &Repair_Sketch::faceSpine)
      .method("startGame", &Repair_Sketch::startGame);
}

void Repair_Sketch::onCreate() {
  initFrame();
  if (SketchGame* board = sketchGame.get())
    board->endSketchEvent.add(this, &Repair_Sketch::endSketchEvent);
  else
    logContent("no scratch board; the step ends at its start");
  if (!skeletonOf(faceSpine)) logContent("no face skeleton");
  setRepairGame();
}

void Repair_Sketch::setRepairGame() {
  RepairCommonAssets assets("Sketch", typeName());
  if (engine::TemplateRef background = assets.folderPrefab("sketch_bg"))
    engine::instantiate(
        *background, &object(),
        {.localPosition = engine::Vec3{kBackgroundPosition},
         .localScale = engine::Vec3{kBackgroundScale, kBackgroundScale, kBackgroundScale}});
  loadClips(assets, {"narr_sketch"});
}

void Repair_Sketch::startGame() {
  SketchGame* board = sketchGame.get();
  if (!board) {
    endSketchEvent();
    return;
  }
  board->setDrawEnable(true);
  _isTouchEnable = true;
  playSound("narr_sketch");
}

void Repair_Sketch::touchBegan() {
  _isBeginTouch = true;
  restartAnimation(skeletonOf(faceSpine), 0, "2", true);
}

void Repair_Sketch::touchEnded() {
  if (!_isBeginTouch) return;
  _isBeginTouch = false;
  restartAnimation(skeletonOf(faceSpine), 0, "1", true);
}

void Repair_Sketch::endSketchEvent() {
  // Both the board's event and startGame without a board lead here; the flag lets only the first
  // call through, so the end is raised once.
  if (_isSketchDone) return;
  _isSketchDone = true;
  // With both flags down, a later release no longer swaps the face back to "1".
  _isBeginTouch = false;
  _isTouchEnable = false;
  if (SketchGame* board = sketchGame.get()) {
    board->setDrawEnable(false);
    board->setClear();
  }
  playBigSparkle();
  // From a sequence that holds only the callback: at the next tween update.
  after(0.f, [this] { raiseEnd(); });
}
