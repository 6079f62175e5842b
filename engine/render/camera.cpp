/*
 * Converts between screen pixels and world units around the camera's centre. The constructor gives
 * the input service the screen size and both conversions, and later size changes are passed on to
 * it.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/input/input.h"

namespace engine {

Camera::Camera(World& world) : world_(world) {
  auto& input = world.service<Input>();
  input.setScreenSize(static_cast<float>(screenW_), static_cast<float>(screenH_));
  // Both callbacks hold this camera's address, so they must not be called after it is gone.
  input.setScreenMapping([this](Vec2 s) { return screenToWorld(s); },
                         [this](Vec2 w) { return worldToScreen(w); });
}

Vec3 Camera::position() const {
  if (SceneObject* o = followed_.get()) return o->position();
  return position_;
}

void Camera::setOrthographicSize(float halfHeight) {
  // Zero would break the division in pixelsPerUnit(); NaN fails the test too.
  if (halfHeight > 0.f) halfHeight_ = halfHeight;
}

void Camera::setScreenSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == screenW_ && height == screenH_) return;
  screenW_ = width;
  screenH_ = height;
  ++screenVersion_;
  world_.service<Input>().setScreenSize(static_cast<float>(width), static_cast<float>(height));
}

// At 2048 x 1228 with half height 307, k is 0.5, so the top-right corner (2048, 1228) lies (512,
// 307) from the centre.
Vec2 Camera::screenToWorld(Vec2 screen) const {
  float k = 1.f / pixelsPerUnit();
  Vec3 c = position();
  return {(screen.x - screenW_ * 0.5f) * k + c.x, (screen.y - screenH_ * 0.5f) * k + c.y};
}

Vec2 Camera::worldToScreen(Vec2 world) const {
  float k = pixelsPerUnit();
  Vec3 c = position();
  return {(world.x - c.x) * k + screenW_ * 0.5f, (world.y - c.y) * k + screenH_ * 0.5f};
}

}  // namespace engine
