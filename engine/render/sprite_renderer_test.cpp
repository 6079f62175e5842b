/*
 * Checks how points travel between screen, design space, window and picture, and where sprites
 * land in the world. The camera and window tests run tables of sizes and points through the
 * mappings, and the input is compared with the camera it shares a world with. The sprite tests
 * cover pivots, pixels per unit, scale, flips, refused rects and the default material.
 */
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/window.h"

namespace engine {
namespace {

TEST(Camera, ScreenPointsMapToDesignPoints) {
  struct Case {
    int screenW, screenH;
    Vec2 screen, design;
  };
  // At 1228 x 614 the picture is 204 pixels wider than the design, 102 on each side, so screen x 0
  // is design x -102.
  const Case cases[] = {
      {1024, 614, {0, 0}, {0, 0}},
      {1024, 614, {512, 307}, {512, 307}},
      {1024, 614, {1024, 614}, {1024, 614}},
      {2048, 1228, {2048, 1228}, {1024, 614}},  // twice the pixels, the same design space
      {2048, 1228, {1, 1}, {0.5f, 0.5f}},
      {1228, 614, {0, 307}, {-102, 307}},  // a wider screen sees beyond the design width
  };
  for (const auto& c : cases) {
    // Each case gets its own world, so no screen size carries over from the case before.
    World world;
    Camera& camera = world.service<Camera>();
    camera.setScreenSize(c.screenW, c.screenH);
    SCOPED_TRACE(::testing::Message() << c.screenW << "x" << c.screenH << " at " << c.screen.x);
    Vec2 design = Input::worldToDesign(camera.screenToWorld(c.screen));
    EXPECT_NEAR(design.x, c.design.x, 1e-3f);
    EXPECT_NEAR(design.y, c.design.y, 1e-3f);
    // The input reads the same mapping, both ways.
    Input& input = world.service<Input>();
    EXPECT_NEAR(Input::worldToDesign(input.screenToWorld(c.screen)).x, c.design.x, 1e-3f);
    // The way back starts from the expected design point, so an error in one direction cannot
    // cancel an error in the other.
    Vec2 back = input.worldToScreen(Input::designToWorld(c.design));
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
  }
}

TEST(Window, KeepsTheDesignAspectAndMapsTheMouse) {
  struct Case {
    int windowW, windowH;
    Rect box;
    Vec2 mouse, picture;
  };
  // Mouse y runs down from the window's top, picture y up from the bottom. In the 1024 x 1014
  // window the 400 spare rows split into 200 above and 200 below, so mouse y 507 is 307 rows into
  // the box and picture y is 614 - 307 = 307. On the left bar, mouse x 50 gives 50 - 102 = -52:
  // points outside are not clamped.
  const Case cases[] = {
      {1024, 614, {0, 0, 1024, 614}, {0, 0}, {0, 614}},
      {2048, 1228, {0, 0, 2048, 1228}, {1024, 614}, {512, 307}},
      {1228, 614, {102, 0, 1024, 614}, {102, 614}, {0, 0}},       // bars left and right
      {1024, 1014, {0, 200, 1024, 614}, {512, 507}, {512, 307}},  // bars above and below
      {1228, 614, {102, 0, 1024, 614}, {50, 300}, {-52, 314}},    // on a bar: outside
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.windowW << "x" << c.windowH);
    Rect box = Window::letterbox(c.windowW, c.windowH, 1024, 614);
    EXPECT_NEAR(box.x, c.box.x, 0.01f);
    EXPECT_NEAR(box.y, c.box.y, 0.01f);
    EXPECT_NEAR(box.width, c.box.width, 0.01f);
    EXPECT_NEAR(box.height, c.box.height, 0.01f);
    Vec2 p = Window::toPicture(c.mouse, c.windowW, c.windowH, 1024, 614);
    EXPECT_NEAR(p.x, c.picture.x, 0.01f);
    EXPECT_NEAR(p.y, c.picture.y, 0.01f);
  }
}

TEST(SpriteRenderer, PivotsAndPixelsPerUnitPlaceTheSprite) {
  // A 200 x 100 pixel sprite; the object at world (10, 20), scale s.
  struct Case {
    Vec2 pivot;
    float ppu, scale;
    Rect world;
  };
  // Each rect starts at the object's position minus pivot * size. With pivot (1, 1), 100 pixels
  // per unit and scale 100 the size is 200 x 100, so x is 10 - 200 = -190 and y is 20 - 100 = -80.
  // With pivot (0.25, 0.5), 200 pixels per unit and scale 2 the size is 2 x 1, so x is 10 - 0.5 =
  // 9.5.
  const Case cases[] = {
      {{0.5f, 0.5f}, 100, 1, {9, 19.5f, 2, 1}},      {{0.f, 0.f}, 100, 1, {10, 20, 2, 1}},
      {{1.f, 1.f}, 100, 100, {-190, -80, 200, 100}},  // scale 100: one pixel per unit
      {{0.5f, 0.f}, 50, 1, {8, 20, 4, 2}},           {{0.25f, 0.5f}, 200, 2, {9.5f, 19.5f, 2, 1}},
  };
  for (const auto& c : cases) {
    World world;
    auto texture = Texture::create(200, 100, {1, 1, 1, 1});
    SceneObject* o = world.createObject("s");
    o->setLocalPosition(Vec3{10, 20, 0});
    o->setLocalScale(c.scale);
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = Sprite::whole(texture, c.pivot, c.ppu);
    SCOPED_TRACE(::testing::Message() << "pivot " << c.pivot.x << "," << c.pivot.y << " ppu "
                                      << c.ppu << " scale " << c.scale);
    auto b = r->bounds();
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x, c.world.x, 1e-4f);
    EXPECT_NEAR(b->y, c.world.y, 1e-4f);
    EXPECT_NEAR(b->width, c.world.width, 1e-4f);
    EXPECT_NEAR(b->height, c.world.height, 1e-4f);
    // In the object's own space the rectangle is the sprite's local bounds.
    auto local = r->boundsIn(*o);
    ASSERT_TRUE(local);
    // Position and scale cancel out here: the case with scale 100 still expects a width of 2.
    EXPECT_NEAR(local->width, 200.f / c.ppu, 1e-4f);
  }
}

TEST(Sprite, RefusesRectsOutsideItsTexture) {
  auto texture = Texture::create(64, 32);
  // 32 + 40 = 72 passes the texture's width of 64, far beyond the slack for float error.
  EXPECT_EQ(Sprite::create(texture, {32, 0, 40, 32}), nullptr);
  EXPECT_EQ(Sprite::create(texture, {0, 0, 64, 32}, {0.5f, 0.5f}, 0.f), nullptr);
  EXPECT_EQ(Sprite::create(nullptr, {0, 0, 1, 1}), nullptr);
  auto s = Sprite::create(texture, {16, 8, 32, 16}, {0.5f, 0.f});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pivot(), (Vec2{16, 0}));
  auto uv = s->uvCorners();
  // The left edge is 16 / 64 = 0.25; corner 2 is the top-right one, at (8 + 16) / 32 = 0.75.
  EXPECT_FLOAT_EQ(uv[0].x, 0.25f);
  EXPECT_FLOAT_EQ(uv[2].y, 0.75f);
}

TEST(SpriteRenderer, FlipsMirrorAboutThePivotAndColourStaysAsWritten) {
  World world;
  SceneObject* o = world.createObject("s");
  auto* r = o->addComponent<SpriteRenderer>();
  r->sprite = Sprite::whole(Texture::create(100, 100), {0.f, 0.f});
  r->flipX = true;
  auto b = r->bounds();
  ASSERT_TRUE(b);
  // The unflipped sprite spans x 0 to 1 from its pivot; mirrored it spans -1 to 0, and the width
  // stays positive because the bounds are taken around the corners.
  EXPECT_FLOAT_EQ(b->x, -1.f);
  EXPECT_FLOAT_EQ(b->width, 1.f);
  r->setTweenColor({1.5f, -0.5f, 1, 2});
  EXPECT_EQ(r->color, (Color{1.5f, -0.5f, 1, 2}));
  EXPECT_EQ(r->sharedMaterial()->name(), "Sprites-Default");
  EXPECT_EQ(r->sharedMaterial()->shader(), Shader::find("Sprite/Default"));
  EXPECT_EQ(Shader::find("Skeleton/Ghost")->name(), "Skeleton/Ghost");
  EXPECT_EQ(Shader::find("Nope/Unknown"), nullptr);
}

}  // namespace
}  // namespace engine
