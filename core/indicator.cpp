/*
 * Turns its object's rectangle about the z axis, by a step each frame that is scaled to the
 * frame's duration.
 */
#include "core/indicator.h"

#include "engine/content/component_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

RUMO_COMPONENT(Indicator) {
  type.field("rectComponent", &Indicator::rectComponent)
      .field("rotateSpeed", &Indicator::rotateSpeed);
}

void Indicator::onStart() {
  rectComponent = object().getComponent<engine::ui::RectTransform>();
}

void Indicator::onUpdate() {
  engine::ui::RectTransform* rect = rectComponent.get();
  if (!rect) return;
  engine::SceneObject& target = rect->object();
  // A frame of 0.02 s at 200 degrees per second adds 4 degrees.
  target.setLocalRotationZ(target.localEulerRaw().z + rotateSpeed * world().time().deltaTime());
}
