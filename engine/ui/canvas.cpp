/*
 * Keeps a screen-space canvas laid over the camera's view. Creation and enabling fit it, and the
 * event system fits active ones again each frame, so fitToCamera compares before it writes and
 * leaves a settled canvas untouched. A canvas nested under another is left as it is.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"

namespace engine::ui {

void Canvas::onCreate() {
  world().service<EventSystem>();  // a canvas takes the pointer from the next frame on
  if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
  fitToCamera();
}

void Canvas::onEnable() {
  fitToCamera();
}

Canvas* Canvas::rootOf(const SceneObject& object) {
  Canvas* found = nullptr;
  // No stop at the first match: the last one found is the outermost.
  for (const SceneObject* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) found = c;
  return found;
}

void Canvas::fitToCamera() {
  if (renderMode != RenderMode::ScreenSpaceCamera) return;
  // Asks from the parent up, since rootOf would count this canvas itself.
  if (SceneObject* parent = object().parent(); parent && rootOf(*parent)) return;  // nested
  auto* rt = object().getComponent<RectTransform>();
  if (!rt) return;
  Camera& camera = world().service<Camera>();
  if (rt->anchorMin() != Vec2{0.5f, 0.5f} || rt->anchorMax() != Vec2{0.5f, 0.5f})
    rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  if (rt->pivot() != Vec2{0.5f, 0.5f}) rt->setPivot({0.5f, 0.5f});
  if (rt->size() != camera.worldViewSize()) rt->setSize(camera.worldViewSize());
  // World scale 1, whatever the parents' scale.
  Vec3 parentScale{1.f, 1.f, 1.f};
  if (SceneObject* parent = object().parent()) parentScale = parent->lossyScale();
  // A parent scale of 2 gives 0.5; one near zero cannot be undone and gives 1.
  auto inverse = [](float s) { return std::fabs(s) > 1e-12f ? 1.f / s : 1.f; };
  Vec3 scale{inverse(parentScale.x), inverse(parentScale.y), inverse(parentScale.z)};
  if (object().localScale() != scale) object().setLocalScale(scale);
  Vec3 c = camera.position();
  Vec3 target{c.x, c.y, c.z + planeDistance};
  Vec3 now = object().position();
  // The tolerance keeps rounding in the world position from causing a write every frame.
  if (std::fabs(now.x - target.x) > 1e-4f || std::fabs(now.y - target.y) > 1e-4f ||
      std::fabs(now.z - target.z) > 1e-4f)
    object().setPosition(target);
}

}  // namespace engine::ui
