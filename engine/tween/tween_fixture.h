#pragma once
// The world the tween tests play in: an object to animate, a colour holder, frame stepping.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/colored.h"
#include "engine/scene/world.h"
#include "engine/tween/tweens.h"

namespace engine::tween_testing {

// A component with a colour, as sprite renderers, UI graphics and skeletons have.
class Swatch : public Component, public Colored {
 public:
  Color tweenColor() const override { return color; }
  void setTweenColor(Color c) override { color = c; }
  Color color;
};

class TweenFixture : public ::testing::Test {
 protected:
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  uint64_t frame() const { return world.time().frameCount(); }
  TweenService& service() { return world.service<TweenService>(); }
  // Notes a label with the frame it happened in.
  std::function<void()> note(std::string label) {
    return [this, label] { log.push_back(label + "@" + std::to_string(frame())); };
  }

  World world;
  SceneObject* obj = world.createObject("obj");
  std::vector<std::string> log;
};

inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
      std::fabs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

using Labels = std::vector<std::string>;

}  // namespace engine::tween_testing
