#pragma once
// Camera: the orthographic view over the 1024 x 614 design space. It sits at world
// (0, 0, -10) with a half height of 307 units, so world (0, 0) is design (512, 307) and the
// host panel sits at world (-512, -307). The screen is the picture drawn, in pixels with the
// origin at the bottom-left (headless 1024 x 614; the window keeps that and letterboxes it).
// Only what lies at world z in [camera z + 0.3, camera z + 1000] is drawn.

#include "engine/math/math.h"
#include "engine/scene/world.h"

namespace engine {

class Camera : public Service {
 public:
  static constexpr float kDesignWidth = 1024.f;
  static constexpr float kDesignHeight = 614.f;
  static constexpr float kHalfHeight = 307.f;  // world units
  static constexpr float kNear = 0.3f, kFar = 1000.f;

  // Sets the input's screen size and mapping to this camera.
  explicit Camera(World& world);

  // The followed object's world position while one is set, else the position set here.
  Vec3 position() const;
  void setPosition(Vec3 p) { position_ = p; }
  void follow(SceneObject* object) { followed_ = object; }
  SceneObject* followed() const { return followed_.get(); }
  float orthographicSize() const { return halfHeight_; }
  void setOrthographicSize(float halfHeight);

  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  // Sides below 1 become 1; the input follows.
  void setScreenSize(int width, int height);
  // Rises at every change of the screen size (screen-space canvases refit).
  uint64_t screenVersion() const { return screenVersion_; }
  float aspect() const { return static_cast<float>(screenW_) / static_cast<float>(screenH_); }
  // World units seen across: 2 * half height by 2 * half height * aspect.
  Vec2 worldViewSize() const {
    return {2.f * halfHeight_ * static_cast<float>(screenW_) / static_cast<float>(screenH_),
            2.f * halfHeight_};
  }
  // Screen pixels per world unit.
  float pixelsPerUnit() const { return static_cast<float>(screenH_) / (2.f * halfHeight_); }

  Vec2 screenToWorld(Vec2 screen) const;
  Vec2 worldToScreen(Vec2 world) const;
  bool inDepthRange(float worldZ) const {
    return worldZ >= position_.z + kNear && worldZ <= position_.z + kFar;
  }

 private:
  World& world_;
  Ref<SceneObject> followed_;
  Vec3 position_{0.f, 0.f, -10.f};
  float halfHeight_ = kHalfHeight;
  int screenW_ = 1024, screenH_ = 614;
  uint64_t screenVersion_ = 1;
};

}  // namespace engine
