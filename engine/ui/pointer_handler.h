#pragma once
// What the UI tells the components under the pointer. A component that implements
// PointerHandler gets enter, down, up and exit; one that implements ClickHandler gets the
// click. One touch: enter, down, (exit, enter while it moves off and back), up, click
// (released over the object that got the down), exit. Only active and enabled components
// hear anything.

#include "engine/math/math.h"

namespace engine::ui {

struct PointerEventData {
  int pointerId = 0;    // the mouse and the first finger 0, later fingers 1, 2, ...
  Vec2 screenPosition;  // pixels, origin bottom-left
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
  virtual void onPointerEnter(const PointerEventData&) {}
  virtual void onPointerExit(const PointerEventData&) {}
};

class ClickHandler {
 public:
  virtual ~ClickHandler() = default;
  virtual void onPointerClick(const PointerEventData&) = 0;
};

}  // namespace engine::ui
