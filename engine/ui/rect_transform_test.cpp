/*
 * Checks the rectangle arithmetic against hand-worked numbers on small object trees, each test in
 * its own World. The first test runs a table of anchor and pivot combinations under one parent,
 * and the second resizes and re-pivots a parent after its child is placed. The third checks that a
 * canvas takes its size, scale and depth from the camera and not from the object it hangs under.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {

TEST(RectTransform, AnchoredPositionFollowsAnchorsAndPivot) {
  World world;
  SceneObject* parent = world.createObject("panel");
  auto* prt = parent->addComponent<RectTransform>();
  prt->setSize({1024, 614});
  prt->setPivot({0, 0});  // origin at the bottom-left, as the host's design panel
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, size, anchored;
    Vec2 local;  // expected local position
    Vec2 rectSize;
  };
  // The parent's rectangle runs from (0, 0) to (1024, 614), so expected positions are the anchor
  // point plus the anchored offset. Third row: (1024, 614) + (-100, -50) = (924, 564). Last row:
  // the pivot's x of 0.5 picks 512 along the bottom edge, and the offset lifts it by 5.
  const Case cases[] = {
      {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {10, 20}, {100, 50}},
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {512, 307}, {100, 50}},
      {{1, 1}, {1, 1}, {0, 0}, {100, 50}, {-100, -50}, {924, 564}, {100, 50}},
      // Stretched across the parent; a size delta of -24 leaves 12 on each side.
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {1000, 590}, {0, 0}, {512, 307}, {1000, 590}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {1024, 80}, {0, 5}, {512, 5}, {1024, 80}},
  };
  for (const auto& c : cases) {
    SceneObject* o = world.createObject("child", parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->setAnchors(c.anchorMin, c.anchorMax);
    rt->setPivot(c.pivot);
    rt->setSize(c.size);
    rt->setAnchoredPosition(c.anchored);
    SCOPED_TRACE(::testing::Message() << "anchors " << c.anchorMin.x << ".." << c.anchorMax.x);
    EXPECT_NEAR(o->localPosition().x, c.local.x, 1e-3f);
    EXPECT_NEAR(o->localPosition().y, c.local.y, 1e-3f);
    EXPECT_NEAR(rt->size().x, c.rectSize.x, 1e-3f);
    EXPECT_NEAR(rt->size().y, c.rectSize.y, 1e-3f);
    // A tween moves the local position: the anchored position reads the move.
    o->setLocalPosition(Vec2{o->localPosition().x + 7, o->localPosition().y});
    EXPECT_NEAR(rt->anchoredPosition().x, c.anchored.x + 7, 1e-3f);
  }
}

TEST(RectTransform, ResizingKeepsTheAnchoredPositionsBelow) {
  World world;
  SceneObject* box = world.createObject("Bg");
  auto* boxRt = box->addComponent<RectTransform>();
  boxRt->setSize({530, 200});
  SceneObject* msg = world.createObject("msg", box);
  auto* msgRt = msg->addComponent<RectTransform>();
  msgRt->setAnchors({0, 0}, {0, 0});
  // The box's bottom-left is at (-265, -100) from its centred pivot, so this offset puts the
  // message at local (0, 0).
  msgRt->setAnchoredPosition({265, 100});
  boxRt->setSize({530, 300});
  EXPECT_EQ(msgRt->anchoredPosition(), (Vec2{265, 100}));
  EXPECT_NEAR(msg->localPosition().y, -50.f, 1e-4f);  // the bottom-left moved down by 50
  // With the pivot in the corner, the anchor point is the box's local origin, so local and
  // anchored positions become equal.
  boxRt->setPivot({0, 0});
  EXPECT_EQ(msgRt->anchoredPosition(), (Vec2{265, 100}));
  EXPECT_NEAR(msg->localPosition().x, 265.f, 1e-4f);
}

TEST(Canvas, CoversTheCameraViewAtScaleOne) {
  World world;
  SceneObject* camera = world.createObject("Main Camera");
  camera->setLocalPosition(Vec3{0, 0, -10});
  SceneObject* host = world.createObject("host", camera);
  host->setLocalPosition(Vec3{0, 0, 10});
  // A scale the canvas has to cancel: its own world scale is expected to be 1 below.
  host->setLocalScale(2.f);
  SceneObject* canvasObject = world.createObject("Canvas", host);
  canvasObject->addComponent<Canvas>();
  auto* rt = canvasObject->getComponent<RectTransform>();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->size(), (Vec2{1024, 614}));
  EXPECT_NEAR(canvasObject->lossyScale().x, 1.f, 1e-6f);
  // The camera stands at z = -10, so 90 is 100 units in front of it.
  EXPECT_NEAR(canvasObject->position().z, 90.f, 1e-4f);
  auto corners = rt->worldCorners();
  EXPECT_NEAR(corners[0].x, -512.f, 1e-3f);
  EXPECT_NEAR(corners[2].y, 307.f, 1e-3f);
  // At an unchanged view height of 614, a screen of 1228 x 614 is twice as wide as high: 614 x 2 =
  // 1228.
  world.service<Camera>().setScreenSize(1228, 614);
  canvasObject->getComponent<Canvas>()->fitToCamera();
  EXPECT_NEAR(rt->size().x, 1228.f, 1e-3f);
}

}  // namespace
}  // namespace engine::ui
