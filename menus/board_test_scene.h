#pragma once
// What the board tests share: a headless world with a camera that Util knows, a host object
// "GameScene" with its "Canvas"/"Panel" in design units (origin bottom-left), and a stage for
// the game's own objects laid over the same design space.

#include <memory>
#include <string>

#include "core/util.h"
#include "engine/math/math.h"
#include "engine/render/camera_view.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/testing/harness.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

class BoardTestScene {
 public:
  engine::testing::Harness h;
  engine::SceneObject* host = nullptr;
  engine::SceneObject* panel = nullptr;  // the host's panel: touches are read in it
  engine::SceneObject* stage = nullptr;  // the game's panel: the boards live under it

  BoardTestScene() {
    auto& world = h.world();
    engine::SceneObject* camera = world.createObject("Main Camera");
    camera->setLocalPosition(engine::Vec3{0.f, 0.f, -10.f});
    Util& util = Util::getInstance();
    util._camera = camera->addComponent<engine::CameraView>();
    host = world.createObject("GameScene");
    engine::SceneObject* canvas = world.createObject("Canvas", host);
    canvas->addComponent<engine::ui::Canvas>();
    panel = world.createObject("Panel", canvas);
    auto* rect = panel->addComponent<engine::ui::RectTransform>();
    rect->setAnchors({0.f, 0.f}, {0.f, 0.f});
    rect->setPivot({0.f, 0.f});
    rect->setSize({1024.f, 614.f});
    rect->setAnchoredPosition({0.f, 0.f});
    util.gameSceneObj = host;
    util.gameScenePanel = panel;
    stage = world.createObject("stage");
    stage->setPosition(engine::Vec2{-512.f, -307.f});
  }

  // A texture of w x h pixels whose colour at (x, y) `color` gives (bottom row first).
  template <class Fn>
  static std::shared_ptr<engine::Texture> texture(int w, int h, Fn color, const char* name) {
    auto t = engine::Texture::create(w, h, {0.f, 0.f, 0.f, 0.f}, true, name);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->setPixel(x, y, color(x, y));
    t->apply();
    return t;
  }
  static std::shared_ptr<engine::Texture> flat(int w, int h, engine::Color c, const char* name) {
    return engine::Texture::create(w, h, c, true, name);
  }
  static std::shared_ptr<engine::Sprite> sprite(int w, int h, engine::Color c, const char* name) {
    return engine::Sprite::whole(flat(w, h, c, name), {0.5f, 0.5f},
                                 engine::Sprite::kDefaultPixelsPerUnit, name);
  }
};
