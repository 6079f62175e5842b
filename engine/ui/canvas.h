#pragma once
// Canvas: the root of a UI. Everything under it draws as one group at its sorting order, in
// hierarchy order. A screen-space canvas covers the camera's view: its rectangle is the design
// space (614 units high, 614 x aspect wide) at the camera's plane distance, at world scale 1,
// so one canvas unit is one world unit.

#include "engine/render/draw_group.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceCamera, WorldSpace };

class Canvas : public DrawGroup {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceCamera;
  float planeDistance = 100.f;  // world units in front of the camera
  // The camera object the scene hands the canvas. There is one camera, so it only records it.
  Ref<SceneObject> worldCamera;

  std::string typeName() const override { return "Canvas"; }
  void onCreate() override;
  void onEnable() override;

  // Places and sizes a screen-space canvas over the camera's view (the UI does it every frame).
  void fitToCamera();
  // The outermost canvas at or above `object`; none outside every canvas.
  static Canvas* rootOf(const SceneObject& object);
};

}  // namespace engine::ui
