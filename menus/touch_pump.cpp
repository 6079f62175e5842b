#include "menus/touch_pump.h"

#include "core/util.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

TouchPump::Pass TouchPump::next(bool enabled) {
  Pass pass;
  Util& util = Util::getInstance();
  auto& input = engine::World::current().service<engine::Input>();
  if (util.isPause || util.isButtonPressed) {
    if (_touching && input.releasedThisFrame()) _releasePending = true;
    return pass;
  }
  if (!enabled) {
    // The game is not taking touches: what ends now ends unseen, as it always has.
    if (input.releasedThisFrame()) _touching = false;
    _releasePending = false;
    return pass;
  }
  if (_releasePending) {
    _releasePending = false;
    _touching = false;
    pass.pendingEnded = true;
  }
  engine::Vec2 screen = input.screenPosition();
  if (input.pressedThisFrame()) {
    pass.began = true;
    _touching = true;
  } else if (input.releasedThisFrame()) {
    // One end per pass: a release held back by the pause has already told it.
    if (!pass.pendingEnded) pass.ended = true;
    _touching = false;
  } else if (input.held()) {
    pass.moved = !dragFilter || engine::distance(screen, _prevCheckPos) >= kDragFilter;
  }
  _prevCheckPos = screen;
  return pass;
}
