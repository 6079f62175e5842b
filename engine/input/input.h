#pragma once
// The touch state of a frame, sampled at the start of the input phase from the window or a
// script: the pointer (first touch or the mouse) pressed / held / released this frame, its
// position, the back key, keys and focus. A press and its release never share a frame: a
// release that arrives in the press frame is reported in the next one. The state ignores the
// time scale, so a touch that ends during a pause is still seen to have ended afterwards.

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/world.h"

namespace engine {

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
  int id = 0;  // 0: the mouse or the first finger; later fingers 1, 2, ...
  PointerPhase phase = PointerPhase::Down;
  Vec2 screen;  // pixels, origin bottom-left
};

struct Touch {
  int id = 0;
  Vec2 screen;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
};

class Input : public Service {
 public:
  explicit Input(World& world);

  // --- feeding (window or script); applied at the next input phase -----------------------
  void pointerDown(int id, Vec2 screen);
  void pointerMove(int id, Vec2 screen);
  void pointerUp(int id);
  void pointerUp(int id, Vec2 screen);
  void pressBack();  // Escape: reported as released
  void pressKey(char key);
  void setFocus(bool focused);

  // --- the frame's state ------------------------------------------------------------------
  bool pressedThisFrame() const { return pressed_; }
  bool held() const { return held_; }
  bool releasedThisFrame() const { return released_; }
  Vec2 screenPosition() const { return position_; }
  Vec2 worldPosition() const { return screenToWorld(position_); }
  uint64_t pressCount() const { return pressCount_; }
  uint64_t releaseCount() const { return releaseCount_; }
  uint64_t lastReleaseFrame() const { return lastReleaseFrame_; }
  bool backReleasedThisFrame() const { return back_; }
  bool keyPressedThisFrame(char key) const;
  bool hasFocus() const { return focused_; }
  bool focusChangedThisFrame() const { return focusChanged_; }
  // With multi-touch on, every finger; off, only the first exists.
  const std::vector<Touch>& touches() const { return touches_; }
  // The pointer events of this frame in arrival order (the UI dispatches them).
  const std::vector<PointerEvent>& frameEvents() const { return frameEvents_; }

  bool multiTouch() const { return multiTouch_; }
  void setMultiTouch(bool on) { multiTouch_ = on; }

  // --- screen -----------------------------------------------------------------------------
  float screenWidth() const { return screenW_; }
  float screenHeight() const { return screenH_; }
  void setScreenSize(float w, float h);
  // The camera maps screen to world; until one does, the screen fits the design space.
  void setScreenMapping(std::function<Vec2(Vec2)> screenToWorld,
                        std::function<Vec2(Vec2)> worldToScreen);
  Vec2 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec2 world) const;
  // Design units: origin bottom-left of the 1024 x 614 design space; world (0, 0) is its centre.
  static Vec2 designToWorld(Vec2 design) { return design - Vec2{512.f, 307.f}; }
  static Vec2 worldToDesign(Vec2 world) { return world + Vec2{512.f, 307.f}; }

 private:
  struct Raw {
    enum Kind { Pointer, Back, Key, Focus } kind;
    PointerEvent pointer;
    char key = 0;
    bool focus = false;
  };
  void sample();

  World& world_;
  std::deque<Raw> queue_;
  std::vector<PointerEvent> frameEvents_;
  std::vector<Touch> touches_;
  std::vector<char> keys_;
  bool pressed_ = false, held_ = false, released_ = false, back_ = false;
  bool focused_ = true, focusChanged_ = false;
  bool multiTouch_ = true;
  Vec2 position_;
  uint64_t pressCount_ = 0, releaseCount_ = 0, lastReleaseFrame_ = 0;
  float screenW_ = 1024.f, screenH_ = 614.f;
  std::function<Vec2(Vec2)> toWorld_, toScreen_;
};

}  // namespace engine
