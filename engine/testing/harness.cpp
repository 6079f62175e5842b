/*
 * Builds a new world between two resets of the per-process state, and turns seconds, taps and
 * drags into whole frames with pointer input fed in ahead of each step.
 */
#include "engine/testing/harness.h"

#include <cmath>

namespace engine::testing {

Harness::Harness() {
  AppContext::resetAll();
  world_ = std::make_unique<World>();
}

Harness::~Harness() {
  world_.reset();
  AppContext::resetAll();
}

void Harness::seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }

bool Harness::runUntil(const std::function<bool()>& pred, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    frame();
  }
  return pred();
}

void Harness::down(Vec2 design, int id) { input().pointerDown(id, toScreen(design)); }
void Harness::move(Vec2 design, int id) { input().pointerMove(id, toScreen(design)); }
void Harness::up(int id) { input().pointerUp(id); }

void Harness::tap(Vec2 design) {
  down(design);
  frame();
  up();
  frame();
}

void Harness::drag(Vec2 a, Vec2 b, double s) {
  down(a);
  frame();
  // At least one step, so a drag of zero seconds still moves to b before the release.
  int steps = std::max(1, static_cast<int>(std::lround(s * 60.0)));
  for (int i = 1; i <= steps; ++i) {
    move(lerp(a, b, static_cast<float>(i) / static_cast<float>(steps)));
    frame();
  }
  up();
  frame();
}

}  // namespace engine::testing
