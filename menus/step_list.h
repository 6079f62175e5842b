#pragma once
// The step objects of one play: one object per step template, made afresh at every play,
// waiting inactive just right of the screen until their turn.

#include <vector>

#include "engine/content/template.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"

class StepList {
 public:
  static constexpr float kWaitingX = 1024.f;  // design width: just right of the screen

  // Every template instantiated under `parent`, inactive, at local scale 1 and (W, 0, 0), in
  // order; when `showFirst`, step 0 is shown at once. A missing template leaves an empty entry.
  static std::vector<engine::Ref<engine::SceneObject>> make(
      const std::vector<engine::TemplateRef>& prefabs, engine::SceneObject* parent,
      bool showFirst = true);
  // A step becomes current: moved to (0, 0, 0) and activated (its creation runs now).
  static void show(engine::SceneObject* step);
  // The change behind the blind: the finished step destroyed, the next one shown.
  static void swap(engine::SceneObject* finished, engine::SceneObject* next);
};
