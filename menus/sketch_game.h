#pragma once
// The scratch board: the child rubs a dark cover away to reveal the picture under it. Each
// stroke erases the cover with the brush along its path while a paint sound loops, and a grid
// of check points decides when enough has been rubbed.
//
// Touches are read in the host panel's design space and the cover lies in the space of the
// parent of `colorObj`; the owner makes the two coincide, one cover pixel per design unit.
// The board's late per-frame call runs after the game's in the same frame (execution order
// 10), so a game that switches drawing on in its own press handler starts the stroke with that
// press. A stroke taken in one frame is erased in the next frame's pass.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "menus/touch_pump.h"

// The check points: columns from left to right, each from top to bottom.
struct SketchCheckInfo {
  struct SketchCheckArr {
    std::vector<bool> arr;  // true: a check point
  };
  engine::Vec2 startPosition;  // the first column's top point
  std::vector<SketchCheckArr> checkArr;
};

class SketchGame : public engine::Component {
 public:
  class EndSketchEvent : public engine::Event<> {};

  static constexpr float kStampSpacing = 0.2f;  // of the brush's smaller side
  static constexpr float kCheckRadius = 0.25f;  // of the brush's width plus height
  static constexpr float kTapOffset = 0.01f;    // design units: a tap alone erases a stamp
  static constexpr float kCoverScale = 100.f;   // one cover pixel per design unit
  static constexpr int kDebugSortingOrder = 1000;
  static constexpr const char* kPaintSound = "Sound/snd_paint";

  std::string typeName() const override { return "SketchGame"; }
  int executionOrder() const override { return 10; }

  void setDrawEnable(bool enable);
  void setClear();
  void setIsClear(bool isClear) { _isClear = isClear; }

  void onCreate() override;
  void onStart() override;
  void onLateUpdate() override;

  // --- set on the board's template ------------------------------------------------------
  std::shared_ptr<engine::Texture> sourceDarkTex;  // readable or not: the board erases a copy
  engine::Ref<engine::SceneObject> colorObj;
  engine::Vec2 darkPosition;
  std::shared_ptr<engine::Texture> maskTex;  // readable: the brush
  int restCnt = 0;
  int sortingOrder = 0;  // 0: one above colorObj's
  EndSketchEvent endSketchEvent;
  SketchCheckInfo checkInfo;
  std::shared_ptr<engine::Sprite> debugSpr;
  bool isDebug = false;

  // --- run-time state -------------------------------------------------------------------
  std::shared_ptr<engine::Texture> _darkTex;
  engine::Ref<engine::SceneObject> _darkObj;
  std::vector<engine::Vec2> _checkPointList;
  int _curSuccessCnt = 0;
  int _maxSuccessCnt = 0;
  bool _isPlayEnable = false;
  engine::Vec2 _prevTouchPoint;
  std::vector<std::vector<engine::Vec2>> _drawPositionList;
  bool _isDrawing = false;
  bool _isBeginTouch = false;
  std::vector<engine::Ref<engine::SceneObject>> _debugObjList;
  bool _isClear = true;
  int _sndId = -1;

  // The erase pass of one frame: every queued piece stamped, the cover applied once.
  void drawPass();
  // One brush stamp centred at c (in the cover's parent space), clipped to the cover.
  void stamp(engine::Vec2 c);

 private:
  void touchBegan();
  void touchMoved();
  void touchEnded();
  void stopPaintSound();
  void endSketch();
  engine::SceneObject* hostPanel() const;
  engine::SceneObject* boardParent() const;

  // The brush's alpha, read once: every stamp uses it.
  std::vector<uint8_t> _brushAlpha;
  int _brushW = 0, _brushH = 0;
  std::vector<uint8_t> _block;  // a stamp's cover pixels (RGBA8), kept to spare allocations
  bool _isEnd = false;          // the end event has been raised
  // Delivers a release that came during a pause, so the stroke and its sound end.
  TouchPump _pump;
};
