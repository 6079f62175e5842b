// What a skeleton puts in the frame: its attachments in slot order with the combined tint,
// and, drawn for real, a generated rig that visibly moves through its animations.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/renderer.h"
#include "engine/skeleton/rig_generator.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/test_rig.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

TEST(SkeletonDraw, AttachmentsInSlotOrderWithTheCombinedTint) {
  engine::testing::Harness h;
  auto* o = h.world().createObject("spine");
  o->setLocalScale(100.f);
  auto* s = o->addComponent<SkeletonAnimation>(engine::testing::testRig());
  // Without tracks the colours below come from the setup pose and the tint alone.
  s->clearTracks();
  s->sortingOrder = 7;
  s->setColor({0.5f, 1.f, 1.f, 0.5f});
  DrawList list;
  auto& renderer = h.world().service<Renderer>();

  renderer.collect(list);
  ASSERT_EQ(list.commands().size(), 2u);  // the body box, then the arm
  const DrawCommand& arm = list.commands()[1];
  // Channel by channel: red 0.5 x 1, green and blue 1 x 0, alpha 0.5 x 1.
  EXPECT_EQ(arm.color, (Color{0.5f, 0.f, 0.f, 0.5f}));  // whole x slot (red) x attachment
  EXPECT_EQ(arm.sortingOrder, 7);
  EXPECT_EQ(arm.material, s->sharedMaterial().get());
  EXPECT_EQ(s->sharedMaterial()->shader()->name(), Shader::kSkeletonPlain);

  // The rows build on one another, so their order matters. Clearing the body gives 0 because the
  // arm is still faded from the row before, and the return to setup brings both back for the rows
  // after it.
  struct Case {
    const char* what;
    std::function<void()> change;
    size_t commands;
  } cases[] = {
      {"slot faded out", [&] { s->slot("parts/arm")->setAlpha(0.f); }, 1},
      {"attachment cleared", [&] { s->clearAttachment("body"); }, 0},
      {"back to setup", [&] { s->setToSetupPose(); }, 2},
      {"ellipse attachment", [&] { s->setAttachment("body", "round"); }, 2},
      {"renderer off", [&] { s->rendererEnabled = false; }, 0},
      {"renderer on, whole alpha 0", [&] { s->rendererEnabled = true, s->setAlpha(0.f); }, 0},
  };
  for (const auto& c : cases) {
    c.change();
    // The same list is handed in again, and the expected counts are per collect, not running
    // totals.
    renderer.collect(list);
    EXPECT_EQ(list.commands().size(), c.commands) << c.what;
  }
}

// Pixels that differ between two pictures of the same size.
int differing(const FrameBuffer& a, const FrameBuffer& b) {
  int n = 0;
  // Steps four bytes per pixel and compares red, green and blue, leaving alpha out. The bound
  // comes from `a` alone, so `b` must be at least as large.
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
    if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2])
      ++n;
  return n;
}

TEST(SkeletonDraw, AGeneratedRigMovesThroughItsAnimationsOnScreen) {
  engine::testing::Harness h;
  auto json = RigGenerator::generateFromDescription(
      R"({"animations": {"1": 1.0, "2": 0.6, "3": 1.2, "4": 0.8}, "initial": "1"})");
  ASSERT_TRUE(json);
  auto* o = h.world().createObject("character");
  o->setLocalScale(100.f);
  o->setLocalPosition(Vec2{0.f, -150.f});
  auto* s = o->addComponent<SkeletonAnimation>(parseSkeletonData(*json).data);
  auto& renderer = h.world().service<Renderer>();
  h.frame();
  FrameBuffer setup = renderer.drawNow();
  // Compares against an all-zero picture of the same size. Without this, a rig that draws nothing
  // would fail later as if it lacked motion.
  ASSERT_GT(
      differing(
          setup,
          FrameBuffer{setup.width, setup.height, std::vector<uint8_t>(setup.rgba.size(), 0), {}}),
      1000);  // the character is there at all

  int shot = 0;
  for (const char* name : {"1", "2", "3", "4"}) {
    // Start over from the setup pose with no tracks, so that the difference measured below belongs
    // to this animation and not to the one before.
    s->setToSetupPose();
    s->clearTracks();
    s->setAnimation(0, name, true);
    float end = s->current(0)->animationEnd();
    // Stops 30% of the way in, since a looping animation may look like its start again near its
    // end. An end of 1.0 gives 18 frames; 0.6 gives 10.8, cut to 10.
    h.frames(static_cast<int>(end * 60.f * 0.3f));
    const FrameBuffer& moved = renderer.drawNow();
    EXPECT_GT(differing(setup, moved), 200) << "animation " << name << " shows no motion";
    renderer.screenshot(::testing::TempDir() + "rig_" + std::to_string(++shot) + "_" + name +
                        ".png");
  }
}

}  // namespace
}  // namespace engine
