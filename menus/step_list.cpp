/*
 * Creates a play's steps as inactive objects waiting off to the right and turns them on one at a
 * time, destroying the finished one first.
 */
#include "menus/step_list.h"

#include "engine/content/instantiate.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"

std::vector<engine::Ref<engine::SceneObject>> StepList::make(
    const std::vector<engine::TemplateRef>& prefabs, engine::SceneObject* parent, bool showFirst) {
  std::vector<engine::Ref<engine::SceneObject>> steps;
  if (!parent) {
    engine::log("StepList: no parent for the steps");
    return steps;
  }
  for (const auto& prefab : prefabs) {
    if (!prefab) {
      engine::log("StepList: a step template is missing");
      // The empty entry keeps indices in line with the templates: with the second of three
      // missing, the third step is still at index 2.
      steps.emplace_back();
      continue;
    }
    steps.emplace_back(engine::instantiate(*prefab, parent,
                                           {.active = false,
                                            .localPosition = engine::Vec3{kWaitingX, 0.f, 0.f},
                                            .localScale = engine::Vec3{1.f, 1.f, 1.f}}));
  }
  // If the first template was missing, its entry is null and show does nothing.
  if (showFirst && !steps.empty()) show(steps.front().get());
  return steps;
}

void StepList::show(engine::SceneObject* step) {
  if (!step) return;
  step->setLocalPosition(engine::Vec3{0.f, 0.f, 0.f});
  step->setActive(true);
}

void StepList::swap(engine::SceneObject* finished, engine::SceneObject* next) {
  if (finished) engine::World::current().destroy(finished);
  show(next);
}
