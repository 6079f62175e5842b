#pragma once
// What the core's tests share: a headless world with a camera that Util knows, a UI canvas
// with a design-space panel (origin bottom-left), and quick ways to add sprites and buttons.

#include <memory>
#include <string>

#include "core/my_button.h"
#include "core/util.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class CoreTestScene {
 public:
  engine::testing::Harness h;
  engine::SceneObject* camera = nullptr;
  engine::SceneObject* panel = nullptr;

  // Exact text sizes by default: the fixed metrics, whatever fonts the machine has; a scene
  // that is looked at uses the Nanum font.
  explicit CoreTestScene(bool fixedTextMetrics = true) {
    h.world().service<engine::ui::Fonts>().setFixedMetrics(fixedTextMetrics);
    camera = h.world().createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    Util::getInstance()._camera = camera->addComponent<engine::CameraView>();
    engine::SceneObject* canvas = h.world().createObject("Canvas");
    canvas->addComponent<engine::ui::Canvas>();
    panel = h.world().createObject("Panel", canvas);
    auto* rect = panel->addComponent<engine::ui::RectTransform>();
    rect->setAnchors({0.f, 0.f}, {0.f, 0.f});
    rect->setPivot({0.f, 0.f});
    rect->setSize({1024.f, 614.f});
    rect->setAnchoredPosition({0.f, 0.f});
  }

  // A flat sprite of w x h pixels with its pivot at `pivot` (normalised).
  static std::shared_ptr<engine::Sprite> sprite(int w, int h, engine::Vec2 pivot = {0.5f, 0.5f},
                                                const char* name = "flat") {
    return engine::Sprite::whole(engine::Texture::create(w, h, {1.f, 1.f, 1.f, 1.f}), pivot,
                                 engine::Sprite::kDefaultPixelsPerUnit, name);
  }

  // An image with a MyButton over a design rectangle (origin bottom-left) under `parent`.
  MyButton* button(const char* name, engine::Rect design, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = h.world().createObject(name, parent ? parent : panel);
    auto* image = o->addComponent<engine::ui::Image>();
    auto& rect = image->rectTransform();
    rect.setAnchors({0.f, 0.f}, {0.f, 0.f});
    rect.setSize(design.size());
    rect.setAnchoredPosition(design.center());
    return o->addComponent<MyButton>();
  }
};
