#pragma once
// The per-frame touch pump of the games: each frame after the others it turns the pointer into
// the game's touchBegan / touchMoved / touchEnded, and keeps away while the host's pause holds
// (Util::isPause), while a button is held (Util::isButtonPressed) and while the game's own flags
// say so. A game calls it from its late per-frame call:
//
//   void onLateUpdate() override {
//     _pump.pump(_isTouchEnable && _isUpdateEnable, [this] { touchBegan(); },
//                [this] { touchMoved(); }, [this] { touchEnded(); });
//   }
//
// A finger lifted while the pause holds would leave the game thinking it is still down: the
// pump delivers that release once, on the first frame the game takes touches again.

#include "engine/math/math.h"

class TouchPump {
 public:
  static constexpr float kDragFilter = 0.1f;  // screen pixels the pointer must move

  // What one pass calls, in this order.
  struct Pass {
    bool pendingEnded = false;  // the release that came while blocked
    bool began = false;
    bool moved = false;
    bool ended = false;
  };

  // With the drag filter, touchMoved runs only once the pointer has moved at least 0.1 screen
  // pixels since the last pass that got past the guards.
  bool dragFilter = false;
  // The pointer's screen position at the end of the last pass that got past the guards.
  engine::Vec2 _prevCheckPos;

  // One frame's pass; `enabled` is the game's own condition (its flags).
  Pass next(bool enabled);

  template <class Began, class Moved, class Ended>
  void pump(bool enabled, Began&& began, Moved&& moved, Ended&& ended) {
    Pass pass = next(enabled);
    if (pass.pendingEnded) ended();
    if (pass.began) began();
    if (pass.moved) moved();
    if (pass.ended) ended();
  }

  // A touch was begun and not yet ended, as the game was told.
  bool touching() const { return _touching; }

 private:
  bool _touching = false;
  bool _releasePending = false;
};
