#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/image/image_decoder.h"
#include "engine/input/input.h"
#include "engine/render/draw_group.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

struct Scene {
  World world;
  std::shared_ptr<Texture> white = Texture::create(10, 10, {1, 1, 1, 1});

  // A 10 x 10 unit white square (scale 100) tagged by its red channel.
  SpriteRenderer* square(const char* name, int tag, int order, float z = 0.f,
                         SceneObject* parent = nullptr) {
    SceneObject* o = world.createObject(name, parent);
    o->setLocalPosition(Vec3{0, 0, z});
    o->setLocalScale(100.f);
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = Sprite::whole(white);
    r->sortingOrder = order;
    r->color = {tag / 100.f, 1, 1, 1};
    return r;
  }
  std::vector<int> order() {
    DrawList list;
    world.service<Renderer>().collect(list);
    std::vector<int> tags;
    for (const auto& c : list.commands())
      tags.push_back(static_cast<int>(c.color.r * 100.f + 0.5f));
    return tags;
  }
};

TEST(Renderer, DrawOrder) {
  struct Item {
    int tag, order;
    float z;
    int parent;  // index of an earlier item, -1 for a root
    bool grouped;
  };
  struct Case {
    const char* what;
    std::vector<Item> items;
    int groupOrder;  // a draw group under item 0 when some item is grouped
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"sorting order first",
       {{1, 5, 0, -1, false}, {2, 1, 0, -1, false}, {3, 3, 0, -1, false}},
       0,
       {2, 3, 1}},
      {"farther z first at one order",
       {{1, 0, 0, -1, false}, {2, 0, 5, -1, false}, {3, 0, -5, -1, false}},
       0,
       {2, 1, 3}},
      {"then hierarchy, parents first",
       {{1, 0, 0, -1, false}, {2, 0, 0, 0, false}, {3, 0, 0, -1, false}},
       0,
       {1, 2, 3}},
      {"order beats hierarchy", {{1, 2, 0, -1, false}, {2, 0, 0, 0, false}}, 0, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    std::vector<SpriteRenderer*> made;
    for (const auto& it : c.items) {
      SceneObject* parent =
          it.parent >= 0 ? &made[static_cast<size_t>(it.parent)]->object() : nullptr;
      made.push_back(s.square("o", it.tag, it.order, it.z, parent));
    }
    EXPECT_EQ(s.order(), c.expected);
  }
}

// A UI-like drawable: joins its group.
class GroupedQuad : public Drawable {
 public:
  int tag = 0;
  bool drawsInGroup() const override { return true; }
  void draw(DrawList& list) override {
    list.addQuad(nullptr, {}, {tag / 100.f, 1, 1, 1}, 999);  // its own order is ignored
  }
};

TEST(Renderer, AGroupSortsAsOneAtItsOrder) {
  Scene s;
  s.square("low", 1, 10);
  s.square("high", 2, 100);
  SceneObject* canvas = s.world.createObject("canvas");
  canvas->addComponent<DrawGroup>()->sortingOrder = 90;
  for (int tag : {3, 4}) {
    SceneObject* o = s.world.createObject("ui", canvas);
    o->addComponent<GroupedQuad>()->tag = tag;
  }
  // A sprite under the group still sorts by its own order.
  s.square("sprite in canvas", 5, 0, 0, canvas);
  EXPECT_EQ(s.order(), (std::vector<int>{5, 1, 3, 4, 2}));
}

TEST(Renderer, DrawsOnlyInTheCameraDepthRange) {
  Scene s;
  s.square("at camera", 1, 0, -10.f);
  s.square("near edge", 2, 0, -9.7f);
  s.square("far edge", 3, 0, 990.f);
  s.square("beyond", 4, 0, 990.5f);
  auto* hidden = s.square("disabled", 5, 0);
  hidden->setEnabled(false);
  s.square("inactive", 6, 0)->object().setActive(false);
  EXPECT_EQ(s.order(), (std::vector<int>{3, 2}));
}

uint8_t channel(const FrameBuffer& b, int x, int yFromBottom, int c) {
  return b.rgba[(static_cast<size_t>(b.height - 1 - yFromBottom) * b.width + x) * 4 + c];
}

TEST(Renderer, SoftwarePictureShowsSpritesBlendedAndMasked) {
  World world;
  Renderer& renderer = world.service<Renderer>();
  auto solid = [&](const char* name, Vec2 design, Vec2 size, Color c, int order) {
    SceneObject* o = world.createObject(name);
    o->setLocalPosition(Vec3{Input::designToWorld(design), 0});
    o->setLocalScale(Vec3{size.x, size.y, 1});
    auto* r = o->addComponent<SpriteRenderer>();
    r->sprite = Sprite::whole(Texture::create(100, 100, {1, 1, 1, 1}));
    r->color = c;
    r->sortingOrder = order;
    return r;
  };
  solid("red", {100, 100}, {100, 100}, {1, 0, 0, 1}, 0);      // design 50..150
  solid("blue", {150, 100}, {100, 100}, {0, 0, 1, 0.5f}, 1);  // 100..200, half over red
  // A bar that shows only inside its mask: the mask covers design x 400..450 of 400..500.
  auto mask = std::make_shared<Material>("stencil_mask2", Shader::find("Sprite/Default"),
                                         StencilMode::Mask);
  auto inMask = std::make_shared<Material>("stencil_darw_in_mask2", Shader::find("Sprite/Default"),
                                           StencilMode::DrawInMask);
  solid("mask", {425, 100}, {50, 100}, {1, 1, 1, 0}, 2)->material = mask;
  solid("bar", {450, 100}, {100, 20}, {0, 1, 0, 1}, 3)->material = inMask;

  const FrameBuffer& b = renderer.drawNow();
  ASSERT_EQ(b.width, 1024);
  ASSERT_EQ(b.height, 614);
  struct Probe {
    int x, y;
    uint8_t r, g, bl;
  };
  const Probe probes[] = {
      {60, 100, 255, 0, 0},     // red alone
      {125, 100, 128, 0, 128},  // blue at half over red
      {175, 100, 0, 0, 128},    // blue at half over black
      {300, 300, 0, 0, 0},      // background
      {149, 149, 128, 0, 128},  // the last pixel inside both
      {150, 100, 0, 0, 128},    // the first pixel past red
      {420, 100, 0, 255, 0},    // bar inside the mask
      {470, 100, 0, 0, 0},      // bar outside the mask: hidden
      {420, 120, 0, 0, 0},      // inside the mask, above the bar: the mask draws nothing
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
    EXPECT_NEAR(channel(b, p.x, p.y, 0), p.r, 1);
    EXPECT_NEAR(channel(b, p.x, p.y, 1), p.g, 1);
    EXPECT_NEAR(channel(b, p.x, p.y, 2), p.bl, 1);
  }
  // The null backend draws nothing per frame; the software one does.
  world.frame();
  EXPECT_EQ(renderer.framesDrawn(), 0u);
  renderer.setBackend(RenderBackend::Software);
  world.frame();
  EXPECT_EQ(renderer.framesDrawn(), 1u);
}

TEST(Renderer, RotatedAndFlippedSpritesSampleTheRightTexels) {
  World world;
  // Left half red, right half blue.
  auto t = Texture::create(2, 1, {1, 0, 0, 1});
  t->setPixel(1, 0, {0, 0, 1, 1});
  t->apply();
  SceneObject* o = world.createObject("s");
  o->setLocalScale(Vec3{10000, 10000, 1});  // 200 x 100 units at the centre
  auto* r = o->addComponent<SpriteRenderer>();
  r->sprite = Sprite::whole(t);
  const FrameBuffer* b = &world.service<Renderer>().drawNow();
  EXPECT_EQ(channel(*b, 462, 307, 0), 255);
  EXPECT_EQ(channel(*b, 562, 307, 2), 255);
  r->flipX = true;
  b = &world.service<Renderer>().drawNow();
  EXPECT_EQ(channel(*b, 462, 307, 2), 255);
  o->setLocalRotationZ(90.f);  // a quarter turn: the flipped red half, now at +x, points up
  b = &world.service<Renderer>().drawNow();
  EXPECT_EQ(channel(*b, 512, 357, 0), 255);
  EXPECT_EQ(channel(*b, 512, 257, 2), 255);
  EXPECT_EQ(channel(*b, 600, 307, 0), 0);
}

TEST(Renderer, TurnedShapesCoverEachPixelOnce) {
  // A translucent turned sprite and a two-triangle mesh: where the halves meet no pixel may be
  // blended twice, and nothing may stay uncovered inside.
  class Mesh : public Drawable {
   public:
    void draw(DrawList& list) override {
      const DrawVertex v[] = {
          {{-100, -60}, {0, 0}}, {{90, -80}, {1, 0}}, {{110, 70}, {1, 1}}, {{-80, 90}, {0, 1}}};
      const uint16_t i[] = {0, 1, 2, 0, 2, 3};
      list.addTriangles(nullptr, v, i, {1, 1, 1, 0.5f}, 0);
    }
  };
  for (int kind = 0; kind < 2; ++kind) {
    World world;
    SceneObject* o = world.createObject("turned");
    if (kind == 0) {
      o->setLocalScale(Vec3{20000, 15000, 1});
      o->setLocalRotationZ(37.f);
      auto* r = o->addComponent<SpriteRenderer>();
      r->sprite = Sprite::whole(Texture::create(1, 1, {1, 1, 1, 1}));
      r->color.a = 0.5f;
    } else {
      o->addComponent<Mesh>();
    }
    const FrameBuffer& b = world.service<Renderer>().drawNow();
    int covered = 0;
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
      uint8_t r = b.rgba[i];
      ASSERT_TRUE(r == 0 || r == 128) << "pixel " << i / 4 << " blended to " << int(r);
      covered += r == 128;
    }
    EXPECT_NEAR(covered, kind == 0 ? 200 * 150 : 28900, 300);  // the areas
  }
}

TEST(Renderer, ScreenshotWritesAPng) {
  World world;
  SceneObject* o = world.createObject("s");
  o->setLocalScale(Vec3{10000, 10000, 1});  // 100 x 100 units
  o->addComponent<SpriteRenderer>()->sprite = Sprite::whole(Texture::create(1, 1, {0, 1, 0, 1}));
  auto path = std::filesystem::temp_directory_path() / "rumo_render_test_shot.png";
  ASSERT_TRUE(world.service<Renderer>().screenshot(path.string()));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = ImageDecoder::decode(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 1024);
  // Decoded bottom row first: the centre is green, a corner black.
  const auto px = [&](int x, int y) {
    return &image->rgba[(static_cast<size_t>(y) * 1024 + x) * 4];
  };
  EXPECT_EQ(px(512, 307)[1], 255);
  EXPECT_EQ(px(0, 0)[1], 0);
  std::filesystem::remove(path);
  EXPECT_FALSE(world.service<Renderer>().screenshot("/nonexistent-dir/x.png"));
}

}  // namespace
}  // namespace engine
