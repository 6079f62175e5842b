/*
 * Makes the camera follow this object while the component is enabled.
 */
#include "engine/render/camera_view.h"

#include "engine/render/camera.h"
#include "engine/scene/world.h"

namespace engine {

void CameraView::onEnable() {
  world().service<Camera>().follow(&object());
}

void CameraView::onDisable() {
  auto& camera = world().service<Camera>();
  // Another view may have taken over; its follow must stay.
  if (camera.followed() == &object()) camera.follow(nullptr);
}

}  // namespace engine
