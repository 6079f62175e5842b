#pragma once
// The sparkle over the whole screen that closes a finished step or scene: a BlingBling on a
// new object "bling" under the step object, bursting twinkles over 90 % of the design space.

#include "core/bling_bling.h"
#include "engine/scene/scene_object.h"

class ClosingSparkle {
 public:
  static constexpr engine::Vec2 kCentre{512.f, 307.f};
  static constexpr engine::Vec2 kSize{0.9f * 1024.f, 0.9f * 614.f};
  static constexpr int kType = 1;  // twinkles over an area
  static constexpr int kSortingOrder = 1000;
  static constexpr float kScale = 1.3f;

  // None without a step object.
  static BlingBling* play(engine::SceneObject* stepObj);
};
