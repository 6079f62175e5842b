#pragma once
// The headless harness for tests: a fresh world with the per-process statics reset, frames of
// exactly 1/60 s, touches and the back key in design units, and objects found by path. Every
// engine service picks its headless backend unless a program asks for a real one.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/input/input.h"
#include "engine/scene/world.h"

namespace engine::testing {

class Harness {
 public:
  Harness();
  ~Harness();

  World& world() { return *world_; }
  Trace& trace() { return world_->trace(); }
  Input& input() { return world_->service<Input>(); }

  void frame() { world_->frame(kFrameSeconds); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Whole frames covering this many seconds (60 per second).
  void seconds(double s);
  // Frames until the predicate holds; false when maxFrames pass first.
  bool runUntil(const std::function<bool()>& pred, int maxFrames = 60 * 60);

  // Points in design units (origin bottom-left), fed to the next frame's input.
  void down(Vec2 design, int id = 0);
  void move(Vec2 design, int id = 0);
  void up(int id = 0);
  // Down, a frame, up, a frame.
  void tap(Vec2 design);
  // Down at a, one move per frame along the line for `seconds`, up at b.
  void drag(Vec2 a, Vec2 b, double seconds);
  void back() { input().pressBack(); }

  SceneObject* find(std::string_view path) { return world_->findPath(path); }

 private:
  Vec2 toScreen(Vec2 design) { return input().worldToScreen(Input::designToWorld(design)); }
  std::unique_ptr<World> world_;
};

}  // namespace engine::testing
